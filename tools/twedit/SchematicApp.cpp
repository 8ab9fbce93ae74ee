#include "tools/twedit/SchematicApp.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "editor/toolbox/NavigationPanel.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/toolbox/ZoomPanel.h"
#include "editor/undo/Action.h"
#include "editor/window/ModifiedNotify.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "tools/schemfile/ScriptedExport.h"

#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/menus/WindowMenu.h"
#include "platform/ui/backends/X11Backend.h"
#include "theme/controls/HintNotify.h"
#include "tools/schemfile/SchematicFile.h"
#include "tools/schemfile/ToolboxScript.h"
#include "tools/twedit/RecoveryCopy.h"
#include "tools/twedit/ScriptKeys.h"
#include "tools/twedit/TopLevelTeardown.h"
#include "tools/twedit/XScriptInput.h"
#include "tools/xsession/XSession.h"

namespace {

// User steps in the done list: each step back takes actions from the end until one that is not
// grouped with the action before it (as CUndoStack::Undo does).
int DoneSteps(const std::vector<CAction*>& done) {
  int steps = 0;
  for (size_t i = done.size(); i > 0;) {
    ++steps;
    while (i > 0) {
      const CAction* action = done[--i];
      if (!action || !action->IsGroupedWithPrevious()) break;
    }
  }
  return steps;
}

// User steps in the undone list (the next to redo last): a step goes on while the next action
// belongs to it (as CUndoStack::Redo does).
int UndoneSteps(const std::vector<CAction*>& undone) {
  int steps = 0;
  for (size_t i = undone.size(); i > 0;) {
    ++steps;
    --i;
    while (i > 0 && undone[i - 1] && undone[i - 1]->IsGroupedWithPrevious()) --i;
  }
  return steps;
}

// Child positions from the root joined by "/", the root itself "/"; empty when inst is not in the
// root's tree.
std::string PathOf(CInst* inst, CInst* root) {
  if (!inst) return std::string();
  std::vector<int> positions;
  for (CInst* at = inst; at != root;) {
    CInstCustom* parent = at->GetParent();
    if (!parent) return std::string();
    const std::vector<CInst*>& children = parent->GetContents()->GetChildren();
    int position = -1;
    for (size_t i = 0; i < children.size() && position < 0; ++i)
      if (children[i] == at) position = static_cast<int>(i);
    if (position < 0) return std::string();
    positions.push_back(position);
    at = parent;
  }
  if (positions.empty()) return "/";
  std::string text;
  for (size_t i = positions.size(); i-- > 0;) text += (text.empty() ? "" : "/") + std::to_string(positions[i]);
  return text;
}

// --- The application's menus ------------------------------------------------------------------------

// Commands of the context menus that the application answers.
enum : UINT { kCmdUndo = 32001, kCmdRedo, kCmdDelete, kCmdSetName, kCmdMakeModule, kCmdNoFlagged, kCmdNoRecent };

// The menu templates the schematic window opens: empty space (its first two sub-menus hold the
// toolbox's flagged and recent items), a component, a link (the window's own commands) and the
// front panel. Each shows its first sub-menu.
void RegisterAppMenus() {
  Menu empty;
  Menu& e = empty.AppendPopup("Schematic");
  e.AppendPopup("Flagged Items").AppendItem(MF_GRAYED, kCmdNoFlagged, "(none)");
  e.AppendPopup("Recent Items").AppendItem(MF_GRAYED, kCmdNoRecent, "(none)");
  e.AppendSeparator();
  e.AppendItem(MF_STRING, kCmdUndo, "Undo");
  e.AppendItem(MF_STRING, kCmdRedo, "Redo");
  RegisterMenuResource(CSchematicWnd::kEmptySpaceMenu, empty);
  Menu component;
  Menu& c = component.AppendPopup("Component");
  c.AppendItem(MF_STRING, kCmdDelete, "Delete");
  c.AppendItem(MF_STRING, kCmdSetName, "Set Name");
  c.AppendItem(MF_STRING, kCmdMakeModule, "Make Module");
  c.AppendSeparator();
  c.AppendItem(MF_STRING, kCmdUndo, "Undo");
  c.AppendItem(MF_STRING, kCmdRedo, "Redo");
  RegisterMenuResource(CSchematicWnd::kComponentMenu, component);
  Menu link;
  Menu& l = link.AppendPopup("Link");
  l.AppendItem(MF_STRING, 17013, "Insert Bend Point");
  l.AppendItem(MF_STRING, 17016, "Remove Bend Point");
  l.AppendItem(MF_STRING, 17017, "Remove All Bend Points");
  l.AppendItem(MF_STRING, 17014, "Curved Segments");
  l.AppendSeparator();
  l.AppendItem(MF_STRING, 17015, "Delete Link");
  RegisterMenuResource(CSchematicWnd::kLinkMenu, link);
  Menu panel;
  Menu& p = panel.AppendPopup("Front Panel");
  p.AppendItem(MF_STRING, kCmdUndo, "Undo");
  p.AppendItem(MF_STRING, kCmdRedo, "Redo");
  RegisterMenuResource(CSchematicWnd::kPanelMenu, panel);
}

// "ID on|off[ checked] \"TEXT\"" for each item of a menu level, joined by "; ".
std::string DescribeMenu(const Menu& menu) {
  std::string text;
  for (const Menu::Item& item : menu.Items()) {
    if (item.flags & MF_SEPARATOR) continue;
    if (!text.empty()) text += "; ";
    text += std::to_string(item.id) + ((item.flags & (MF_GRAYED | MF_DISABLED)) ? " off" : " on");
    if (item.flags & MF_CHECKED) text += " checked";
    text += " \"" + item.text + "\"";
  }
  return text;
}

}  // namespace

