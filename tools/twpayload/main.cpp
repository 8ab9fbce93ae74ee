// twpayload: the payload of an exported plug-in.
//
//   twpayload list FILE                  one line per item: name, offset, size (tab-separated)
//   twpayload pack TEMPLATE OUT ITEM...  template + items -> OUT
//   twpayload unpack FILE DIR            every item into DIR
//
// pack: an ITEM "NAME=PATH" adds the file's bytes as a stream item named NAME (scrambled, as
// every stream item is); a plain PATH ending in ".twq" adds a stream item named after the file;
// any other PATH adds a file item named by the path, stored plain.
// unpack: files are named after the last path element of each item name; schematic (".twq")
// items are unscrambled and, when they hold a schematic container, unpacked from it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/payload/PayloadScramble.h"
#include "plugin/payload/PluginPayload.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "plugin/payload/SchematicArchive.h"

namespace {

int Usage(FILE* out = stderr, int status = 2) {
  std::fprintf(out,
               "usage: twpayload list FILE\n"
               "       twpayload pack TEMPLATE OUT ITEM...   (ITEM: PATH or NAME=PATH)\n"
               "       twpayload unpack FILE DIR\n");
  return status;
}

std::string LastPathElement(const std::string& name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A file name inside the output folder that cannot leave it or overwrite an earlier item.
std::string SafeFileName(const std::string& itemName, size_t index, std::set<std::string>& used) {
  std::string name = LastPathElement(itemName);
  if (name.empty() || name == "." || name == "..") name = "item" + std::to_string(index);
  std::string candidate = name;
  for (int n = 2; used.count(candidate); ++n) candidate = name + "." + std::to_string(n);
  used.insert(candidate);
  return candidate;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int List(const std::string& file) {
  std::vector<PayloadItem> items = CPluginPayloadReader::ReadDirectory(file);
  if (items.empty()) {
    std::fprintf(stderr, "twpayload: %s has no payload\n", file.c_str());
    return 1;
  }
  for (const PayloadItem& item : items) std::printf("%s\t%d\t%d\n", item.name.GetString(), item.offset, item.size);
  return 0;
}

int Pack(const std::string& templatePath, const std::string& out, const std::vector<std::string>& itemArgs) {
  std::vector<std::unique_ptr<CMemFile>> streams;
  CPluginPayload payload(templatePath, ".");
  for (const std::string& itemArg : itemArgs) {
    size_t eq = itemArg.find('=');
    bool isSchematic = itemArg.size() > 4 && itemArg.compare(itemArg.size() - 4, 4, ".twq") == 0;
    if (eq != std::string::npos || isSchematic) {
      std::string name = eq != std::string::npos ? itemArg.substr(0, eq) : LastPathElement(itemArg);
      std::string path = eq != std::string::npos ? itemArg.substr(eq + 1) : itemArg;
      std::vector<uint8_t> bytes;
      if (name.empty() || !ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "twpayload: cannot read item %s\n", itemArg.c_str());
        return 1;
      }
      streams.push_back(std::make_unique<CMemFile>(bytes.data(), bytes.size()));
      if (!payload.AddItem(streams.back().get(), CString(name))) {
        std::fprintf(stderr, "twpayload: item %s is too large\n", itemArg.c_str());
        return 1;
      }
    } else if (!payload.AddFileItem(CString(itemArg))) {
      std::fprintf(stderr, "twpayload: cannot open item %s\n", itemArg.c_str());
      return 1;
    }
  }
  int result = payload.WriteToFile(CString(out));
  if (result != CPluginPayload::kWritten) {
    std::fprintf(stderr, "twpayload: writing %s failed (code %d)\n", out.c_str(), result);
    return 1;
  }
  for (const PayloadItem& item : payload.Items())
    std::printf("%s\t%d\t%d\n", item.name.GetString(), item.offset, item.size);
  return 0;
}

int Unpack(const std::string& file, const std::string& dir) {
  std::vector<PayloadItem> items = CPluginPayloadReader::ReadDirectory(file);
  if (items.empty()) {
    std::fprintf(stderr, "twpayload: %s has no payload\n", file.c_str());
    return 1;
  }
  mkdir(dir.c_str(), 0777);
  std::set<std::string> used;
  for (size_t i = 0; i < items.size(); ++i) {
    const PayloadItem& item = items[i];
    std::vector<uint8_t> bytes = CPluginPayloadReader::ReadItemBytes(file, item);
    std::string note = "stored";
    if (PayloadNameEndsWith(item.name, ".twq")) {
      payload::UnscrambleBytes(bytes.data(), bytes.size());
      note = "unscrambled";
      if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
        CMemFile stream(bytes.data(), bytes.size());
        CSchematicArchive container(&stream, true, false);
        if (container.LoadFailed()) {
          std::fprintf(stderr, "twpayload: item %s: bad schematic container: %s\n", item.name.GetString(),
                       container.LoadError().c_str());
          return 1;
        }
        CArchive& archive = container.GetArchive();
        bytes.resize(static_cast<size_t>(container.GetLoadedLength()));
        archive.ReadExact(bytes.data(), bytes.size());
        note = "unscrambled, unzipped";
      }
    }
    std::string target = dir + "/" + SafeFileName(item.name.str(), i, used);
    if (!WriteBytes(target, bytes)) {
      std::fprintf(stderr, "twpayload: cannot write %s\n", target.c_str());
      return 1;
    }
    std::printf("%s\t%s\t%zu bytes\t%s\n", item.name.GetString(), target.c_str(), bytes.size(), note.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
  try {
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "pack" && argc >= 5) return Pack(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twpayload: %s\n", e.what());
    return 1;
  }
  return Usage();
}
