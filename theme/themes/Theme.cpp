#include "theme/themes/Theme.h"

#include <atomic>
#include <mutex>

#include "theme/settings/ConfigFile.h"
#include "theme/themes/ThemeTables.h"

namespace {

std::atomic<bool> g_readUserFiles{true};
std::mutex g_folderMutex;
CString g_appDataFolder;

// One theme: its defaults, the user layer on them, and the one-time read of the user file.
class CThemeInstance {
 public:
  CThemeInstance(const std::vector<CThemeItemDef>& definitions, const char* fileName)
      : m_defaults(definitions), m_user(&m_defaults), m_fileName(fileName) {}

  const CThemeItem& Get(int32_t id) {
    if (!m_loaded.load(std::memory_order_acquire)) Load();
    return m_user.GetValue(id, true);
  }

  CConfigFile& Defaults() { return m_defaults; }

  void Load() {
    if (!g_readUserFiles.load(std::memory_order_relaxed)) return;
    std::call_once(m_once, [this] {
      const CString folder = GetSettingsFolder();
      if (!folder.IsEmpty()) m_user.Load(folder + "/" + m_fileName);  // a faulty file is used as far as it loaded
      m_loaded.store(true, std::memory_order_release);
    });
  }

 private:
  CConfigFile m_defaults;
  CConfigFile m_user;
  const char* m_fileName;
  std::once_flag m_once;
  std::atomic<bool> m_loaded{false};
};

CThemeInstance& SchematicTheme() {
  static CThemeInstance theme(BuildSchematicThemeDefinitions(), "schematic.setting");
  return theme;
}

CThemeInstance& UiTheme() {
  static CThemeInstance theme(BuildUiThemeDefinitions(), "ui.setting");
  return theme;
}

}  // namespace

const CThemeItem& GetSchematicThemeValue(SchematicThemeId id) { return SchematicTheme().Get(id); }
const CThemeItem& GetUiThemeValue(UiThemeId id) { return UiTheme().Get(id); }
uint32_t GetSchematicThemeColour(int id) { return GetSchematicThemeValue(id).m_argb; }

CConfigFile& GetSchematicThemeDefaults() { return SchematicTheme().Defaults(); }
CConfigFile& GetUiThemeDefaults() { return UiTheme().Defaults(); }

void LoadSchematicTheme() { SchematicTheme().Load(); }
void LoadUiTheme() { UiTheme().Load(); }

void SetThemeUserFilesRead(bool read) { g_readUserFiles.store(read, std::memory_order_relaxed); }

void SetThemeAppDataFolder(const CString& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_appDataFolder = folder;
}

CString GetSettingsFolder() {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  if (g_appDataFolder.IsEmpty()) return CString();
  CString folder = g_appDataFolder;
  if (folder[folder.GetLength() - 1] != '/') folder += '/';
  return folder + "Settings";
}
