// twschem: prints the component tree of a schematic file and saves it again.
//   twschem dump FILE [--geometry]
//                            prints the tree; with --geometry each component line ends with
//                            " rect X,Y,W,H pins X,Y,W,H ..." (its rectangle, then its pins' in pin
//                            order, grid units)
//   twschem resave IN OUT    loads IN and writes it to OUT
//   twschem render IN OUT.png [--scale S]
//                            draws what IN holds as the editor shows it, S pixels per grid unit
//                            (default 8): a module's contents, or a single component record
//   twschem render IN OUT.png --view [--module PATH] [--zoom G] [--scroll X,Y] [--size WxH]
//                            [--select PATH,...]
//                            paints a W x H client area (default 800 x 600) as the schematic
//                            editor's view shows it: the module at PATH (child positions from the
//                            root joined by "/"; default the root) at its stored zoom and scroll
//                            unless given, with the components at the listed paths selected and
//                            their long labels; a path naming nothing, or a selected component
//                            outside the shown module, ends with a message and status 1
//   twschem edit IN|--empty OUT SCRIPT|-
//                            edits IN (or a new empty module) as the schematic editor would, one
//                            script line at a time, and writes the result to OUT as resave does
//                            (a new module as a bare module record); see tools/twschem/SchematicEdit.h
//                            and the README for the commands. A line that cannot run ends with
//                            "twschem: line N: REASON", exit status 1, and OUT left as it was
//   twschem module IN OUT.dav [--name TEXT] [--tag TAG]...
//                            writes the root module of IN (or a module file's module) as a module
//                            file, named TEXT (else its name or label) and tagged with the TAGs
//                            given (else its own tags), through a temporary file renamed over OUT
//   twschem strings [--missing]
//                            prints the string table, or every string id the system references
//                            that has no text, with where it is referenced (exit status 1 if any)
// FILE is an exported plug-in, a payload, a plug-in schematic stream (in its container or plain)
// or a bare component record (a module as the editor's copy writes it), all at the current file
// version, the kind told from the bytes (see CSchematicFile::Load); or a module file (".dav" of
// versions 78 to 161, or ".rmo" in any letter case), told by the name, resaved as ".dav" is. The dump of a plug-in, payload
// or stream starts with its plug-in header. A resave writes the kind of file it read. A file that
// does not load ends with one line naming the reason and exit status 1 (and no picture is written).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/modules/InstCustom.h"
#include "plugin/classes/SystemStart.h"
#include "platform/mfc/CString.h"
#include "tools/schemfile/SchematicFile.h"
#include "tools/twschem/ModuleFileWrite.h"
#include "tools/twschem/SchematicEdit.h"
#include "tools/twschem/SchematicRender.h"
#include "tools/twschem/StringListing.h"

namespace {

int Usage(FILE* out = stderr, int status = 2) {
  std::fprintf(out,
               "usage: twschem dump FILE [--geometry]\n       twschem resave IN OUT\n       twschem render IN OUT.png [--scale S]\n"
               "       twschem render IN OUT.png --view [--module PATH] [--zoom G] [--scroll X,Y] [--size WxH] [--select PATH,...]\n"
               "       twschem edit IN|--empty OUT SCRIPT|-\n"
               "       twschem module IN OUT.dav [--name TEXT] [--tag TAG]...\n"
               "       twschem strings [--missing]\n");
  return status;
}

// The scale of a render: a positive number; 0 when the text is not one.
float ParseScale(const char* text) {
  char* end = nullptr;
  const double value = ParseDoubleCLocale(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 1000) return 0;
  return static_cast<float>(value);
}

bool ParseNumber(const std::string& text, float& out) {
  char* end = nullptr;
  const double value = ParseDoubleCLocale(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || std::fabs(value) > 1e7)
    return false;
  out = static_cast<float>(value);
  return true;
}

bool ParsePair(const std::string& text, char separator, float& a, float& b) {
  const size_t at = text.find(separator);
  return at != std::string::npos && ParseNumber(text.substr(0, at), a) && ParseNumber(text.substr(at + 1), b);
}

// Child positions joined by "/"; an empty text is the root.
bool ParsePath(const std::string& text, std::vector<int>& out) {
  out.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    out.push_back(std::stoi(part));
    start = end + 1;
  }
  return true;
}

