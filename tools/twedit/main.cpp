// twedit: the code editor's text view on a text file, or a component's in-place editor on it.
//
//   twedit --view FILE [SCRIPT|-] [--var NAME=VALUE]...
//   twedit FILE [SCRIPT|-] [--var NAME=VALUE]...
//   twedit --schematic IN|--empty [SCRIPT|-] [--out OUT] [--no-toolbox] [--var NAME=VALUE]...
//
// With --view, shows FILE (Windows-1252 text) in a text view that fills an 800 x 600 window.
// Without it, FILE's text goes into a component as the schematic shows it (".dsp" DSP code,
// ".asm" assembler code, else a multi-line edit) in an 800 x 640 window: its edit area on the
// top 800 x 600 pixels, where a left click opens its editor, and a strip below, where a click
// ends the edit. The window is an X11 window when a display is there, else a headless one. Without SCRIPT it runs until the window is
// closed. With --schematic, IN (a schematic file as twschem reads it) or a new empty module is
// edited in the schematic window filling an 800 x 600 client area (tools/twedit/SchematicApp.h);
// Ctrl+Z and Ctrl+Y undo and redo, Ctrl+S saves to OUT (or to IN when it is a component record).
// The toolbox (its catalogue filled first) sits left of the schematic window and the navigation and
// zoom panels below it, the window's origin moved right by the toolbox's width; with --no-toolbox
// the schematic window fills the client area alone.
// A script (or standard input for "-") sends input as a user gives it and reads back
// what the view shows, one command a line, printing "COMMAND: RESULT". On a display an input line
// answers once the windows have handled its events (tools/twedit/XScriptInput.h); input that
// reaches none of them fails the line:
//   mouse down|up|move|rdown|rup|mdown|mup|dbl|wheel X Y [N]
//                                                     client pixels; N notches, positive away
//   key down|up KEY                                   X keysym names (a, Return, F3, Control_L)
//   type TEXT                                         printable text
//   snapshot FILE.png                                 the window's pixels
//   idle                                              waits until input is handled and painted
//   view                                              caret, selection, scrolling and metrics
//                                                     (of the open editor, else the face's)
//   state                                             hasError=0|1 error=LINE|- top=T
//   text                                              the component's line count, then its lines
//   pins                                              in=A,B out=C: the declared connectors
// and with --schematic (instead of view, state, text and pins):
//   wait MS                                           the UI loop runs MS ms (headless: its
//                                                     virtual clock)
//   save [FILE]                                       "saved PATH" or "not saved: REASON": to
//                                                     FILE, else where Ctrl+S saves
//   schematic                                         origin=X,Y size=W,H module=PATH|- zoom=G
//                                                     scroll=X,Y selected=PATH,...|- mode=M
//                                                     undo=U redo=R modified=0|1 cursor=ID
//   hint                                              "CAPTION" "TEXT": the last hint the window
//                                                     sent the main window
//   menu                                              the innermost open menu: ID on|off[ checked]
//                                                     "TEXT"; ... ("none": no menu open)
//   menu click ID                                     clicks that item of the innermost menu
//   clipboard                                         bitmap WxH | text N | empty
//   place FILE X Y                                    "placed": a module file dropped at X, Y
//                                                     pixels of the shown module
//   toolbox [search [TEXT]|add|drop TYPE|NAME X Y]    recent ITEM...; N items; ITEM...: items
//                                                     m"NAME" or pTYPE"NAME", each row shown
//                                                     followed by X,Y,W,H (client pixels); drop
//                                                     X, Y in pixels of the shown module
//   popup [snapshot FILE.png]                         the connector-list popup's state, or its
//                                                     pixels
//   export FOLDER [ID=VALUE]...                       "exported PATH; ..." or "not exported:
//                                                     REASON": the plug-in export of the
//                                                     selected module (else the shown one), its
//                                                     dialog answered by control id
// An IN that does not load ends with "twedit: IN does not load: REASON" and status 1.
// An unreadable FILE or SCRIPT, or a failing line, ends with a message and status 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/registry/AppProfile.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "tools/schemfile/SchematicFile.h"
#include "tools/twedit/EditorSession.h"
#include "tools/twedit/SchematicApp.h"
#include "tools/twedit/ViewText.h"
#include "tools/xsession/ScriptText.h"

