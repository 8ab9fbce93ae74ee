#pragma once
// The folders and small file tasks of the script API and the snippets: paths are UTF-8 bytes for
// the file system (script and menu texts are converted at the edge), split on both '/' and '\\'.
// An empty folder means "no folder": nothing below it is read, written or listed.
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CString.h"

namespace rubyfiles {

// $XDG_DATA_HOME/Tarnwick (default ~/.local/share/Tarnwick), created when missing; empty when no
// home is known.
std::string AppDataFolder();
// The folder of the running program in the editing application (run mode 0), else empty.
std::string ApplicationFolder();
// The folder of this library's own file; empty when it is not known.
std::string PluginFolder();

// The text before the last '/' or '\\' (empty when there is none) and the text after it (the
// whole path when there is none).
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// folder + "/" + name; empty when the folder is empty.
std::string Join(const std::string& folder, const std::string& name);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolder(const std::string& path);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);
// Every folder below folder, each before its contents, names in byte order, with its depth
// (direct sub-folders: depth + 1). Links to folders are not followed.
void ListSubfolders(const std::string& folder, int depth, std::vector<std::pair<std::string, int>>& out);
// The plain files of the folder whose names end in the extension (".txt"), in byte order.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension);
// The file's bytes up to its first zero byte; false when it cannot be read.
bool ReadText(const std::string& path, CString& text);
// Writes the bytes (created or truncated); false on any failure.
bool WriteText(const std::string& path, const CString& text);
// Copies the source tree into target (made when missing) without replacing existing files.
void CopyTreeKeepingFiles(const std::string& source, const std::string& target);

}  // namespace rubyfiles
