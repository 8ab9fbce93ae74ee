#include "tools/twschem/SchematicEdit.h"


#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "editor/undo/ActionRunner.h"
#include "editor/undo/ComponentActions.h"
#include "editor/undo/ComponentRename.h"
#include "editor/undo/ConnectorActions.h"
#include "editor/undo/LinkActions.h"
#include "editor/undo/UndoStack.h"
#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "io/userlib/InstExternalDll.h"
#include "platform/ui/window/UiLoop.h"
#include "tools/schemfile/ScriptedExport.h"
#include "tools/schemfile/SchematicFile.h"
#include "tools/twschem/SchematicEditToolbox.h"

namespace {

constexpr int kExternalDllTypeId = 1070;

// Why a line cannot run.
class CLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A whole number within the limits, or a line error naming what it was meant to be.
int ParseInt(const std::string& text, int low, int high, const char* what) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
    throw CLineError(std::string("bad ") + what + " " + text);
  return static_cast<int>(value);
}

}  // namespace

// One schematic open for editing: the file it came from (a plug-in schematic keeps its engine
// there) or an engine of its own (a bare module record, or a new empty module), the root that
// paths start from, and the editor's view, undo stack and runner on it.
class CSchematicEditSession {
 public:
  // Throws CSchematicFileError when the file does not load or holds no module.
  explicit CSchematicEditSession(const std::string& in)
      : m_file(in.empty() ? CSchematicFile::MakeEmpty() : CSchematicFile::LoadForEditing(in)) {
    m_root = m_file->GetEditedModule();
    if (!m_root) throw CSchematicFileError("the file holds no module");
    m_engine = m_root->GetSynth();
    if (!m_engine) throw CSchematicFileError("the schematic has no engine");
    m_stack = std::make_unique<CUndoStack>(m_engine);
    m_view.SetEngine(m_engine);
    m_view.ShowModule(CInstHandle(m_root));
    m_runner = std::make_unique<CActionRunner>(&m_view, m_stack.get());
    m_toolbox = std::make_unique<CSchematicEditToolbox>(&m_view, m_runner.get());
  }
  ~CSchematicEditSession() {
    // The actions still held own components of the engine: they go first.
    m_stack->Clear();
  }
  CSchematicEditSession(const CSchematicEditSession&) = delete;
  CSchematicEditSession& operator=(const CSchematicEditSession&) = delete;

  // Runs one line; throws CLineError naming why it cannot run.
  void RunLine(const std::string& line, FILE* out);
  // Module-file drops and the toolbox ("place", "toolbox" lines): the toolbox is filled first.
  void FillToolbox() { m_toolbox->Fill(); }
  // Writes the root as resave would (the kind of file read, or a bare module record) through a
  // temporary file renamed over path.
  void Save(const std::string& path) const { m_file->SaveByRename(path); }

 private:
  CInstHandle Resolve(const std::string& path) const;
  CInstHandle ResolveChild(const std::string& path) const;
  CInstHandle ResolveModule(const std::string& path) const;
  // The plug-in export line.
  void RunExportLine(const std::vector<std::string>& words, FILE* out);
  void RequireSelection() const {
    if (m_view.GetSelection().empty()) throw CLineError("nothing is selected");
  }
  // The external library component's rows: addpin and delpin act on an input and its output.
  void EditExternalDllRow(const CInstHandle& h, const std::string& path, const std::string& pinText, bool add);
  void Run(CAction* action) {
    if (!m_runner->Execute(action)) throw CLineError("the editor did not take the edit");
  }

  std::unique_ptr<CSchematicFile> m_file;
  CInstCustom* m_root = nullptr;
  CSynth* m_engine = nullptr;
  CSchematicView m_view{nullptr};
  std::unique_ptr<CUndoStack> m_stack;
  std::unique_ptr<CActionRunner> m_runner;
  std::unique_ptr<CSchematicEditToolbox> m_toolbox;  // module-file drops and the toolbox
};