namespace {

const char kUsage[] =
    "usage: twedit --view FILE [SCRIPT|-] [--var NAME=VALUE]...\n"
    "       twedit FILE [SCRIPT|-] [--var NAME=VALUE]...\n"
    "       twedit --schematic IN|--empty [SCRIPT|-] [--out OUT] [--no-toolbox] [--var NAME=VALUE]...\n";

int Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "twedit: %s\n", message.c_str());
  return 1;
}

int ParseInt(const std::string& text, const char* what) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < -100000 || value > 100000)
    throw ScriptError(std::string("bad ") + what + " " + text);
  return static_cast<int>(value);
}

// The commands both applications take: input as a user gives it, snapshots and idling. False when
// the line is none of them.
template <typename Session>
bool RunInputCommand(Session& session, const std::vector<std::string>& w, std::string* result) {
  const std::string& c = w[0];
  if (c == "mouse") {
    if (w.size() < 4 || w.size() > 5) throw ScriptError("usage: mouse down|up|move|rdown|rup|mdown|mup|dbl|wheel X Y [N]");
    session.Mouse(w[1], ParseInt(w[2], "x"), ParseInt(w[3], "y"), w.size() == 5 ? ParseInt(w[4], "count") : 1);
    *result = "sent";
  } else if (c == "key") {
    if (w.size() != 3 || (w[1] != "down" && w[1] != "up")) throw ScriptError("usage: key down|up KEY");
    session.Key(w[1], w[2]);
    *result = "sent";
  } else if (c == "type") {
    std::string text;
    for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
    session.Type(text);
    *result = "sent";
  } else if (c == "snapshot") {
    if (w.size() != 2) throw ScriptError("usage: snapshot FILE.png");
    *result = session.Snapshot(w[1]);
  } else if (c == "idle") {
    if (w.size() != 1) throw ScriptError("usage: idle");
    session.Idle();
    *result = "done";
  } else {
    return false;
  }
  return true;
}

std::string RunCommand(EditorSession& session, const std::vector<std::string>& w) {
  const std::string& c = w[0];
  std::string result;
  if (RunInputCommand(session, w, &result)) return result;
  if (c == "view") {
    if (w.size() != 1) throw ScriptError("usage: view");
    return session.ViewLine();
  }
  if (c == "state" || c == "text" || c == "pins") {
    if (w.size() != 1) throw ScriptError("usage: " + c);
    try {
      return session.ComponentLine(c);
    } catch (const std::invalid_argument& e) {
      throw ScriptError(e.what());
    }
  }
  throw ScriptError("unknown command " + c);
}

std::string RunSchematicCommand(SchematicApp& app, const std::vector<std::string>& w) {
  const std::string& c = w[0];
  std::string result;
  if (RunInputCommand(app, w, &result)) return result;
  if (c == "wait") {
    if (w.size() != 2) throw ScriptError("usage: wait MS");
    const int ms = ParseInt(w[1], "time");
    if (ms < 0) throw ScriptError("bad time " + w[1]);
    app.Wait(ms);
    return "done";
  }
  if (c == "save") {
    if (w.size() > 2) throw ScriptError("usage: save [FILE]");
    return app.Save(w.size() == 2 ? w[1] : std::string());
  }
  if (c == "schematic") {
    if (w.size() != 1) throw ScriptError("usage: schematic");
    return app.SchematicLine();
  }
  if (c == "hint") {
    if (w.size() != 1) throw ScriptError("usage: hint");
    return app.HintLine();
  }
  if (c == "menu") {
    if (w.size() == 1) return app.MenuLine();
    if (w.size() == 3 && w[1] == "click") {
      const int id = ParseInt(w[2], "id");
      if (id <= 0) throw ScriptError("bad id " + w[2]);
      return app.MenuClick(static_cast<unsigned>(id));
    }
    throw ScriptError("usage: menu [click ID]");
  }
  if (c == "clipboard") {
    if (w.size() != 1) throw ScriptError("usage: clipboard");
    return app.ClipboardLine();
  }
  // The connector-list popup's state.
  if (c == "popup") {
    if (w.size() == 1) return app.PopupLine();
    if (w.size() == 3 && w[1] == "snapshot") return app.PopupSnapshot(w[2]);
    throw ScriptError("usage: popup [snapshot FILE.png]");
  }
  if (c == "toolbox") return app.ToolboxCommand(w);
  if (c == "place") return app.PlaceLine(w);
  if (c == "export") {
    if (w.size() < 2) throw ScriptError("usage: export FOLDER [ID=VALUE]...");
    return app.ExportLine(std::vector<std::string>(w.begin() + 1, w.end()));
  }
  throw ScriptError("unknown command " + c);
}