struct SchematicApp::State : IWindowHandler {
  std::string in, out;
  std::unique_ptr<CSchematicFile> file;
  std::unique_ptr<CSchematicWnd> wnd;
  Window* top = nullptr;
  bool display = false;
  XSession x;
  unsigned long xid = 0;
  UINT buttons = 0;  // mouse buttons held (headless), as the flags of mouse messages
  std::unique_ptr<CWinApp> app;  // the application object, when the process has none
  std::mutex mutex;
  std::condition_variable closedChanged;
  bool closed = false;
  // The main window's notices: the last hint and modified state (UI thread).
  std::string hintCaption, hintText;
  int modifiedNotices = 0, lastModified = 0;
  // The undo stack's top when the schematic was last saved (or opened): it differs from the file
  // while the top differs. A schematic opened from a recovery copy differs from the start.
  const CAction* savedTop = nullptr;
  size_t savedDone = 0;
  bool unsavedFromStart = false;
  bool asking = false;  // the close question is up
  std::unique_ptr<RecoveryCopy> recovery;

  bool Modified() const {
    if (!wnd) return false;
    const std::vector<CAction*>& done = wnd->GetUndoStack().GetDone();
    return unsavedFromStart || done.size() != savedDone || (done.empty() ? nullptr : done.back()) != savedTop;
  }
  void MarkSaved() {
    const std::vector<CAction*>& done = wnd->GetUndoStack().GetDone();
    savedDone = done.size();
    savedTop = done.empty() ? nullptr : done.back();
    unsavedFromStart = false;
  }
  // The file opened, shown in the title; a new module saved through the save dialog, that file.
  std::string savedAs;
  std::string FileName() const { return !in.empty() ? in : !savedAs.empty() ? savedAs : std::string("new module"); }
  // The title marks a schematic that differs from its file.
  void UpdateTitle() {
    if (Window::IsWindow(top)) top->SetTitle("twedit - " + FileName() + (Modified() ? " (changed)" : ""));
  }

  // --- The toolbox and the side panels (off with --no-toolbox) -------------------------------------
  bool withToolbox = true;
  std::unique_ptr<CToolbox> toolbox;
  std::unique_ptr<CNavigationPanel> navigation;
  std::unique_ptr<CZoomPanel> zoom;
  int TopWidth() const { return kWidth + (withToolbox ? kToolboxWidth : 0); }
  int TopHeight() const { return kHeight + (withToolbox ? kNavigationHeight + kZoomHeight : 0); }
  // The schematic window's place: the whole client area, or right of the toolbox above the panels.
  CRect SchematicRect(const CRect& client) const {
    if (!withToolbox) return client;
    return CRect(kToolboxWidth, 0, client.right, std::max(0, client.bottom - kNavigationHeight - kZoomHeight));
  }
  void LayoutSides(const CRect& client) {
    const CRect schematic = SchematicRect(client);
    if (toolbox && toolbox->GetWindow()) toolbox->GetWindow()->Move(CRect(0, 0, kToolboxWidth, client.bottom));
    if (navigation && navigation->GetWindow())
      navigation->GetWindow()->Move(CRect(schematic.left, schematic.bottom, schematic.right, schematic.bottom + kNavigationHeight));
    if (zoom && zoom->GetWindow())
      zoom->GetWindow()->Move(CRect(schematic.left, schematic.bottom + kNavigationHeight, schematic.right, client.bottom));
  }
  // On the UI thread, after the schematic window is made.
  void OpenSides() {
    const CRect client = top->GetClientRect();
    toolbox = std::make_unique<CToolbox>();
    navigation = std::make_unique<CNavigationPanel>();
    zoom = std::make_unique<CZoomPanel>();
    toolbox->Create(top, CRect(0, 0, kToolboxWidth, client.bottom));
    const CRect schematic = SchematicRect(client);
    navigation->Create(top, CRect(schematic.left, schematic.bottom, schematic.right, schematic.bottom + kNavigationHeight));
    zoom->Create(top, CRect(schematic.left, schematic.bottom + kNavigationHeight, schematic.right, client.bottom));
    toolbox->SetSchematicWnd(wnd.get());
    toolbox->FillCatalogue(false);
    toolbox->RebuildList(true);
    wnd->GetView().SetNavigationPanel(navigation.get());
    wnd->GetView().SetZoomPanel(zoom.get());
  }
  void CloseSides() {
    navigation.reset();
    zoom.reset();
    toolbox.reset();
  }

