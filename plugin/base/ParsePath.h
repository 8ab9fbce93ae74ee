#pragma once
// Splits a file path, or a command line of a path and arguments, into drive, folder, title,
// extension and argument text, and puts paths back together. Folders use '/' as separator; '\\'
// in a stored Windows path splits the same way.
#include <vector>

#include "platform/mfc/CString.h"

// Appends '/' to a non-empty text that does not already end in '/' or '\\'.
CString AppendPathSeparator(const CString& path);

class CParsePath {
 public:
  class CArgument {
   public:
    virtual ~CArgument() = default;
    CString GetText() const;
    char m_switch = '/';
    CString m_name;
    CString m_value;
  };

  explicit CParsePath(const char* text = nullptr, bool folderMode = false, bool splitArguments = false);
  virtual ~CParsePath() = default;

  void Parse(const char* text, bool folderMode = false, bool splitArguments = false);
  CString GetFolder() const { return m_drive + m_folder; }
  CString GetFileName() const;
  CString GetPath(bool withArguments = false, bool wholeText = false);
  bool IsRelative() const { return m_relative; }
  // The canonical absolute form against a base folder; empty for a path that is not relative, an
  // empty base, or a path that cannot be made canonical.
  CString GetAbsolutePath(const CString& baseFolder);
  CString GetFolderPart(int index);
  CString GetArgumentText();
  CString GetArgument(int index, bool name);

  const CString& GetDrive() const { return m_drive; }
  const CString& GetTitle() const { return m_title; }
  const CString& GetExtension() const { return m_extension; }

 private:
  void SplitFolderParts();
  void SplitArguments();

  CString m_text;
  CString m_drive;
  std::vector<CString> m_folderParts;
  CString m_folder;
  CString m_title;
  CString m_extension;
  CString m_argumentText;
  std::vector<CArgument> m_arguments;
  bool m_relative = false;
};

// Drops "." parts and lets each ".." remove the part before it; false when ".." climbs above a
// relative start.
bool CanonicalizePath(const CString& path, CString& out);
