#pragma once
// The environment's folders and path texts. Paths are built with '/' and split on both '/' and
// '\\', so Windows paths stored in schematics still split. A folder that is not known is empty,
// and a path built on an empty folder is empty too (never anchored at the file-system root).
#include "platform/mfc/CString.h"

// Shell folder numbers understood by GetShellFolderPath.
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_PROGRAM_FILESX86 = 42;

// Joins a folder and a name with '/'; empty when the folder is empty.
CString JoinPath(const CString& folder, const CString& name);

// $HOME when it is an absolute path; empty otherwise.
CString GetHomeFolder();
// In the editing application (run mode 0): the folder of the running program (or the folder set
// with SetApplicationFolder); empty otherwise.
CString GetApplicationFolder();
// Makes the application folder a given one instead of the program's folder, for programs that
// run from a build tree (tools, tests); an empty text goes back to the program's folder.
void SetApplicationFolder(const CString& folder);
// The folder of this library's own file.
CString GetPluginFolder();
// CSIDL_APPDATA and CSIDL_LOCAL_APPDATA: $XDG_DATA_HOME (default ~/.local/share);
// CSIDL_PERSONAL: the XDG documents folder, else $HOME. The folder is created when missing.
// Empty for the program-files folders and any other number, and when no home is known.
CString GetShellFolderPath(int csidl);
CString GetUserAppDataFolder();
CString GetDocumentsFolder();
// The product's own folder in the application-data folder ($XDG_DATA_HOME/Tarnwick), created on
// first use.
CString GetAppDataFolder();
// The system's module libraries: Modules beside the program, else for a program installed in
// PREFIX/bin the installed copy in PREFIX/lib/tarnwick/Modules.
CString GetModulesFolder();
CString GetUserModulesFolder();
CString GetIconFilePath();
CString GetUpxPath();
CString GetExeTemplatePath(bool is64Bit);
CString GetVst2TemplatePath(bool is64Bit);
CString GetVst3TemplatePath(bool is64Bit);

// The text before the last separator; empty when there is none.
CString GetPathFolder(const CString& path);
// The text after the last separator; the whole path when there is none.
CString GetPathFileName(const CString& path);
// Cuts the text from the last dot on (dot included) off the path and returns it; empty when
// there is no dot. The last dot anywhere counts, also one inside a folder name.
CString SplitOffExtension(CString& path);