  // Runs work on the UI thread and waits for it; headless, what it posted runs too.
  void Ui(const std::function<void()>& work) {
    UiLoop::Instance().RunSync([&work] {
      work();
      if (UiLoop::Instance().IsManual()) UiLoop::Instance().RunPending();
    });
  }
  // Headless input: run on the UI thread without waiting for it, since it may open a dialog whose
  // loop then runs the script's later lines (Ui's work and more input) while the dialog is up.
  void Input(std::function<void()> work) { UiLoop::Instance().Post(std::move(work)); }

  // Where Ctrl+S saves: the output file, else the file read when it is a component record.
  std::string SaveTarget(std::string* reason) const {
    if (!out.empty()) return out;
    if (in.empty()) {
      *reason = "a new module has no file: give --out";
    } else if (file->GetKind() != SchematicFileKind::BareRecord) {
      *reason = in + " is no component record: give --out";
    } else {
      return in;
    }
    return std::string();
  }

  // On the UI thread.
  std::string SaveNow(const std::string& path) {
    std::string target = path, reason;
    if (target.empty()) target = SaveTarget(&reason);
    if (target.empty()) return "not saved: " + reason;
    try {
      file->SaveByRename(target);
    } catch (const std::exception& e) {
      return "not saved: cannot write " + target + ": " + e.what();
    }
    // The work is in its file: the recovery copy has nothing more to keep.
    if (recovery) recovery->DiscardRecoveryCopy();
    if (wnd) MarkSaved();
    UpdateTitle();
    return "saved " + target;
  }

  // Ctrl+S and the close question's Yes: where Ctrl+S saves, else a file the save dialog asks for
  // (a dialog that cannot open says why itself). A failed save is told in a message box. True when
  // the schematic was saved.
  bool SaveAsking() {
    std::string reason;
    if (SaveTarget(&reason).empty()) {
      FileDialogRequest request;
      request.kind = FileDialogKind::Save;
      request.title = "Save the schematic";
      request.filter = "Component records (*.rec)|*.rec|All files|*|";
      request.fileName = "module.rec";
      request.defaultExtension = "rec";
      request.flags = OFN_OVERWRITEPROMPT;
      const std::optional<std::string> chosen = ShowFileDialog(request);
      if (!chosen) return false;
      out = Cp1252ToUtf8(*chosen);
      savedAs = out;
      if (recovery) {
        recovery->DiscardRecoveryCopy();
        recovery->Rebind(out);
      }
    }
    const std::string answer = SaveNow(std::string());
    std::fprintf(stderr, "twedit: %s\n", answer.c_str());
    std::fflush(stderr);
    if (answer.rfind("saved ", 0) == 0) return true;
    ShowMessageBox(CString(Utf8ToCp1252(answer).c_str()), "twedit", MB_OK | MB_ICONERROR);
    return false;
  }

  // The close box, Alt+F4 and the window manager's close: a changed schematic asks first; Cancel,
  // or a save that did not happen, keeps the window.
  void Close(Window& window) {
    if (asking) return;
    if (Modified()) {
      asking = true;
      const std::string question = "The schematic " + FileName() + " has changes that are not saved.\n\nSave them before closing?";
      const int answer = ShowMessageBox(CString(Utf8ToCp1252(question).c_str()), "twedit", MB_YESNOCANCEL | MB_ICONQUESTION);
      asking = false;
      if (answer == IDCANCEL || (answer == IDYES && !SaveAsking())) return;
    }
    if (recovery) recovery->DiscardRecoveryCopy();
    if (Window::IsWindow(&window)) window.Destroy();
  }

