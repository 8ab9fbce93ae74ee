// twschem: prints the component tree of a schematic file and saves it again.
//   twschem dump FILE [--geometry]
//                            prints the tree; with --geometry each component line ends with
//                            " rect X,Y,W,H pins X,Y,W,H ..." (its rectangle, then its pins' in pin
//                            order, grid units)
//   twschem resave IN OUT    loads IN and writes it to OUT
//   twschem render IN OUT.png [--scale S]
//                            draws what IN holds as the editor shows it, S pixels per grid unit
//                            (default 8): a module's contents, or a single component record
//   twschem strings [--missing]
//                            prints the string table, or every string id the system references
//                            that has no text, with where it is referenced (exit status 1 if any)
// FILE is an exported plug-in, a payload, a plug-in schematic stream (in its container or plain)
// or a bare component record (a module as the editor's copy writes it), all at the current file
// version; the kind is told from the bytes (see CSchematicFile::Load). The dump of a plug-in, payload
// or stream starts with its plug-in header. A resave writes the kind of file it read. A file that
// does not load ends with one line naming the reason and exit status 1 (and no picture is written).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "plugin/classes/SystemStart.h"
#include "tools/twschem/SchematicFile.h"
#include "tools/twschem/SchematicRender.h"
#include "tools/twschem/StringListing.h"
#include "ruby/host/RubyHostLeakRule.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: twschem dump FILE [--geometry]\n       twschem resave IN OUT\n       twschem render IN OUT.png [--scale S]\n"
               "       twschem strings [--missing]\n");
  return 2;
}

// The scale of a render: a positive number; 0 when the text is not one.
float ParseScale(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 1000) return 0;
  return static_cast<float>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "strings") {
    const bool missing = argc == 3 && std::string(argv[2]) == "--missing";
    if (argc != 2 && !missing) return Usage();
    StartSystem(kSystemTool);
    if (!missing) {
      PrintStringTable(stdout);
      return 0;
    }
    return PrintMissingStrings(stdout) == 0 ? 0 : 1;
  }
  float scale = 8;
  if (command == "render") {
    if (argc == 6 && std::string(argv[4]) == "--scale")
      scale = ParseScale(argv[5]);
    else if (argc != 4)
      return Usage();
    if (scale == 0) return Usage();
  } else if (!((command == "dump" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--geometry"))) ||
               (command == "resave" && argc == 4))) {
    return Usage();
  }
  // Symbols are laid out with the measured theme fonts, as the editor lays them out.
  StartSystem(kSystemTool);
  std::unique_ptr<CSchematicFile> file;
  try {
    file = CSchematicFile::Load(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twschem: %s does not load: %s\n", argv[2], e.what());
    return 1;
  }
  if (command == "dump") {
    std::fputs(file->Dump(argc == 4).c_str(), stdout);
    return 0;
  }
  if (command == "render") {
    try {
      RenderSchematic(file->GetTopComponent(), scale, argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "twschem: cannot render %s: %s\n", argv[2], e.what());
      return 1;
    }
    return 0;
  }
  try {
    file->Save(argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twschem: cannot write %s: %s\n", argv[3], e.what());
    return 1;
  }
  return 0;
}
