// Instrument texts: the input is an SFZ text read against a folder that holds one sample with a
// loop, so that regions naming it also read its loop points.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "audio/midi/SfzInstrument.h"
#include "fuzz/FuzzTarget.h"

namespace {

// A private folder with "Loop.wav": a 16-bit mono RIFF WAVE with a "smpl" chunk naming one loop.
std::string MakeSampleFolder() {
  char folder[] = "/tmp/tw-fuzz-sfz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  const std::string path = std::string(folder) + "/Loop.wav";
  auto u32 = [](std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>(v >> (8 * k) & 0xFF);
  };
  std::string fmt = std::string("\x01\x00\x01\x00", 4);  // PCM, mono
  u32(fmt, 44100);
  u32(fmt, 88200);
  fmt += std::string("\x02\x00\x10\x00", 4);  // block 2, 16 bits
  std::string smpl(28, '\0');
  u32(smpl, 1);  // one loop
  u32(smpl, 0);
  for (uint32_t v : {0u, 0u, 2u, 5u, 0u, 0u}) u32(smpl, v);  // id, type, start 2, end 5, fraction, count
  const std::string samples(12, '\0');
  std::string body = "WAVE";
  for (const auto& [id, chunk] : {std::pair<const char*, const std::string*>{"fmt ", &fmt}, {"smpl", &smpl},
                                   {"data", &samples}}) {
    body += id;
    u32(body, static_cast<uint32_t>(chunk->size()));
    body += *chunk;
  }
  std::string wav = "RIFF";
  u32(wav, static_cast<uint32_t>(body.size()));
  wav += body;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size()) std::abort();
  std::fclose(f);
  // The folder goes when the program ends.
  static std::string s_folder = folder;
  std::atexit([] {
    std::remove((s_folder + "/Loop.wav").c_str());
    ::rmdir(s_folder.c_str());
  });
  return std::string(folder) + "/";
}

}  // namespace

TW_FUZZ_TARGET(sfz) {
  static const std::string folder = MakeSampleFolder();
  std::vector<SSfzRegion> regions;
  ParseSfzText(std::string(reinterpret_cast<const char*>(data), size), folder, regions);
}