  // The application's keys, before the schematic window sees them: Ctrl with the key and no other
  // modifier (Ctrl+Shift+S is the schematic window's).
  bool PreTranslateMessage(Window& window, const Message& message) override {
    WindowSystem& system = WindowSystem::Instance();
    // Alt+F4 closes the window where no window manager takes it first.
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4 && system.IsKeyDown(VK_MENU) &&
        !system.IsKeyDown(VK_CONTROL)) {
      if (Window* t = window.GetTopLevel(); t == top) UiLoop::Instance().Post([t] {
          if (Window::IsWindow(t)) t->SendMessage(WM_CLOSE);
        });
      return true;
    }
    if (message.message != WM_KEYDOWN || !system.IsKeyDown(VK_CONTROL) || system.IsKeyDown(VK_MENU) ||
        system.IsKeyDown(VK_SHIFT) || !wnd)
      return false;
    switch (message.wParam) {
      case 'Z':
        wnd->Undo();
        UpdateTitle();
        return true;
      case 'Y':
        wnd->Redo();
        UpdateTitle();
        return true;
      case 'S':
        SaveAsking();
        return true;
      default:
        return false;
    }
  }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override {
    switch (message.message) {
      case WM_SIZE:
        if (wnd && wnd->GetWindow()) wnd->GetWindow()->Move(SchematicRect(window.GetClientRect()));
        LayoutSides(window.GetClientRect());
        return false;
      case WM_NOTIFY:
        if (message.wParam == kHintNotifyCode) {
          const auto* hint = reinterpret_cast<const CHintNotify*>(message.lParam);
          hintCaption = hint->title.str();
          hintText = hint->text.str();
        } else if (message.wParam == kModifiedNotifyCode) {
          ++modifiedNotices;
          lastModified = reinterpret_cast<const SModifiedNotify*>(message.lParam)->modified;
          UpdateTitle();
        } else {
          return false;
        }
        *result = 0;
        return true;
      case WM_COMMAND:
        // The context menus' commands.
        if (!wnd) return false;
        switch (LOWORD(message.wParam)) {
          case kCmdUndo: wnd->Undo(); UpdateTitle(); return true;
          case kCmdRedo: wnd->Redo(); UpdateTitle(); return true;
          case kCmdDelete: wnd->DeleteSelection(); return true;
          case kCmdMakeModule: wnd->MakeModule(); return true;
          case kCmdSetName: wnd->RenameSelected(); return true;
          default: return false;
        }
      case WM_FILEDRAG:
        // Files dragged over the application's window are the schematic window's.
        if (wnd && wnd->GetWindow() && message.lParam) {
          const auto& info = *reinterpret_cast<const FileDragInfo*>(message.lParam);
          Window* child = wnd->GetWindow();
          FileDragInfo moved = info;
          moved.client = child->ScreenToClient(window.ClientToScreen(info.client));
          SendFileDrag(child, static_cast<FileDragStep>(message.wParam), moved);
        }
        *result = 0;
        return true;
      case WM_CLOSE:
        Close(window);
        *result = 0;
        return true;
      case WM_DESTROY: {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        closedChanged.notify_all();
        return false;
      }
      default:
        return false;
    }
  }
};

SchematicApp::SchematicApp(const std::string& in, const std::string& out) : m_state(std::make_unique<State>()) {
  m_state->in = in;
  m_state->out = out;
}

SchematicApp::~SchematicApp() {
  State* s = m_state.get();
  // The script may end while the UI thread is still at work on the window: a dialog, a message box
  // or a menu is up, or a handler lets the loop run waiting work inside it (the toolbox's layout
  // passes). The window goes only from the loop's top level; open dialogs are closed meanwhile.
  TeardownAtTopLevel([s](const std::function<void()>& work) { s->Ui(work); },
                     [s] {
                       // The editing ends as the script says: no work is left to recover.
                       if (s->wnd) s->wnd->SetAutoSaveHandler(nullptr);
                       if (s->recovery) s->recovery->DiscardRecoveryCopy();
                       // The window goes before the engine it shows, and the file's engine last.
                       s->CloseSides();
                       s->wnd.reset();
                       if (AfxGetApp() && AfxGetApp()->m_pMainWnd == s->top) AfxGetApp()->m_pMainWnd = nullptr;
                       if (Window::IsWindow(s->top)) s->top->Destroy();
                       s->top = nullptr;
                       s->file.reset();
                       WindowSystem::Instance().PaintAll();
                     },
                     [s] {
                       for (Window* w : WindowSystem::Instance().TopLevelWindows())
                         if (w != s->top && Window::IsWindow(w)) w->Destroy();
                     });
}

