#pragma once
// File access of the text-file components: names resolved against a base folder, whole files
// read as bytes, and saves that replace a file only once its new content is safely written. The
// lowest operations go through a replaceable layer so that write failures can be provoked.
#include <cstddef>
#include <string>
#include <sys/types.h>

#include "platform/mfc/CString.h"

// The operations on an open file that a save depends on. The default layer calls the system.
class ITextFileLayer {
 public:
  virtual ~ITextFileLayer() = default;
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Flush(int fd);
  virtual int Close(int fd);
};

// Installs a layer (null: the system's) and returns the previous one.
ITextFileLayer* SetTextFileLayer(ITextFileLayer* layer);

// The path a file name stands for. Names split on '/' and '\\'; an absolute name is taken as it
// is, a relative one is joined to the base folder; "." parts are dropped and each ".." removes the
// part before it (never above the root). A relative name with an empty base folder, and an empty
// name, give the empty path: there is no file.
CString ResolveTextFilePath(const CString& name, const CString& baseFolder);

// The folder part of a resolved path ("/" for a file in the root).
CString TextFileFolder(const CString& path);

// Appends the file's bytes before its first zero byte; false (text unchanged) when it cannot be
// opened or is not a regular file.
bool ReadWholeTextFile(const CString& path, CString& text);

// Free space of the volume holding the folder in KB (capped at the largest int); false when it
// cannot be told.
bool GetFreeSpaceKB(const CString& folder, int& kb);

// Creates the missing folders along the folder path, and only those.
void CreateFoldersAlong(const CString& folder);

// Writes the bytes to a new file in the target's folder, flushes and closes it, and renames it
// over the target; true only when every step succeeded. On failure the new file is removed and a
// former target is left whole.
bool ReplaceFileContent(const CString& path, const std::string& bytes);
