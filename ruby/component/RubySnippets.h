#pragma once
// Code snippets of the Ruby component: "*.txt" files in the user's snippets folder and its
// sub-folders, offered in the snippets menu; the default code new components start with; and the
// menu's commands (insert a snippet, set the default, save a snippet, open the folder).
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

class CInstRubyEdit;
class Menu;

// The first command id of the snippets menu; snippet k has this + k.
inline constexpr unsigned kSnippetFirstCommand = 64000;

// The text of "{default}.txt" in the user's snippets folder, read once per process (empty when
// missing); later calls answer the same text.
CString GetDefaultCode();
// The user's snippets folder: the application-data folder + "/Snippets"; empty without one.
std::string RubySnippetsFolder();

class CRubySnippets {
 public:
  struct Entry {
    CString name;
    int level = 0;
    bool folder = false;
  };

  explicit CRubySnippets(CInstRubyEdit* owner) : m_owner(owner) {}

  // Rebuilds the list from the snippets folder (copying the application's snippets once per
  // process first).
  void Load();
  // Appends the snippet entries (nested sub-menus; snippet k with command id 64000 + k; a folder
  // with nothing below it as a greyed item without an id), a separator and the three commands.
  void BuildMenu(Menu& menu) const;
  // The menu at the component's snippets button; the choice goes to OnCommand.
  void ShowMenu();
  // index: the chosen command id - 64000 (negative: none).
  void OnCommand(int index);
  bool SetDefault();
  bool Save();

  const std::vector<Entry>& Entries() const { return m_entries; }
  const std::vector<CString>& Texts() const { return m_texts; }

 private:
  void Insert(const CString& snippet);

  CInstRubyEdit* m_owner;
  std::vector<Entry> m_entries;
  std::vector<CString> m_texts;
};