void SchematicApp::Open() {
  State* s = m_state.get();
  std::string loadError, windowError;
  s->Ui([&] {
    SetRunMode(ERunMode::Editor);
    s->display = GetX11Backend() != nullptr;
    // Work on this file that was never saved is offered back; without a display nobody can be
    // asked, and the copy stays.
    s->recovery = std::make_unique<RecoveryCopy>(s->out.empty() ? s->in : s->out,
                                                 [s](const std::string& path) { s->file->SaveByRename(path); });
    std::string from = s->in;
    if (s->recovery->Exists()) {
      if (!s->display) {
        // The copy is left as it is: this run writes none over it.
        std::fprintf(stderr, "twedit: unsaved work on %s is kept in %s; no recovery copies are written meanwhile\n",
                     s->FileName().c_str(), s->recovery->Path().c_str());
        s->recovery.reset();
      } else {
        const std::string question = "Changes to " + s->FileName() + " that were never saved are kept in a recovery copy (" +
                                     s->recovery->Path() + ").\n\nOpen the recovery copy? No throws it away.";
        if (ShowMessageBox(CString(Utf8ToCp1252(question).c_str()), "twedit", MB_YESNO | MB_ICONQUESTION) == IDYES) {
          from = s->recovery->Path();
          s->unsavedFromStart = true;
        } else {
          s->recovery->DiscardRecoveryCopy();
        }
      }
    }
    try {
      s->file = from.empty() ? CSchematicFile::MakeEmpty() : CSchematicFile::LoadForEditing(from);
    } catch (const std::exception& e) {
      loadError = e.what();
      return;
    }
    CInstCustom* root = s->file->GetEditedModule();
    CSynth* engine = s->file->GetEngine();
    if (!root || !engine) {
      loadError = "the file holds no module";
      return;
    }
    RegisterAppMenus();
    engine->SetCurrentModule(root);
    WindowCreateParams params;
    params.title = "twedit - " + s->FileName();
    params.rect = CRect(0, 0, s->TopWidth(), s->TopHeight());
    s->top = Window::Create(params, s);
    if (!AfxGetApp()) s->app = std::make_unique<CWinApp>("twedit");
    if (s->top && AfxGetApp()) AfxGetApp()->m_pMainWnd = s->top;
    s->wnd = std::make_unique<CSchematicWnd>();
    if (!s->top || !s->wnd->Create(s->top, s->SchematicRect(s->top->GetClientRect()))) {
      windowError = "cannot make the schematic window";
      return;
    }
    s->wnd->AttachEngine(engine);
    s->wnd->SetAutoSaveHandler(s->recovery.get());
    s->wnd->GetView().SetTopModule(CInstHandle(root));
    s->wnd->GetView().ShowModule(CInstHandle(root));
    if (s->withToolbox) s->OpenSides();
    s->UpdateTitle();
    WindowSystem::Instance().SetFocus(s->wnd->GetWindow());
    s->wnd->RedrawAll();
    WindowSystem::Instance().PaintAll();
  });
  if (!loadError.empty()) throw CSchematicFileError(loadError);
  if (!windowError.empty()) throw std::runtime_error(windowError);
  if (s->display) {
    s->x.Open();
    UiLoop::Instance().RunSync([s] {
      s->xid = GetX11Backend()->NativeWindow(s->top);
      GetX11Backend()->Sync();
    });
    XScriptInput::WaitPlaced(s->x, s->xid);
  }
  Idle();
}

bool SchematicApp::UsesDisplay() const { return m_state->display; }

void SchematicApp::Mouse(const std::string& action, int x, int y, int count) {
  State* s = m_state.get();
  if (!XSession::IsMouseAction(action))
    throw std::invalid_argument("usage: mouse down|up|move|rdown|rup|mdown|mup|dbl|wheel X Y [N]");
  if (s->display) {
    XScriptInput::Mouse(s->x, s->xid, action, x, y, count);
    return;
  }
  using B = HeadlessInput::Button;
  const CPoint p(x, y);
  Window* top = s->top;
  s->Input([=] {
    if (!Window::IsWindow(top)) return;
    const WindowSystem& system = WindowSystem::Instance();
    const UINT keys = (system.IsKeyDown(VK_CONTROL) ? MK_CONTROL : 0u) | (system.IsKeyDown(VK_SHIFT) ? MK_SHIFT : 0u);
    // As the X pointer does, the pointer moves to the point before a button changes there.
    if (action != "wheel") HeadlessInput::MouseMove(top, p, s->buttons | keys);
    auto press = [&](B button, UINT flag) {
      HeadlessInput::MouseDown(top, p, button, s->buttons | keys);
      s->buttons |= flag;
    };
    auto release = [&](B button, UINT flag) {
      s->buttons &= ~flag;
      HeadlessInput::MouseUp(top, p, button, s->buttons | keys);
    };
    if (action == "down") press(B::Left, MK_LBUTTON);
    else if (action == "up") release(B::Left, MK_LBUTTON);
    else if (action == "rdown") press(B::Right, MK_RBUTTON);
    else if (action == "rup") release(B::Right, MK_RBUTTON);
    else if (action == "mdown") press(B::Middle, MK_MBUTTON);
    else if (action == "mup") release(B::Middle, MK_MBUTTON);
    else if (action == "dbl") HeadlessInput::DoubleClick(top, p, B::Left, s->buttons | keys);
    else if (action == "wheel") {
      // One message a notch, as a wheel sends them.
      const int delta = count < 0 ? -static_cast<int>(WHEEL_DELTA) : static_cast<int>(WHEEL_DELTA);
      for (int i = 0; i < std::abs(count); ++i) HeadlessInput::Wheel(top, p, delta, s->buttons | keys);
    }
  });
}

