// twtheme: the theme from the command line.
//   twtheme save schematic|ui FILE            writes the built-in defaults as a setting file
//   twtheme get schematic|ui ID [--run-mode N] prints "ID TYPE VALUE" as the lookup answers, or "ID unset"
//   twtheme font ROLE                         prints the requested face, the style and the face used
//   twtheme sample FILE.png                   paints a sample window of the drawing helpers and controls
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/RunMode.h"
#include "plugin/classes/SystemStart.h"
#include "theme/settings/ConfigFile.h"
#include "theme/themes/Theme.h"
#include "theme/settings/ThemeItemText.h"
#include "tools/twtheme/FontReport.h"
#include "tools/twtheme/ThemeSample.h"

namespace {

// The default arguments serve the error case, with the text on stderr and status 2; a request for
// help passes stdout and 0 instead.
int Usage(FILE* out = stderr, int status = 2) {
  std::fprintf(out,
               "usage: twtheme save schematic|ui FILE\n"
               "       twtheme get schematic|ui ID [--run-mode N]\n"
               "       twtheme font ROLE\n"
               "       twtheme sample FILE.png\n"
               "  save     writes the built-in defaults of the schematic or the ui theme as a setting file\n"
               "  get      prints \"ID TYPE VALUE\" as the theme answers the lookup of item ID (TYPE one of\n"
               "           Bool, Float, Int, String, Colour), or \"ID unset\"; N is the run mode: 0 the\n"
               "           editor (the default, which reads the user's setting files), 1 and 3 the other\n"
               "           run times, 2 an exported plug-in\n"
               "  font     prints the face a font role asks for, its style and the face drawn with,\n"
               "           tab-separated (roles 0 to 58 have faces of their own, every other role Arial)\n"
               "  sample   paints a window of the drawing helpers and controls into a PNG file\n");
  return status;
}

// Accepts a whole decimal number and leaves value untouched on failure. errno is cleared first
// because strtol reports overflow through it and does not reset it. The end checks refuse an empty
// text and trailing characters, as in "12x", and the range check matters where long is wider than
// int.
bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// 0 schematic, 1 ui, -1 neither.
int ThemeOf(const char* name) {
  if (std::strcmp(name, "schematic") == 0) return 0;
  if (std::strcmp(name, "ui") == 0) return 1;
  return -1;
}

// Returns null for a type without a printable name, Alias among them, which Get then reports as
// unset.
const char* TypeName(ThemeItemType type) {
  switch (type) {
    case ThemeItemType::Bool: return "Bool";
    case ThemeItemType::Float: return "Float";
    case ThemeItemType::Int: return "Int";
    case ThemeItemType::String: return "String";
    case ThemeItemType::Colour: return "Colour";
    default: return nullptr;
  }
}

// Any theme but 0 means ui here, so main turns away the -1 of ThemeOf before calling.
int Save(int theme, const char* path) {
  CConfigFile& defaults = theme == 0 ? GetSchematicThemeDefaults() : GetUiThemeDefaults();
  if (!defaults.Save(path, true)) {
    std::fprintf(stderr, "twtheme: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// The value comes from the theme lookup, but its type comes from the definitions in the defaults,
// because FormatThemeItem needs both. An unset item is a valid answer and returns 0, not an error.
int Get(int theme, int id) {
  const CThemeItem& item = theme == 0 ? GetSchematicThemeValue(id) : GetUiThemeValue(id);
  CConfigFile& defaults = theme == 0 ? GetSchematicThemeDefaults() : GetUiThemeDefaults();
  const char* typeName = nullptr;
  // This starting value is not used for output: type is only formatted once a definition has been
  // found and has given a type name.
  ThemeItemType type = ThemeItemType::Alias;
  // The first definition with the id decides the type.
  for (const CThemeItemDef& def : defaults.GetDefinitions()) {
    if (def.m_id == id) {
      type = def.m_type;
      typeName = TypeName(type);
      break;
    }
  }
  if (!item.m_isSet || !typeName) {
    std::printf("%d unset\n", id);
    return 0;
  }
  std::printf("%d %s %s\n", id, typeName, FormatThemeItem(type, item).GetString());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
  if (command == "save" && argc == 4) {
    const int theme = ThemeOf(argv[2]);
    if (theme < 0) return Usage();
    return Save(theme, argv[3]);
  }
  // Four arguments mean no option and six mean "--run-mode N"; five match no command and fall
  // through to the usage text at the end.
  if (command == "get" && (argc == 4 || argc == 6)) {
    const int theme = ThemeOf(argv[2]);
    int id = 0, runMode = 0;
    if (theme < 0 || !ParseInt(argv[3], id)) return Usage();
    if (argc == 6 && (std::strcmp(argv[4], "--run-mode") != 0 || !ParseInt(argv[5], runMode))) return Usage();
    // The range is checked before the cast, so only 0 to 3 become an ERunMode.
    if (runMode < 0 || runMode > 3) return Usage();
    // The mode is set before the system starts and before the lookup, since it decides whether the
    // user's setting files are read.
    SetRunMode(static_cast<ERunMode>(runMode));
    StartSystem(kSystemDrawing);
    return Get(theme, id);
  }
  if (command == "font" && argc == 3) {
    int role = 0;
    // Only the number's form is checked here. Any int is passed on as a role, and PrintRoleFont
    // returns 1 if no font comes of it.
    if (!ParseInt(argv[2], role)) return Usage();
    StartSystem(kSystemDrawing);
    return PrintRoleFont(role);
  }
  if (command == "sample" && argc == 3) {
    StartSystem(kSystemDrawing);
    return PaintThemeSample(argv[2]);
  }
  // Reached by an unknown command and by a known one with the wrong number of arguments, such as
  // "save ui" without a file.
  return Usage();
}
