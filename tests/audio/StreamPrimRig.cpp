/*
 * Turns machine code bytes into an assembly listing by passing them through a temporary file to
 * the objdump command and collecting its output.
 */
#include "tests/audio/StreamPrimRig.h"

#include <cstdio>
#include <fstream>

namespace streamrig {

std::string Objdump(const std::vector<uint8_t>& code, const std::string& tag) {
  const std::string bin = ::testing::TempDir() + tag + ".bin";
  // The unnamed stream closes at the end of this statement, so the bytes are on file before
  // objdump opens it.
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  const std::string command = "objdump -D -b binary -mi386:x86-64 -M intel --no-show-raw-insn " + bin;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string listing;
  char line[512];
  while (fgets(line, sizeof line, pipe)) listing += line;
  if (pclose(pipe) != 0) return {};
  return listing;
}

}  // namespace streamrig