void SchematicApp::Key(const std::string& action, const std::string& keyName) {
  State* s = m_state.get();
  if (s->display) {
    XScriptInput::Key(s->x, action, keyName);
    return;
  }
  const UINT key = VirtualKeyOfName(keyName);
  s->Input([action, key] {
    if (action == "down") HeadlessInput::PressKey(key);
    else HeadlessInput::KeyUp(key);
  });
}

void SchematicApp::Type(const std::string& text) {
  State* s = m_state.get();
  RequirePrintableText(text);
  if (s->display) {
    XScriptInput::Type(s->x, text);
    return;
  }
  s->Input([text] { HeadlessInput::TypeText(text.c_str()); });
}

void SchematicApp::Idle() {
  State* s = m_state.get();
  if (!s->display) {
    s->Ui([] { WindowSystem::Instance().PaintAll(); });
    return;
  }
  s->x.Sync();
  // X input is handled in posted work; two rounds, since work done in the first may post more.
  for (int round = 0; round < 2; ++round) {
    UiLoop::Instance().Post([] {
      if (X11WindowBackend* x11 = GetX11Backend()) {
        x11->Sync();
        x11->ProcessEvents();
      }
    });
    UiLoop::Instance().RunSync([] {
      WindowSystem::Instance().PaintAll();
      if (X11WindowBackend* x11 = GetX11Backend()) x11->Sync();
    });
  }
}

