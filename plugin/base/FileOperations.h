#pragma once
// Small file tasks: file names that are safe and not yet taken, folder tests, creation, copying
// and listing, reading whole files, free disk space and running another program.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mfc/CString.h"

// A name without reserved device names ("fn_" in front) and with every character that a file
// name cannot hold replaced by '_'.
CString MakeValidFileName(const CString& name);
// Cleans the name and counts it up ("name-1", "name-2", ...) until folder/name+extension is not
// taken; the name argument holds the result. An empty folder is "no folder": nothing is searched.
void MakeUniqueFilePath(const CString& folder, CString& name, const CString& extension);

bool FolderExists(const CString& path);
bool FileExists(const CString& path);
// Throws CTextException("Assumed existing file, actually doesn't exist") for a missing path or a
// folder; otherwise true when the file can be opened for reading.
bool CanOpenFile(const CString& path);
// Creates every missing folder of the path. True when the path already existed, false when it had
// to be created (or could not be).
bool CreateFolderPath(const CString& path);
// Copies the source folder's contents into the existing target folder, recursively; existing
// files are replaced only when `overwrite` is true.
void CopyFolderTree(const CString& source, const CString& target, bool overwrite);
// Appends every folder below `folder` (each before its contents, names in byte order) with its
// depth (direct subfolders: depthCounter + 1).
void EnumerateSubfolders(const CString& folder, std::vector<CString>& paths, std::vector<int>& depths,
                         int& depthCounter);

// Reads at most `length` bytes of the file; `length` becomes the count read, or -1 when the
// buffer is missing, the length is 0 or the file cannot be opened.
void ReadFileIntoBuffer(const CString& path, void* buffer, int& length);
// Appends the file's content up to its first zero byte; false when the file cannot be opened.
bool ReadTextFile(const CString& path, CString& text);

// Free space of the volume holding the path; false (outputs untouched) when it cannot be had.
bool GetDiskFreeSpaceKB(const CString& path, int& kb, int& mb, float& gb);
// The capping rule: KB = bytes / 1024 capped at 2147483647, MB = KB / 1024, GB = KB / 1048576.
void DiskFreeSpaceFromBytes(uint64_t freeBytes, int& kb, int& mb, float& gb);

// Runs the program (a path, no search, no shell) with the argument vector and returns what it
// wrote to standard output and standard error. The working folder is `folder` when not empty.
// With `pumpMessages`, the message pump installed by SetProcessWaitPump runs while waiting.
// A program that cannot be started gives an empty text.
CString RunProcessCaptureOutput(const CString& program, const std::vector<CString>& arguments,
                                const CString& folder, bool pumpMessages);
// Installs the function that keeps the UI message loop turning while a program runs.
void SetProcessWaitPump(std::function<void()> pump);