// --- The external library component's rows ----------------------------------------------------
// A row is an input and its output of one type: addpin PIN adds a row after the row input (or the
// last fixed input) PIN, of PIN's type (Float after the fixed inputs); delpin PIN takes away the
// row whose input or output PIN is. Either is one user step, as the component's row handle makes it.
void CSchematicEditSession::EditExternalDllRow(const CInstHandle& h, const std::string& path,
                                               const std::string& pinText, bool add) {
  namespace XP = ExternalDllPins;
  auto* c = dynamic_cast<CInstExternalDll*>(h.inst);
  if (!c) throw CLineError(path + " is not an external library component");
  const int inputs = h.GetInputCount();
  const int pin = ParseInt(pinText, 0, SHRT_MAX, "pin");
  if (pin >= h.GetConnectorCount()) throw CLineError("pin " + pinText + " of " + path + " does not exist");
  const int input = pin < inputs ? pin : pin - inputs;
  if (input < (add ? XP::In::kFirstRow - 1 : XP::In::kFirstRow))
    throw CLineError("pin " + pinText + " of " + path + " is a fixed connector");
  CAction* second = nullptr;
  if (add) {
    Run(new CActionAddConnector(&m_view, h, input));
    second = new CActionAddConnector(&m_view, h, h.GetInputCount() + input);
  } else {
    Run(new CActionDeleteConnector(&m_view, h, inputs + input));
    second = new CActionDeleteConnector(&m_view, h, input);
  }
  second->SetUserFlag(true);  // the output and the input are one user step
  Run(second);
  if (add && input == XP::In::kFirstRow - 1) {
    c->SetInputDataType(XP::In::kFirstRow, CT_Float);
    c->GetOutputs()[XP::Out::kFirstRow]->SetDataType(CT_Float);
  }
  c->SyncValueArrays();
}

// Child positions from the root joined by "/"; an empty text is the root.
CInstHandle CSchematicEditSession::Resolve(const std::string& path) const {
  CInst* at = m_root;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
      throw CLineError("bad path " + path);
    const int position = std::stoi(part);
    auto* module = at->IsModule() ? static_cast<CInstCustom*>(at) : nullptr;
    if (!module || position >= module->GetChildCount()) throw CLineError("no component at " + path);
    at = module->GetChildAt(position);
    start = end + 1;
  }
  if (!path.empty() && path.back() == '/') throw CLineError("bad path " + path);
  return CInstHandle(at);
}

// Edits act on the components of the shown module, as in the editor.
CInstHandle CSchematicEditSession::ResolveChild(const std::string& path) const {
  const CInstHandle h = Resolve(path);
  if (h.inst == m_root || !(h.GetParent() == m_view.GetShownModule()))
    throw CLineError("no component of the shown module at " + path);
  return h;
}

CInstHandle CSchematicEditSession::ResolveModule(const std::string& path) const {
  const CInstHandle h = Resolve(path);
  if (!h.IsModule()) throw CLineError("no module at " + (path.empty() ? std::string("(root)") : path));
  return h;
}