// Runs the script's lines through run; a failing line ends with its message and status 1.
template <typename Run>
int RunScript(std::istream& script, const ScriptVariables& variables, Run run) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(script, line)) {
    ++lineNumber;
    try {
      const std::vector<std::string> words = SplitScriptLine(SubstituteVariables(line, variables));
      if (words.empty()) continue;
      const std::string result = run(words);
      std::printf("%s: %s\n", words[0].c_str(), result.c_str());
      std::fflush(stdout);
    } catch (const std::exception& e) {
      return Fail("line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, scriptPath, out;
  ScriptVariables variables;
  bool view = false, schematic = false, empty = false, toolbox = true, toolboxGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--view") {
      view = true;
    } else if (a == "--schematic") {
      schematic = true;
    } else if (a == "--empty") {
      empty = true;
    } else if (a == "--toolbox" || a == "--no-toolbox") {
      toolbox = a == "--toolbox";
      toolboxGiven = true;
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--var" && i + 1 < argc) {
      const std::string assignment = argv[++i];
      const size_t eq = assignment.find('=');
      if (eq == std::string::npos || eq == 0) return std::fputs(kUsage, stderr), 2;
      variables[assignment.substr(0, eq)] = assignment.substr(eq + 1);
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (file.empty() && !empty && a != "-") {
      file = a;
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      return std::fputs(kUsage, stderr), 2;
    }
  }
  // --out and --empty belong to --schematic, which takes IN or --empty and is no text view.
  if (schematic ? (view || file.empty() == !empty) : (empty || toolboxGiven || !out.empty() || file.empty()))
    return std::fputs(kUsage, stderr), 2;

  std::string text, error;
  if (!schematic && !ReadViewText(file, &text, &error)) return Fail(error);
  std::ifstream scriptFile;
  std::istream* script = nullptr;
  if (scriptPath == "-") {
    script = &std::cin;
  } else if (!scriptPath.empty()) {
    scriptFile.open(scriptPath);
    if (!scriptFile) return Fail("cannot read " + scriptPath);
    script = &scriptFile;
  }

  // The find dialog's memory is kept in the settings store, as an application keeps its profile.
  AppProfile::UseSettingsStore(true);
  if (schematic) {
    // Without a display the UI loop runs on a virtual clock that the script moves (wait MS).
    const char* display = std::getenv("DISPLAY");
    const bool headless = !display || !*display;
    // Its own thread runs the windows, so that the script's lines go on while a dialog is up.
    if (headless) UiLoop::Instance().StartManualThread(0);
    StartSystem(kSystemTool | (headless ? 0u : static_cast<uint32_t>(kSystemUiThread)));
    auto app = std::make_unique<SchematicApp>(file, out);
    app->ShowToolbox(toolbox);
    try {
      app->Open();
    } catch (const CSchematicFileError& e) {
      return Fail(file + " does not load: " + e.what());
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    if (!script) {
      app->WaitUntilClosed();
      return 0;
    }
    return RunScript(*script, variables, [&](const std::vector<std::string>& words) {
      try {
        return RunSchematicCommand(*app, words);
      } catch (const std::invalid_argument& e) {
        throw ScriptError(e.what());
      }
    });
  }
  StartSystem(kSystemTool | kSystemUiThread);
  auto session = std::make_unique<EditorSession>();
  try {
    if (view)
      session->Open(text, "twedit - " + file);
    else
      session->OpenComponent(file, text, "twedit - " + file);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (!script) {
    session->WaitUntilClosed();
    return 0;
  }
  return RunScript(*script, variables,
                   [&](const std::vector<std::string>& words) { return RunCommand(*session, words); });
}