void SchematicApp::Wait(int ms) {
  if (UiLoop::Instance().IsManual()) {
    UiLoop::Instance().RunSync([ms] { UiLoop::Instance().AdvanceBy(static_cast<uint64_t>(ms)); });
  } else {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  Idle();
}

namespace {

// The shown top-level windows stacked above top (menus, dialogs, the connector popup, the drag
// picture) drawn over its picture as a screen shows them: a shaped one only inside its shape.
void ComposeStackedWindows(Window* top, Gdiplus::Bitmap* shot) {
  const std::vector<Window*> stack = WindowSystem::Instance().TopLevelWindows();
  bool above = false;
  Gdiplus::Graphics g(shot);
  g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  for (Window* w : stack) {
    if (w == top) {
      above = true;
      continue;
    }
    if (!above || !Window::IsWindow(w) || !w->IsShown()) continue;
    std::unique_ptr<Gdiplus::Bitmap> picture = w->Snapshot();
    if (!picture) continue;
    const CPoint at = w->GetRect().TopLeft() - top->GetRect().TopLeft();
    std::vector<CRect> parts = w->GetShape();
    if (parts.empty()) parts.push_back(CRect(0, 0, w->GetRect().Width(), w->GetRect().Height()));
    for (const CRect& r : parts)
      g.DrawImage(picture.get(),
                  Gdiplus::RectF(static_cast<Gdiplus::REAL>(at.x + r.left), static_cast<Gdiplus::REAL>(at.y + r.top),
                                 static_cast<Gdiplus::REAL>(r.Width()), static_cast<Gdiplus::REAL>(r.Height())),
                  static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                  static_cast<Gdiplus::REAL>(r.Width()), static_cast<Gdiplus::REAL>(r.Height()), Gdiplus::UnitPixel);
  }
}

}  // namespace

std::string SchematicApp::Snapshot(const std::string& path) {
  State* s = m_state.get();
  Idle();
  if (s->display) return s->x.Snapshot(s->xid, path);
  bool saved = false;
  CRect rect;
  s->Ui([&] {
    if (!Window::IsWindow(s->top)) return;
    std::unique_ptr<Gdiplus::Bitmap> shot = s->top->Snapshot();
    if (!shot) return;
    ComposeStackedWindows(s->top, shot.get());
    saved = shot->SavePng(path) == Gdiplus::Ok;
    rect = s->top->GetClientRect();
  });
  if (!saved) throw std::runtime_error("cannot write " + path);
  return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
}

std::string SchematicApp::Save(const std::string& path) {
  State* s = m_state.get();
  Idle();
  std::string answer;
  s->Ui([&] { answer = s->SaveNow(path); });
  return answer;
}

std::string SchematicApp::SchematicLine() {
  State* s = m_state.get();
  Idle();
  std::string line = "no window";
  s->Ui([&] {
    Window* w = s->wnd ? s->wnd->GetWindow() : nullptr;
    if (!w) return;
    CSchematicView& view = s->wnd->GetView();
    CInst* root = s->file->GetEditedModule();
    const CRect r = w->GetRect();
    const CRect client = w->GetClientRect();
    std::string module = PathOf(view.GetShownModule().inst, root);
    std::string selected;
    for (const CInstHandle& h : view.GetSelection()) {
      const std::string p = PathOf(h.inst, root);
      if (!p.empty()) selected += (selected.empty() ? "" : ",") + p;
    }
    Gdiplus::PointF scroll;
    view.GetScroll(scroll);
    const CUndoStack& stack = s->wnd->GetUndoStack();
    line = FormatCLocale("origin=%d,%d size=%d,%d module=%s zoom=%g scroll=%g,%g selected=%s mode=%d undo=%d "
                         "redo=%d modified=%d cursor=%u",
                         r.left, r.top, client.Width(), client.Height(), module.empty() ? "-" : module.c_str(),
                         static_cast<double>(view.GetGridSize()), static_cast<double>(scroll.X),
                         static_cast<double>(scroll.Y), selected.empty() ? "-" : selected.c_str(),
                         s->wnd->GetDragMode(), DoneSteps(stack.GetDone()), UndoneSteps(stack.GetUndone()),
                         stack.IsModified() ? 1 : 0, static_cast<unsigned>(s->wnd->GetFeedbackCursor()));
  });
  return line;
}

std::string SchematicApp::HintLine() {
  State* s = m_state.get();
  Idle();
  std::string line;
  s->Ui([&] {
    auto quoted = [](const std::string& text) {
      std::string q = "\"";
      for (char c : text) q += c == '\n' ? std::string("\\n") : std::string(1, c);
      return q + "\"";
    };
    line = quoted(s->hintCaption) + " " + quoted(s->hintText);
  });
  return line;
}

std::string SchematicApp::MenuLine() {
  Idle();
  std::string line = "none";
  UiLoop::Instance().RunSync([&] {
    const std::vector<Window*> levels = WindowMenuBackend::OpenLevels();
    if (levels.empty()) return;
    if (const Menu* menu = WindowMenuBackend::OpenMenu(levels.size() - 1)) line = DescribeMenu(*menu);
  });
  return line;
}

std::string SchematicApp::MenuClick(unsigned id) {
  State* s = m_state.get();
  Idle();
  CRect item;
  unsigned long xid = 0;
  UiLoop::Instance().RunSync([&] {
    const std::vector<Window*> levels = WindowMenuBackend::OpenLevels();
    if (levels.empty()) return;
    const size_t level = levels.size() - 1;
    const Menu* menu = WindowMenuBackend::OpenMenu(level);
    for (size_t i = 0; menu && i < menu->GetItemCount(); ++i) {
      const Menu::Item& it = menu->Items()[i];
      if ((it.flags & (MF_SEPARATOR | MF_POPUP)) || it.id != id) continue;
      if (WindowMenuBackend::ItemRect(level, i, &item) && s->display) xid = GetX11Backend()->NativeWindow(levels[level]);
      break;
    }
  });
  if (item.IsRectEmpty()) throw std::invalid_argument("no item " + std::to_string(id) + " in the open menu");
  if (!xid) throw std::invalid_argument("menus open only on a display");
  const CPoint at = item.CenterPoint();
  for (const char* action : {"move", "down", "up"}) XScriptInput::Mouse(s->x, xid, action, at.x, at.y, 0);
  Idle();
  return "clicked " + std::to_string(id);
}

std::string SchematicApp::ClipboardLine() {
  Idle();
  std::string line = "empty";
  UiLoop::Instance().RunSync([&] {
    int w = 0, h = 0;
    std::vector<uint8_t> text;
    if (Clipboard::GetBitmapSize(&w, &h)) {
      line = "bitmap " + std::to_string(w) + "x" + std::to_string(h);
    } else if (Clipboard::GetData(CF_TEXT, &text)) {
      size_t n = 0;
      while (n < text.size() && text[n] != 0) ++n;
      line = "text " + std::to_string(n);
    }
  });
  return line;
}

void SchematicApp::WaitUntilClosed() {
  State* s = m_state.get();
  if (UiLoop::Instance().IsManual()) {
    // Headless: the loop runs on the real clock's pace until the window goes.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->closed) return;
      }
      UiLoop::Instance().RunSync([] { UiLoop::Instance().AdvanceBy(10); });
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::unique_lock<std::mutex> lock(s->mutex);
  s->closedChanged.wait(lock, [s] { return s->closed; });
}

// --- The toolbox and the side panels ---------------------------------------------------------------

void SchematicApp::ShowToolbox(bool on) { m_state->withToolbox = on; }

std::string SchematicApp::PlaceLine(const std::vector<std::string>& w) {
  Gdiplus::PointF at;
  if (w.size() != 4) throw std::invalid_argument("usage: place FILE X Y");
  if (!ToolboxScript::ParsePixel(w[2], at.X) || !ToolboxScript::ParsePixel(w[3], at.Y))
    throw std::invalid_argument("bad position " + w[2] + " " + w[3]);
  State* s = m_state.get();
  Idle();
  bool placed = false;
  // A module file dropped at the point: placed, entered as one drop step and selected.
  s->Ui([&] {
    const CInstHandle h = s->wnd->AddModuleFileAt(at, CString(w[1].c_str()), nullptr);
    if (h.IsEmpty()) return;
    s->wnd->DropHandles({h});
    placed = true;
  });
  if (!placed) throw std::invalid_argument("no module placed from " + w[1]);
  return "placed";
}

std::string SchematicApp::ToolboxCommand(const std::vector<std::string>& w) {
  State* s = m_state.get();
  Idle();
  std::string line, error;
  s->Ui([&] {
    CToolbox* toolbox = s->toolbox.get();
    if (!toolbox) {
      error = "no toolbox: twedit runs with --no-toolbox";
      return;
    }
    if (w.size() >= 2 && w[1] == "search") {
      std::string text;
      for (size_t k = 2; k < w.size(); ++k) text += (k > 2 ? " " : "") + w[k];
      toolbox->SetSearchText(CString(text.c_str()));
      toolbox->RebuildList(true);
    } else if (w.size() >= 2 && w[1] == "add") {
      // "Add to Toolbox" on the window's selection, as its menu gives it.
      if (w.size() != 2) {
        error = "usage: toolbox add";
        return;
      }
      if (s->wnd->GetView().GetSelection().empty()) {
        error = "nothing is selected";
        return;
      }
      const size_t before = toolbox->GetCatalogue().size();
      s->wnd->AddSelectionToToolbox();
      if (toolbox->GetCatalogue().size() == before) {
        error = "no module is selected";
        return;
      }
    } else if (w.size() >= 2 && w[1] == "drop") {
      CGOToolboxItem* item = nullptr;
      Gdiplus::PointF at;
      error = ToolboxScript::ParseDrop(*toolbox, w, item, at);
      if (!error.empty()) return;
      if (!s->wnd->DropToolboxItems({item}, at)) {
        error = "the drop was refused";
        return;
      }
    } else if (w.size() != 1) {
      error = "usage: toolbox [search [TEXT]|add|drop TYPE|NAME X Y]";
      return;
    }
    // The list's rows in the top-level window's client pixels, for the rows the list shows.
    CToolboxList* list = toolbox->GetList();
    Window* listWindow = list->GetWindow();
    const bool shown = listWindow && listWindow->IsVisible();
    const CPoint origin = shown ? s->top->ScreenToClient(listWindow->ClientToScreen(CPoint(0, 0))) : CPoint();
    const CRect client = shown ? listWindow->GetClientRect() : CRect();
    line = ToolboxScript::ListText(*toolbox, [&](const CGOToolboxItem* item) {
      if (!shown) return std::string();
      const Gdiplus::RectF r = item->GetRect();
      const int top = static_cast<int>(r.Y + std::trunc(list->GetScrollOffset()));
      const CRect row(static_cast<int>(r.X), top, static_cast<int>(r.X + r.Width), top + static_cast<int>(r.Height));
      CRect visible;
      if (!visible.IntersectRect(row, client)) return std::string();
      return FormatCLocale(" %d,%d,%d,%d", origin.x + row.left, origin.y + row.top, row.Width(), row.Height());
    });
  });
  if (!error.empty()) throw std::invalid_argument(error);
  return line;
}

// --- Plug-in export ------------------------------------------------------------------------------

std::string SchematicApp::ExportLine(const std::vector<std::string>& args) {
  Idle();
  State* s = m_state.get();
  std::string line;
  s->Ui([&] {
    CSchematicView& view = s->wnd->GetView();
    const HandleList& selection = view.GetSelection();
    CInst* target = selection.size() == 1 && selection.front().IsModule() ? selection.front().inst : view.GetShownModule().inst;
    auto* module = dynamic_cast<CInstCustom*>(target);
    if (!module) {
      line = "not exported: no module";
      return;
    }
    const ScriptedExportResult result = RunScriptedExport(module, args, s->wnd->GetWindow());
    if (!result.ok) {
      line = "not exported: " + result.reason;
      return;
    }
    for (const std::string& path : result.written) line += (line.empty() ? "exported " : "; exported ") + path;
  });
  return line;
}