void CSchematicEditSession::RunLine(const std::string& line, FILE* out) {
  const std::vector<std::string> w = SplitWords(line);
  if (w.empty()) return;
  const std::string& command = w[0];
  const size_t n = w.size() - 1;
  auto expect = [&](bool ok, const char* usage) {
    if (!ok) throw CLineError(std::string("usage: ") + usage);
  };
  const float grid = m_view.GetGridSize();

  if (command == "show") {
    expect(n <= 1, "show [PATH]");
    m_view.ShowModule(ResolveModule(n ? w[1] : std::string()));
  } else if (command == "select") {
    HandleList chosen;
    for (size_t i = 1; i < w.size(); ++i) chosen.push_back(ResolveChild(w[i]));
    m_view.ClearSelection();
    for (const CInstHandle& h : chosen) m_view.SetSelected(h, true);
  } else if (command == "add") {
    expect(n == 3, "add TYPE X Y");
    const int type = ParseInt(w[1], 0, SHRT_MAX, "type");
    const int x = ParseInt(w[2], 0, 1023, "position");
    const int y = ParseInt(w[3], 0, 1023, "position");
    if (m_view.AddNestsTooDeep(static_cast<int16_t>(type))) throw CLineError(kModuleNestingText);
    if (m_view.CanAddPrimitive(static_cast<int16_t>(type)) == 0)
      throw CLineError("type " + w[1] + " may not be added to the shown module");
    const Gdiplus::PointF at(static_cast<float>(x) * grid, static_cast<float>(y) * grid);
    const CInstHandle h = m_view.AddPrimitiveAt(at, static_cast<int16_t>(type), nullptr);
    if (h.IsEmpty()) throw CLineError("no component of type " + w[1]);
    if (!m_runner->DropHandles({h})) throw CLineError("the editor did not take the edit");
  } else if (command == "link") {
    expect(n == 4, "link SRC PIN DST INPUT");
    const CInstHandle src = ResolveChild(w[1]);
    const int pin = ParseInt(w[2], 0, SHRT_MAX, "pin");
    const CInstHandle dst = ResolveChild(w[3]);
    const int input = ParseInt(w[4], 0, SHRT_MAX, "input");
    if (!src.IsOutputPin(pin)) throw CLineError("pin " + w[2] + " of " + w[1] + " is no output");
    if (!dst.IsInputPin(input)) throw CLineError("input " + w[4] + " of " + w[3] + " does not exist");
    if (CSchematicView::LinkExists(src, pin, dst, input)) throw CLineError("that link exists already");
    if (!m_view.CanLinkConnectors(src, pin, dst, input)) throw CLineError("those connectors cannot be linked");
    Run(new CActionCreateNewLink(&m_view, src, pin, dst, input, false, false));
  } else if (command == "unlink") {
    expect(n == 2, "unlink DST INPUT");
    const CInstHandle dst = ResolveChild(w[1]);
    const int input = ParseInt(w[2], 0, SHRT_MAX, "input");
    if (!dst.IsInputPin(input)) throw CLineError("input " + w[2] + " of " + w[1] + " does not exist");
    if (!dst.IsInputLinked(input)) throw CLineError("input " + w[2] + " of " + w[1] + " has no link");
    Run(new CActionDeleteTopLink(&m_view, dst, input));
  } else if (command == "move") {
    expect(n == 2, "move DX DY");
    const int dx = ParseInt(w[1], -1024, 1024, "offset");
    const int dy = ParseInt(w[2], -1024, 1024, "offset");
    RequireSelection();
    Run(new CActionOffsetSelected(&m_view, static_cast<float>(dx), static_cast<float>(dy)));
  } else if (command == "delete") {
    expect(n == 0, "delete");
    RequireSelection();
    Run(new CActionDeleteSelected(&m_view));
  } else if (command == "rename") {
    // The text is the rest of the line after the path.
    expect(n >= 1, "rename PATH TEXT");
    const size_t at = line.find(w[1], line.find(command) + command.size()) + w[1].size();
    std::string text = line.substr(at);
    text.erase(0, text.find_first_not_of(" \t"));
    Run(new CActionRenameComponent(&m_view, ResolveChild(w[1]), CString(text.c_str())));
  } else if (command == "makemodule") {
    expect(n == 0, "makemodule");
    RequireSelection();
    if (CSchematicView::MakeModuleNestsTooDeep(m_view.GetSelection())) throw CLineError(kModuleNestingText);
    Run(new CActionMakeModule(&m_view));
  } else if (command == "addpin" || command == "delpin") {
    const bool add = command == "addpin";
    expect(n == 2, add ? "addpin PATH PIN" : "delpin PATH PIN");
    const CInstHandle h = ResolveChild(w[1]);
    if (h.GetTypeId() == kExternalDllTypeId) return EditExternalDllRow(h, w[1], w[2], add);
    const int pin = ParseInt(w[2], add ? -2 : 0, SHRT_MAX, "pin");
    if (!h.HasVariableConnectors()) throw CLineError(w[1] + " has a fixed set of connectors");
    if (pin >= h.GetConnectorCount()) throw CLineError("pin " + w[2] + " of " + w[1] + " does not exist");
    if (add)
      Run(new CActionAddConnector(&m_view, h, pin));
    else
      Run(new CActionDeleteConnector(&m_view, h, pin));
  } else if (command == "sync") {
    expect(n == 2, "sync SRC DST");
    const CInstHandle src = ResolveModule(w[1]);
    const CInstHandle dst = ResolveModule(w[2]);
    if (src == dst) throw CLineError("a module cannot be synchronised with itself");
    if (!src.CanSyncWith(dst)) throw CLineError(w[1] + " and " + w[2] + " differ: they cannot be synchronised");
    int id = src.GetSyncId();
    if (id <= 0) id = m_engine->NewModuleId();
    Run(new CActionChangeSync(&m_view, {src, dst}, static_cast<int16_t>(id), true));
  } else if (command == "undo" || command == "redo") {
    expect(n == 0, command == "undo" ? "undo" : "redo");
    if (command == "undo")
      m_runner->Undo();
    else
      m_runner->Redo();
  } else if (command == "export") {
    // --- Plug-in export: the selected module (else the shown one) through the editor's road ---
    expect(n >= 1, "export FOLDER [ID=VALUE]...");
    RunExportLine(w, out);
  } else if (command == "modified") {
    expect(n == 0, "modified");
    std::fprintf(out, "modified %d\n", m_stack->IsModified() ? 1 : 0);
  } else if (CSchematicEditToolbox::Handles(w)) {
    const std::string error = m_toolbox->Run(w, line, out);
    if (!error.empty()) throw CLineError(error);
  } else {
    throw CLineError("unknown command " + command);
  }
}

