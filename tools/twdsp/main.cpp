// twdsp: translates DSP code into assembler text.
//   twdsp translate FILE     prints the assembler text of the DSP code in FILE

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "dsp/DspTranslator.h"

namespace {

const char kUsage[] =
    "usage: twdsp COMMAND ...\n"
    "commands:\n"
    "  translate FILE   print the assembler text that the DSP code in FILE translates to\n"
    "  --help           print this list\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Translate(int argc, char** argv) {
  if (argc != 1) return Usage();
  const std::string file = argv[0];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "twdsp: cannot read " << file << "\n";
    return 1;
  }
  const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CString text;
  CDspTranslator::Translate(text, CString(code));
  if (CDspTranslator::LastTranslateFailed()) {
    const CString reason = CDspTranslator::LastFailureText();
    const int line = CDspTranslator::LastParseStopLine();
    if (!reason.IsEmpty())
      std::cerr << "twdsp: " << file << ": translation failed: " << reason.GetString() << "\n";
    else if (line > 0)
      std::cerr << "twdsp: " << file << ":" << line << ": the DSP code does not parse from this line on\n";
    else
      std::cerr << "twdsp: " << file << ": the DSP code does not translate\n";
    return 1;
  }
  // The text exactly as the translator wrote it, CR LF line ends included.
  std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "translate") return Translate(argc - 2, argv + 2);
  return Usage();
}
