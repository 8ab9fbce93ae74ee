#include "theme/themes/FontRules.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/base/FontConfig.h"
#include "platform/gdiplus/base/WideText.h"

namespace {

const FontFaceRule kRules[] = {
    {u"Arial", u"Liberation Sans", false},
    {u"Times New Roman", u"Liberation Serif", false},
    {u"Courier New", u"Liberation Mono", false},
    {u"Segoe UI", u"DejaVu Sans", false},
    {u"Tahoma", u"DejaVu Sans", false},
    {u"Segoe UI Black", u"DejaVu Sans", true},
    {u"Consolas", u"DejaVu Sans Mono", false},
    {nullptr, nullptr, false},
};

std::string Xml(const char16_t* text) {
  std::string s;
  for (char c : Gdiplus::WideToUtf8(text)) {
    if (c == '&') s += "&amp;";
    else if (c == '<') s += "&lt;";
    else if (c == '>') s += "&gt;";
    else s += c;
  }
  return s;
}

}  // namespace

const FontFaceRule* GetFontFaceRules() { return kRules; }

std::string BuildFontConfigText(const std::string& base) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const FontFaceRule* r = kRules; r->face; ++r) {
    const std::string face = Xml(r->face), mapped = Xml(r->mapped);
    if (r->bold) {
      text += "  <match target=\"pattern\"><test name=\"family\"><string>" + face +
              "</string></test><edit name=\"family\" mode=\"append\" binding=\"same\"><string>" + mapped +
              "</string></edit><edit name=\"weight\" mode=\"assign\"><const>bold</const></edit></match>\n";
    } else {
      text += "  <alias binding=\"same\"><family>" + face + "</family><accept><family>" + mapped +
              "</family></accept></alias>\n";
    }
  }
  std::string escapedBase;
  for (char c : base) escapedBase += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
  text += "  <include ignore_missing=\"yes\">" + escapedBase + "</include>\n</fontconfig>\n";
  return text;
}

void InstallThemeFontRules() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* current = std::getenv("FONTCONFIG_FILE");
    const bool hadPrevious = current != nullptr;
    const std::string previous = hadPrevious ? current : "";
    const std::string text = BuildFontConfigText(hadPrevious && *current ? previous : "fonts.conf");
    // fontconfig reads its configuration once, when the first family is looked up: a private
    // temporary file carries the rules until then and is removed at once after.
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw-fonts-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (written && Gdiplus::UseFontConfigFile(path)) {
      { Gdiplus::FontFamily probe(u"Arial"); }
      // Programs this process starts see the configuration they would have had.
      if (hadPrevious)
        setenv("FONTCONFIG_FILE", previous.c_str(), 1);
      else
        unsetenv("FONTCONFIG_FILE");
    }
    unlink(path.c_str());
  });
}

bool IsFaceInstalled(const std::u16string& requested, const std::string& chosenUtf8) {
  if (chosenUtf8.empty()) return false;
  if (Gdiplus::WideToUtf8(requested.c_str()) == chosenUtf8) return true;
  for (const FontFaceRule* r = kRules; r->face; ++r) {
    if (requested == r->face && Gdiplus::WideToUtf8(r->mapped) == chosenUtf8) return true;
  }
  return false;
}
