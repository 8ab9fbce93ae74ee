// twasm: assembles assembler-language text and prints the code block; disassembles hex bytes.
//   twasm asm [--arch 1|2|3] FILE     ("-" reads standard input)
//   twasm disasm [--64] HEX           (--64: decode the bytes as 64-bit code)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/disasm/Disassembler.h"
#include "platform/base/DebugOutput.h"


namespace {

const char kUsage[] =
    "usage: twasm asm [--arch 1|2|3] FILE\n"
    "       twasm disasm [--64] HEX\n"
    "  asm      assembles FILE (- reads standard input) for the architecture (1 32-bit, the\n"
    "           default, 2 64-bit, 3 both) and prints its declarations, variables with their\n"
    "           references, fixups and the bytes of each stage\n"
    "  disasm   prints each instruction of the hexadecimal bytes, decoded as 32-bit code or,\n"
    "           with --64, as 64-bit code\n";

int Usage() {
  std::cerr << kUsage;
  // Status 2 stands for a wrong command line; input that cannot be read, assembled or fully
  // decoded gives 1.
  return 2;
}

const char* KindName(CodeVarType type) {
  switch (type) {
    case CVT_FLOAT: return "float";
    case CVT_FLOAT_ARRAY: return "float[]";
    case CVT_INT: return "int";
    case CVT_DOUBLE: return "double";
    case CVT_DOUBLE_ARRAY: return "double[]";
    case CVT_INT_ARRAY: return "int[]";
    case CVT_MEM_REF: return "memref";
    case CVT_MEM_ARRAY_REF: return "memarrayref";
  }
  // Reached only by a value outside the types listed above.
  return "?";
}

int Assemble(int argc, char** argv) {
  int arch = CAsmMem::ARCH_X86_32;
  std::string file;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--arch" && i + 1 < argc) {
      arch = std::atoi(argv[++i]);
      // atoi gives 0 for a word that is not a number, so the range test refuses that too.
      if (arch < 1 || arch > 3) return Usage();
    } else if (file.empty()) {
      file = a;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  std::string text;
  if (file == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    text = std::move(all).str();
  } else {
    // A regular file is read in one piece; anything else (a pipe, a device) as a stream.
    std::error_code error;
    // With the error_code overloads, a path that does not exist ends in the "cannot read" message
    // instead of an exception.
    const bool regular = std::filesystem::is_regular_file(file, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(file, error) : 0;
    std::ifstream in(file, std::ios::binary);
    if (in && regular && !error) {
      text.resize(static_cast<size_t>(size));
      in.read(text.data(), static_cast<std::streamsize>(size));
      // Cuts the text to what was really read, in case the file became shorter after its size was
      // taken; otherwise zero bytes would trail the source.
      text.resize(static_cast<size_t>(in.gcount()));
    } else if (in && !std::filesystem::is_directory(file, error)) {
      // A directory can open as a stream on some systems, so the condition above excludes it and
      // it ends in the error branch.
      std::ostringstream all;
      all << in.rdbuf();  // nothing to read sets the fail bit of "all" only
      text = std::move(all).str();
    } else {
      std::cerr << "twasm: cannot read " << file << "\n";
      return 1;
    }
  }
  std::string errors;
  // The assembler reports errors as debug output, which is gathered here and shown only when the
  // compile fails. The sink refers to the local string, so it has to be taken out again before
  // this function returns.
  SetDebugSink([&errors](const std::string& line) { errors += line; });
  bool ok = false;
  // The block is owned from here on, so it is freed on the failure path as well.
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text), arch, &ok));
  SetDebugSink(nullptr);
  if (!ok) {
    std::cerr << errors;
    return 1;
  }
  std::printf("architecture %d\n", static_cast<int>(block->GetArchitecture()));
  for (const SAsmDeclaration& d : block->Inputs()) std::printf("input %d %s\n", d.dataType, d.name.GetString());
  for (const SAsmDeclaration& d : block->Outputs()) std::printf("output %d %s\n", d.dataType, d.name.GetString());
  for (const CVar* var : block->Vars()) {
    std::printf("var %s %s size=%d refs=", KindName(var->GetType()), var->GetName().GetString(), var->GetDataSize());
    // %+d always writes a sign, which keeps offset and addend apart: stage 1, offset 20, addend 4
    // prints as "1.20+4".
    for (const SVarRef& r : var->Refs()) std::printf("%d.%d%+d ", r.stage, r.offset, r.addend);
    std::printf("\n");
  }
  for (const SCodeFixup& f : block->Fixups())
    std::printf("fixup %s %d stage=%d offset=%d addend=%d\n", f.name.GetString(), f.is64 ? 64 : 32, f.stage, f.offset,
                f.addend);
  // Stage order: the stage statement's number n is buffer n, with 1 and 2 exchanged.
  static const int kBufferOfStage[4] = {0, 2, 1, 3};
  for (int s = 0; s < 4; ++s) {
    // s is the stage number shown to the user, buffer the index that the block's size and bytes
    // are fetched with; stage 1 therefore shows buffer 2.
    int buffer = kBufferOfStage[s];
    std::printf("stage %d (buffer %d) size=%d:", s, buffer, block->GetStageSize(static_cast<uint32_t>(buffer)));
    static const char kHex[] = "0123456789abcdef";
    std::string line;
    // A blank and two digits for each byte, plus the line end, so the line grows without
    // reallocating and goes out in one write.
    line.reserve(block->StageBuffer(buffer).size() * 3 + 1);
    for (uint8_t b : block->StageBuffer(buffer)) {
      line += ' ';
      // The high half comes first: 0x3f gives index 3 and then 15, which appends "3f".
      line += kHex[b >> 4];
      line += kHex[b & 15];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

int Disassemble(int argc, char** argv) {
  bool wide = false;
  std::string hex;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--64")
      wide = true;
    else
      hex += a;
  }
  std::vector<unsigned char> bytes;
  std::string digits;
  // Blanks, commas and other separators are dropped here; "8B EC" and "8B,EC" both leave "8BEC".
  for (char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.empty() || digits.size() % 2 != 0) {
    std::cerr << "twasm: HEX must be pairs of hexadecimal digits\n";
    return 2;
  }
  // The even count checked above gives every substr two digits: "8bec" becomes 0x8b and 0xec.
  for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  // Our own disassembler, one instruction a line: offset, bytes, text.
  const ListingMode mode = wide ? ListingMode::Code64 : ListingMode::Code32;
  const uintptr_t base = reinterpret_cast<uintptr_t>(bytes.data());
  // Address of the final byte, not one past it; the check for empty input keeps it from falling
  // below base.
  const uintptr_t last = base + bytes.size() - 1;
  uintptr_t cursor = base;
  ListingWideRegisters = 0;
  while (cursor <= last) {
    const uintptr_t start = cursor;
    CString text;
    // The call moves cursor behind the instruction it decoded, and the loop depends on that to
    // advance and end.
    DisassembleInstruction(text, cursor, last, mode);
    // After three bytes that decode completely, cursor is base + 3, which equals last + 1.
    // Anything beyond means the instruction needs more bytes than were given: the byte dump is
    // then clipped to the buffer, the line is still printed and the status is 1.
    const bool failed = cursor > last + 1;
    std::printf("%4zx: ", static_cast<size_t>(start - base));
    for (uintptr_t p = start; p < std::min(cursor, last + 1); ++p) std::printf("%02x ", *reinterpret_cast<const unsigned char*>(p));
    std::printf(" %s\n", text.GetString());
    if (failed) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  // The comma expression returns 0 after printing: help that was asked for goes to standard output
  // as a success, unlike Usage.
  if (command == "--help" || command == "-h") return std::fputs(kUsage, stdout), 0;
  // The handlers get only the words behind the command, so their argv[0] is the first argument.
  if (command == "asm") return Assemble(argc - 2, argv + 2);
  if (command == "disasm") return Disassemble(argc - 2, argv + 2);
  return Usage();
}
