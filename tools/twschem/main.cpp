// twschem: prints the component tree of a schematic file and saves it again.
//   twschem dump FILE        prints the tree
//   twschem resave IN OUT    loads IN and writes it to OUT
// FILE holds one component record (a module as the editor's copy writes it) at the current file
// version. A file that does not load ends with a message and exit status 1.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "catalogue/placeholder/InstPlaceholder.h"
#include "engine/EngineServices.h"
#include "catalogue/Symbols303To1199.h"
#include "catalogue/retired/InstDeprecated.h"
#include "engine/EnginePrimitives.h"
#include "engine/SchematicContents.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tools/twschem/SchematicDump.h"
#include "values/ValuePrimitives.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: twschem dump FILE\n       twschem resave IN OUT\n");
  return 2;
}

std::unique_ptr<CInst> Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) throw std::runtime_error("cannot read the file");
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  const int version = GetFileFormatVersion();
  ar.SetFileVersion(version);
  std::unique_ptr<CInst> inst(LoadInst(ar, version, nullptr, nullptr));
  if (!inst) throw std::runtime_error("the file holds no known component");
  if (ar.GetBytesLeft() != 0) throw std::runtime_error("unexpected data after the schematic");
  return inst;
}

void Save(CInst* inst, const std::string& path) {
  CFile file(path, CFile::modeCreate | CFile::modeWrite);
  CArchive ar(&file, CArchive::store);
  ar.SetFileVersion(GetFileFormatVersion());
  inst->Save(ar);
  ar.Close();
  file.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (!((command == "dump" && argc == 3) || (command == "resave" && argc == 4))) return Usage();
  RegisterUpperPrimitiveSymbols();
  RegisterEnginePrimitives();
  RegisterValuePrimitives();
  RegisterRetiredPrimitives();
  RegisterPlaceholderPrimitives();
  std::unique_ptr<CInst> inst;
  try {
    inst = Load(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twschem: %s does not load: %s\n", argv[2], e.what());
    return 1;
  }
  if (command == "dump") {
    std::fputs(DumpSchematic(inst.get()).c_str(), stdout);
    return 0;
  }
  try {
    Save(inst.get(), argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twschem: cannot write %s: %s\n", argv[3], e.what());
    return 1;
  }
  return 0;
}
