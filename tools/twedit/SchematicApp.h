#pragma once
// twedit --schematic: the schematic editing application. A schematic file, read as twschem reads
// it, or a new empty module, sits in its engine (the schematic path being the file) and is shown
// by the schematic window, which fills the 800 x 600 client area of a top-level window of its own
// (an X11 window when a display is there, else a headless one on the UI loop's virtual clock).
// Ctrl+Z and Ctrl+Y step the window's undo stack one user step back or forth; Ctrl+S writes the
// root module as twschem resave writes it, to the output file, or back to the file read when that
// is a component record, else to a file the save dialog asks for. The title marks a schematic that
// differs from its file, and closing it then asks first; recovery copies (RecoveryCopy) are written
// while "Enable Auto Recovery" is on and offered when the same file is opened again. The script's ways in are twedit's (input as a user gives it, snapshots,
// waiting until input is handled) and waiting on the UI loop's clock, saving and the window's state.
// The top-level window is the application's main window: it records the hints and modified
// notices the schematic window sends it, supplies the context menus' templates and answers their
// commands (Undo, Redo, Delete, Set Name, Make Module).
#include <memory>
#include <string>
#include <vector>

class SchematicApp {
 public:
  static constexpr int kWidth = 800, kHeight = 600;

  // in: the file to edit, empty for a new module; out: where saves go, empty for none.
  SchematicApp(const std::string& in, const std::string& out);
  ~SchematicApp();
  SchematicApp(const SchematicApp&) = delete;
  SchematicApp& operator=(const SchematicApp&) = delete;

  // Reads the file (throws CSchematicFileError naming the reason) and opens the window (throws
  // std::runtime_error). The UI loop runs on a thread of its own: without a display on a virtual
  // clock (UiLoop::StartManualThread), and the script's input is posted to it without waiting, so
  // that a dialog the input opens takes the later lines (keys to the focus, clicks where they land).
  void Open();
  bool UsesDisplay() const;

  // Input at client pixels of the top-level window: down|up|move|rdown|rup|mdown|mup|dbl|wheel,
  // count notches for the wheel (positive turns away from the user).
  void Mouse(const std::string& action, int x, int y, int count);
  // A key by its X keysym name: down|up.
  void Key(const std::string& action, const std::string& keyName);
  void Type(const std::string& text);
  // Waits until all input sent so far is handled and painted.
  void Idle();
  // Lets the UI loop run for ms milliseconds (headless: on its virtual clock), then idles.
  void Wait(int ms);
  // Writes the window's pixels as a PNG; returns "WIDTHxHEIGHT".
  std::string Snapshot(const std::string& path);
  // Saves to file, or (empty) where Ctrl+S saves; returns "saved PATH" or "not saved: REASON".
  std::string Save(const std::string& file);
  // "origin=X,Y size=W,H module=PATH|- zoom=G scroll=X,Y selected=PATH,...|- mode=M undo=U redo=R
  // modified=0|1"
  std::string SchematicLine();
  // The last hint the window sent the application's main window: "\"CAPTION\" \"TEXT\"" (line
  // breaks shown as \n).
  std::string HintLine();
  // The innermost open menu's items, "ID on|off[ checked] \"TEXT\"; ..." ("none": no menu open;
  // menus open only on a display).
  std::string MenuLine();
  // Clicks the item of the innermost open menu with this command id (through the display's input).
  std::string MenuClick(unsigned id);
  // "bitmap WxH", "text N" (bytes) or "empty".
  std::string ClipboardLine();
  // Runs until the window is closed.
  void WaitUntilClosed();

  // The connector-list popup (SchematicAppPopup.cpp): "X,Y,W,H type=T edit=0|1 buttons=B,...
  // separators=Y,...|-" in the top-level window's client pixels, B a type id or add, delete,
  // rename, up, down; "none" while it is closed.
  std::string PopupLine();
  // Writes the popup's pixels as a PNG (on a display, as the X server shows them); "WIDTHxHEIGHT".
  std::string PopupSnapshot(const std::string& path);
  // --- The toolbox and the side panels ---------------------------------------------------------
  // Unless switched off before Open: the toolbox, its catalogue filled before Open returns, sits
  // left of the schematic window (which moves right by its width), the navigation and zoom panels
  // below the schematic window; the top-level window grows by them (1020 x 710: within a 1024 x
  // 768 screen). Switched off, the schematic window fills the 800 x 600 client area alone.
  static constexpr int kToolboxWidth = 220, kNavigationHeight = 70, kZoomHeight = 40;
  void ShowToolbox(bool on);
  // "toolbox", "toolbox search [TEXT]", "toolbox add" ("Add to Toolbox" on the selection),
  // "toolbox drop TYPE|NAME X Y" (X, Y in pixels of the shown module): the list as "recent ITEM...; N items; ITEM..." with each row shown in the list
  // followed by " X,Y,W,H" in client pixels.
  std::string ToolboxCommand(const std::vector<std::string>& words);
  // "place FILE X Y": a module file dropped at X, Y pixels of the shown module, as one undoable
  // step, selected; "placed".
  std::string PlaceLine(const std::vector<std::string>& words);
  // --- Plug-in export: `export FOLDER [ID=VALUE]...` on the selected module (else the shown one),
  // its dialogs answered by the line; "exported PATH; ..." or "not exported: REASON".
  std::string ExportLine(const std::vector<std::string>& args);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