// --- Plug-in export ------------------------------------------------------------------------------
// The selected module (else the shown one) exported with the script's answers, on a UI loop of its
// own while the line runs; prints `exported PATH` per file written.
void CSchematicEditSession::RunExportLine(const std::vector<std::string>& words, FILE* out) {
  const HandleList& selection = m_view.GetSelection();
  CInst* target = selection.size() == 1 && selection.front().IsModule() ? selection.front().inst : m_view.GetShownModule().inst;
  auto* module = dynamic_cast<CInstCustom*>(target);
  if (!module) throw CLineError("no module to export");
  UiLoop& loop = UiLoop::Instance();
  const bool ownLoop = !loop.IsRunning();
  if (ownLoop) loop.StartManual(0);
  const ScriptedExportResult result =
      RunScriptedExport(module, std::vector<std::string>(words.begin() + 1, words.end()));
  if (ownLoop) loop.Stop();
  if (!result.ok) throw CLineError(result.reason);
  for (const std::string& path : result.written) std::fprintf(out, "exported %s\n", path.c_str());
}

namespace {

bool ReadScript(const std::string& script, std::vector<std::string>& lines) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (script != "-") {
    file.open(script, std::ios::binary);
    if (!file) return false;
    in = &file;
  }
  for (std::string line; std::getline(*in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return !in->bad();
}

}  // namespace

int RunSchematicEdit(const std::string& in, const std::string& out, const std::string& script, FILE* outStream,
                     FILE* errStream) {
  std::vector<std::string> lines;
  if (!ReadScript(script, lines)) {
    std::fprintf(errStream, "twschem: cannot read %s\n", script.c_str());
    return 1;
  }
  std::unique_ptr<CSchematicEditSession> session;
  try {
    session = std::make_unique<CSchematicEditSession>(in);
  } catch (const std::exception& e) {
    std::fprintf(errStream, "twschem: %s does not load: %s\n", in.c_str(), e.what());
    return 1;
  }
  for (const std::string& line : lines) {
    if (CSchematicEditToolbox::NeedsToolbox(SplitWords(line))) {
      session->FillToolbox();
      break;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    try {
      session->RunLine(lines[i], outStream);
    } catch (const std::exception& e) {
      // A line error, or an edit that failed on the way: the line is refused and nothing is written.
      std::fprintf(errStream, "twschem: line %zu: %s\n", i + 1, e.what());
      return 1;
    }
  }
  std::fflush(outStream);
  try {
    session->Save(out);
  } catch (const std::exception& e) {
    std::fprintf(errStream, "twschem: cannot write %s: %s\n", out.c_str(), e.what());
    return 1;
  }
  return 0;
}