// The options after "--view"; false for anything malformed.
bool ParseViewOptions(int argc, char** argv, int from, SViewRenderOptions& o) {
  for (int i = from; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[i + 1];
    if (option == "--module") {
      if (!ParsePath(value, o.module)) return false;
    } else if (option == "--zoom") {
      if (!ParseNumber(value, o.zoom) || o.zoom <= 0 || o.zoom > 1000) return false;
      o.hasZoom = true;
    } else if (option == "--scroll") {
      if (!ParsePair(value, ',', o.scrollX, o.scrollY)) return false;
      o.hasScroll = true;
    } else if (option == "--size") {
      float w = 0, h = 0;
      if (!ParsePair(value, 'x', w, h) || w < 1 || h < 1 || w > 16384 || h > 16384 || w != std::floor(w) ||
          h != std::floor(h))
        return false;
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (option == "--select") {
      size_t start = 0;
      while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        std::vector<int> path;
        if (!ParsePath(value.substr(start, end - start), path) || path.empty()) return false;
        o.selection.push_back(path);
        start = end + 1;
      }
    } else {
      return false;
    }
  }
  return true;
}

// The options after "module IN OUT"; false for anything malformed. Texts arrive as UTF-8 and are
// held as Windows-1252.
bool ParseModuleOptions(int argc, char** argv, int from, SModuleFileOptions& o) {
  for (int i = from; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc || (option != "--name" && option != "--tag")) return false;
    const std::string value = Utf8ToCp1252(argv[i + 1]);
    if (option == "--name") {
      o.hasName = true;
      o.name = value;
    } else {
      o.tags.push_back(value);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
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
  if (command == "edit") {
    if (argc != 5) return Usage();
    StartSystem(kSystemTool);
    const std::string in = argv[2];
    return RunSchematicEdit(in == "--empty" ? std::string() : in, argv[3], argv[4], stdout, stderr);
  }
  SModuleFileOptions moduleOptions;
  if (command == "module" && (argc < 4 || !ParseModuleOptions(argc, argv, 4, moduleOptions))) return Usage();
  float scale = 8;
  bool view = false;
  SViewRenderOptions viewOptions;
  if (command == "render" && argc >= 5 && std::string(argv[4]) == "--view") {
    if (!ParseViewOptions(argc, argv, 5, viewOptions)) return Usage();
    view = true;
  } else if (command == "render") {
    if (argc == 6 && std::string(argv[4]) == "--scale")
      scale = ParseScale(argv[5]);
    else if (argc != 4)
      return Usage();
    if (scale == 0) return Usage();
  } else if (command != "module" && !((command == "dump" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--geometry"))) ||
               (command == "resave" && argc == 4))) {
    return Usage();
  }
  // Symbols are laid out with the measured theme fonts, as the editor lays them out.
  StartSystem(kSystemTool);
  std::unique_ptr<CSchematicFile> file;
  try {
    // The view shows a file as twedit opens it: a module record or module file in an engine. Only a
    // resave writes the file again; the other commands leave a plug-in's template unread.
    file = command == "resave" ? CSchematicFile::Load(argv[2]) : CSchematicFile::LoadToShow(argv[2], view);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twschem: %s does not load: %s\n", argv[2], e.what());
    return 1;
  }
  if (command == "dump") {
    const std::string dump = file->Dump(argc == 4);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
  }
  if (command == "render") {
    try {
      if (view)
        RenderSchematicView(file->GetEditedModule(), viewOptions, argv[3]);
      else
        RenderSchematic(file->GetTopComponent(), scale, argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "twschem: cannot render %s: %s\n", argv[2], e.what());
      return 1;
    }
    return 0;
  }
  if (command == "module") {
    try {
      WriteModuleFileOf(*file, argv[3], moduleOptions);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "twschem: cannot write %s: %s\n", argv[3], e.what());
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
