// Theme setting files: the input is a user's setting file, read into a user layer over each of the
// two built-in themes, whose entries are then looked up as drawing code does.
#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTarget.h"
#include "theme/settings/ConfigFile.h"
#include "theme/themes/ThemeTables.h"

namespace {

void LoadAndLookUp(CConfigFile& layer, const std::string& path) {
  layer.Load(CString(path));
  for (const CThemeItemDef& def : layer.GetDefinitions()) (void)layer.GetValue(def.m_id, true);
}

}  // namespace

TW_FUZZ_TARGET(theme_file) {
  static tw::fuzz::FuzzInputFile file("theme_file");
  static CConfigFile schematicRoot(BuildSchematicThemeDefinitions());
  static CConfigFile uiRoot(BuildUiThemeDefinitions());
  const std::string& path = file.Write(data, size);
  CConfigFile schematic(&schematicRoot);
  LoadAndLookUp(schematic, path);
  CConfigFile ui(&uiRoot);
  LoadAndLookUp(ui, path);
}
