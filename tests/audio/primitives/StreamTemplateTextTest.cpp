// The code texts of the stream primitives whose generated code is checked for 16-byte loads of
// narrower stores and for reloads of values still in registers (tests/dsp/dsp_stall_check.py).
// With TW_TEMPLATE_TEXT_DIR set, each text is written there as NAME.asm for that check.
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "audio/primitives/InstStreamFilter.h"
#include "audio/primitives/InstStreamOsc.h"

namespace streamtemplates {

TEST(StreamTemplateTexts, WrittenForTheStallCheck) {
  const char* dir = std::getenv("TW_TEMPLATE_TEXT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "TW_TEMPLATE_TEXT_DIR is not set";
  const std::pair<std::string, std::string> texts[] = {
      {"saw", CInstStreamOscSaw::BuildText("sawtooth")},
      {"triangle", CInstStreamOscSaw::BuildText("triangle")},
      {"biquad", CInstStreamBiquad::kCodeText},
      {"coefs", CInstStreamBiquadCoefs::BuildText()},
      {"glide", CInstStreamGlide::kCodeText}};
  for (const auto& [name, text] : texts) {
    std::ofstream out(std::string(dir) + "/" + name + ".asm", std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << name;
  }
}

}  // namespace streamtemplates
