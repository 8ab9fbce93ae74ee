#pragma once
// The two themes of the system, each its built-in defaults with a user layer on top. Drawing code
// asks for an entry by its literal id. The user's setting file of a theme is read on the first
// lookup of that theme, once per process, and only in the editing application (run mode 0).
#include <cstdint>

#include "theme/settings/ThemeItem.h"

class CConfigFile;

using SchematicThemeId = int32_t;  // 1 to 790
using UiThemeId = int32_t;         // 0 to 612

// The entry of the id: the user file's value when it set the entry, else the built-in default; a
// bad id reads as the empty item (transparent black, size 0). Lookups after the first take no lock.
const CThemeItem& GetSchematicThemeValue(SchematicThemeId id);
const CThemeItem& GetUiThemeValue(UiThemeId id);
// ARGB of a schematic entry, for hooks that take a plain colour lookup.
uint32_t GetSchematicThemeColour(int id);

// The built-in defaults store of each theme (its definitions with their settled types).
CConfigFile& GetSchematicThemeDefaults();
CConfigFile& GetUiThemeDefaults();

// Reads the theme's user file once (nothing while user files are not read).
void LoadSchematicTheme();
void LoadUiTheme();

// True (the default) in the editing application: the user's setting files are read on the
// first lookup. The exported run times use the built-in defaults only; the switch is asked at
// every lookup until a file has been read.
void SetThemeUserFilesRead(bool read);

// The product's application-data folder, handed over by the process at start-up. Without it (an
// empty folder) no user file is read.
void SetThemeAppDataFolder(const CString& folder);
// The application-data folder followed by "/Settings"; empty without an application-data folder.
// Not created here.
CString GetSettingsFolder();
