/*
 * Fills the snippets menu of a Ruby component from text files and carries out the choice made in
 * it. A folder scan builds two lists: menu entries, folders included, and texts, which hold
 * snippets alone. The menu builder numbers snippets in list order, so a command id less the first
 * id is directly an index into the texts, and the three fixed commands take the indices after
 * them. ShowMenu offers what the last Load found, so Load has to run first.
 */
#include "ruby/component/RubySnippets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "codeedit/editor/CodeEditNotify.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/EngineEditor.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ShellOpen.h"
#include "platform/ui/window/Window.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyFiles.h"
#include "theme/controls/TitleMenu.h"

namespace {

// Load recognizes the default by its title, the file name without extension, so both constants
// must change together.
constexpr const char* kDefaultSnippetFile = "{default}.txt";
constexpr const char* kDefaultSnippetTitle = "{default}";

std::mutex g_snippetMutex;
CString g_defaultCodeCache = "!";        // "!": not read yet
bool g_snippetCopyPending = true;          // the application's snippets are copied once per process
// Windows-1252 bytes, as the dialog request takes them; empty until the first save.
std::string g_lastSnippetFolder;    // where the last snippet was saved

int SnippetLineFeeds(const CString& text) {
  const char* s = text.GetString();
  return static_cast<int>(std::count(s, s + text.GetLength(), '\n'));
}

// Character position of the start of line `line` (0-based) of a text.
CString SnippetMenuText(const std::string& utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

}  // namespace

std::string RubySnippetsFolder() { return rubyfiles::Join(rubyfiles::AppDataFolder(), "Snippets"); }

CString GetDefaultCode() {
  std::lock_guard<std::mutex> lock(g_snippetMutex);
  // A missing file leaves the cache empty, which differs from "!", so the file is not tried again.
  if (g_defaultCodeCache == "!") {
    // The marker must go first because ReadText appends to the text it is given.
    g_defaultCodeCache.Empty();
    const std::string folder = RubySnippetsFolder();
    if (!folder.empty()) rubyfiles::ReadText(folder + "/" + kDefaultSnippetFile, g_defaultCodeCache);
  }
  return g_defaultCodeCache;
}

void CRubySnippets::Load() {
  const std::string folder = RubySnippetsFolder();
  {
    std::lock_guard<std::mutex> lock(g_snippetMutex);
    // Without a folder the flag stays set, so a later Load can still copy.
    if (g_snippetCopyPending && !folder.empty()) {
      rubyfiles::MakeFolder(folder);
      rubyfiles::CopyTreeKeepingFiles(rubyfiles::Join(rubyfiles::ApplicationFolder(), "Snippets"), folder);
      g_snippetCopyPending = false;
    }
  }
  m_entries.clear();
  m_texts.clear();
  if (folder.empty()) return;
  // The root goes in at depth 0 and gets no entry of its own; its snippets have level 1. A
  // sub-folder at depth 1 gets an entry of level 1, followed by its snippets at level 2.
  std::vector<std::pair<std::string, int>> folders{{folder, 0}};
  rubyfiles::ListSubfolders(folder, 0, folders);
  for (const auto& [path, depth] : folders) {
    if (depth > 0) m_entries.push_back({SnippetMenuText(rubyfiles::NameOf(path)), depth, true});
    for (const std::string& file : rubyfiles::ListFiles(path, ".txt")) {
      const std::string title = file.substr(0, file.rfind('.'));
      if (title == kDefaultSnippetTitle) continue;
      CString text;
      // An unreadable file is left out of both lists, which keeps the k-th snippet entry matched
      // to the k-th text.
      if (!rubyfiles::ReadText(path + "/" + file, text)) continue;
      m_entries.push_back({SnippetMenuText(title), depth + 1, false});
      m_texts.push_back(text);
    }
  }
}

void CRubySnippets::BuildMenu(Menu& menu) const {
  std::vector<Menu*> stack{&menu};
  unsigned command = kSnippetFirstCommand;
  for (size_t k = 0; k < m_entries.size(); ++k) {
    const Entry& entry = m_entries[k];
    // Going from level 3 back to level 1 leaves two sub-menus; the size check keeps the top menu
    // on the stack.
    if (k > 0 && entry.level < m_entries[k - 1].level)
      for (int pops = m_entries[k - 1].level - entry.level; pops > 0 && stack.size() > 1; --pops) stack.pop_back();
    const bool opensSubmenu = k + 1 < m_entries.size() && m_entries[k + 1].level > entry.level;
    if (opensSubmenu) {
      stack.push_back(&stack.back()->AppendPopup(entry.name.GetString()));
    } else if (entry.folder) {
      // A folder with no snippet below it takes no id, so ids stay equal to the text indices.
      stack.back()->AppendItem(MF_GRAYED, 0, entry.name.GetString());
    } else {
      stack.back()->AppendItem(MF_STRING, command++, entry.name.GetString());
    }
  }
  // With three snippets these get 64003, 64004 and 64005, which OnCommand sees as n, n + 1 and n +
  // 2.
  menu.AppendSeparator();
  menu.AppendItem(MF_STRING, command++, "Set Default");
  menu.AppendItem(MF_STRING, command++, "Save Snippet...");
  menu.AppendItem(MF_STRING, command, "Open Snippets Folder...");
}

void CRubySnippets::ShowMenu() {
  IEngineEditor* engineEditor = GetEngineEditor(m_owner->GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  if (!window) return;
  CTitleMenu title("Add Code Snippets");
  if (!title.CreateWithTitle()) return;
  Menu& menu = *title.GetMenu();
  BuildMenu(menu);

  // Measured in grid units. For a component at (10, 5) and 20 wide, the point is (27.9, 6.6),
  // which at zoom 8 and a zero origin rounds to pixel (223, 53). A height of 2 or less keeps (-1,
  // -1).
  Gdiplus::PointF grid(-1.0f, -1.0f);
  if (m_owner->GetHeight() > 2.0f)
    grid = Gdiplus::PointF(static_cast<float>(m_owner->GetX()) + m_owner->GetWidth() - 2.1f,
                           static_cast<float>(m_owner->GetY()) + 1.6f);
  CInstCustom* module = m_owner->GetParent();
  const float zoom = module ? module->GetZoom() : 8.0f;
  const Gdiplus::PointF origin = module ? module->GetViewOrigin() : Gdiplus::PointF();
  const CPoint point(static_cast<int>(std::lround(grid.X * zoom - origin.X)),
                     static_cast<int>(std::lround(grid.Y * zoom - origin.Y)));
  UINT chosen = 0;
  if (ISchematicControlParent* parent = window->GetControlParent())
    chosen = parent->TrackPopupMenu(point, menu);
  else
    chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point, nullptr);
  // A result of 0, no choice, becomes -64000, which OnCommand ignores.
  OnCommand(static_cast<int>(chosen) - static_cast<int>(kSnippetFirstCommand));
}

void CRubySnippets::OnCommand(int index) {
  const int n = static_cast<int>(m_texts.size());
  if (index < 0) return;
  if (index < n) {
    Insert(m_texts[static_cast<size_t>(index)]);
  } else if (index == n) {
    if (SetDefault())
      AfxMessageBox("Default code for Ruby Components has been updated", MB_OK);
    else
      AfxMessageBox("There was a problem updating the default code file", MB_OK | MB_ICONWARNING);
  } else if (index == n + 1) {
    Save();
  } else if (index == n + 2) {
    const std::string folder = RubySnippetsFolder();
    if (!folder.empty()) ShellOpen(folder);
  }
}

void CRubySnippets::Insert(const CString& snippet) {
  if (snippet.IsEmpty()) return;
  const CString oldCode = m_owner->GetCodeText();
  CString added = snippet;
  if (!oldCode.IsEmpty()) added = CString("\r\n\r\n") + snippet;
  const int oldLines = SnippetLineFeeds(oldCode);
  const CString newCode = oldCode + added;

  // The old state is taken before SetCodeText replaces the code, and its clone gets the new text,
  // so the notification can carry both.
  std::unique_ptr<CMultiLineStateData> before(dynamic_cast<CMultiLineStateData*>(m_owner->GetStateData()));
  std::unique_ptr<CMultiLineStateData> after(before ? static_cast<CMultiLineStateData*>(before->Clone()) : nullptr);
  if (after) after->text = newCode;
  // The code changes as any edit does: the script runs again with init, the watch table clears.
  m_owner->SetCodeText(newCode);
  m_owner->EditorOwner().ReloadEditors();

  IEngineEditor* engineEditor = GetEngineEditor(m_owner->GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  if (Window* wnd = host ? host->GetWnd() : nullptr; wnd && before && after)
    SendCodeEditNotify(wnd, wnd, static_cast<unsigned>(wnd->GetDlgCtrlID()), m_owner, 0, *before, *after);
  if (window) SetCursor(IDC_IBEAM);
  m_owner->OpenEditor(nullptr);
  if (!oldCode.IsEmpty() && m_owner->EditorOwner().IsInPlaceOpen()) {
    // The caret goes to the snippet's first line.
    CMultiLineEditor& editor = m_owner->EditorOwner().InPlaceEditor();
    const int last = editor.GetLineCount() - 1;
    const int line = oldLines + 2;
    // If the editor holds fewer lines, the caret goes to the end of the last one.
    const CPoint caret = line <= last ? CPoint(0, line) : CPoint(editor.GetLineLength(last), last);
    editor.SetAnchor(caret);
    editor.SetSelection(caret, caret);
    editor.SetCaretTextPos(caret);
    editor.ScrollIntoView(caret.x, caret.y);
  }
}

bool CRubySnippets::SetDefault() {
  const std::string folder = RubySnippetsFolder();
  if (folder.empty()) return false;
  // The result can be ignored: without the folder WriteText fails and returns false.
  rubyfiles::MakeFolder(folder);
  return rubyfiles::WriteText(folder + "/" + kDefaultSnippetFile, m_owner->GetCodeText());
}

bool CRubySnippets::Save() {
  FileDialogRequest request;
  request.kind = FileDialogKind::Save;
  request.title = "Save Code Snippet";
  request.filter = "Snippet Files (*.txt)|*.txt|";
  request.fileName = "New Snippet";
  request.defaultExtension = "txt";
  request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  {
    // Locked for the copy alone, so the mutex is not held while the dialog is open.
    std::lock_guard<std::mutex> lock(g_snippetMutex);
    request.initialFolder = g_lastSnippetFolder;
  }
  if (request.initialFolder.empty()) request.initialFolder = Utf8ToCp1252(RubySnippetsFolder());
  const std::optional<std::string> chosen = ShowFileDialog(request);
  if (!chosen || chosen->empty()) return false;
  // The dialog works in Windows-1252 while rubyfiles takes UTF-8 paths, so the chosen name is
  // converted after the extension is added.
  const std::string path = Cp1252ToUtf8(ApplyDefaultExtension(*chosen, request));
  {
    std::lock_guard<std::mutex> lock(g_snippetMutex);
    g_lastSnippetFolder = Utf8ToCp1252(rubyfiles::FolderOf(path));
  }
  return rubyfiles::WriteText(path, m_owner->GetCodeText());
}

// Made on first use, so both calls below work on the same lists.
CRubySnippets& CInstRubyEdit::Snippets() {
  if (!m_snippets) m_snippets = std::make_unique<CRubySnippets>(this);
  return *m_snippets;
}

void CInstRubyEdit::LoadSnippets() { Snippets().Load(); }
void CInstRubyEdit::ShowSnippetsMenu() { Snippets().ShowMenu(); }
