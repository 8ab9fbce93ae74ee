/*
 * Gives scripts their global functions for alerts, the cursor, message boxes, sounds, goal data
 * and the schematic's location, and puts a shape check in front of Marshal loading. The last
 * function here sets it all up: the load path first, then the functions, the Marshal check, the
 * Kernel script and the GUI work. Functions that need the schematic go from self to its component
 * and on to the engine, and cope with either being absent. Cursor changes and message boxes are
 * queued, so the script goes on without waiting for them.
 */
#include "ruby/script/RubyKernel.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineEditor.h"
#include "engine/core/ProtocolTypes.h"
#include "engine/synth/GuiEvents.h"
#include "engine/runtime/SchematicFileInfo.h"
#include "platform/sound/PlaySound.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyEditClass.h"
#include "ruby/host/RubyFiles.h"
#include "ruby/component/RubyGuiRequests.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyMarshalShape.h"
#include "ruby/host/RubyValues.h"

namespace {

// playSound flags: file name, no default sound, and asynchronous / synchronous / looping.
constexpr unsigned kKernelPlayAsync = SND_FILENAME | SND_NODEFAULT | SND_ASYNC;
constexpr unsigned kKernelPlaySync = SND_FILENAME | SND_NODEFAULT | SND_SYNC;
// Win32 defines looping only together with asynchronous play, hence both flags. The sound repeats
// until another call replaces or stops it.
constexpr unsigned kKernelPlayLoop = SND_FILENAME | SND_NODEFAULT | SND_LOOP | SND_ASYNC;

// The short Kernel script: a fixed text, no outside data in it.
constexpr const char* kKernelScript = R"RUBY(
def invertedColours
  false
end

module Kernel
  alias_method :exec, :system
  class << self
    alias_method :exec, :system
  end
end
)RUBY";

// Why a text's Marshal data is refused (a String), or nil. Apart so that nothing of it is on the
// stack when the caller raises or calls into the loader: a raise jumps past the frames it leaves,
// and an address-sanitized frame left that way keeps its guard marks.
__attribute__((noinline)) VALUE MarshalRefusal(VALUE text) {
  const std::string why = CheckMarshalShape(reinterpret_cast<const uint8_t*>(RSTRING_PTR(text)),
                                            static_cast<size_t>(RSTRING_LEN(text)));
  if (why.empty()) return Qnil;
  const std::string message = "marshal data refused: " + why;
  // The Ruby string takes its own copy of the bytes, so it outlives both C++ strings here.
  return rb_str_new(message.data(), static_cast<long>(message.size()));
}

// Marshal.load and Marshal.restore of a String first check the data's shape: the loader recurses
// per nested value on the machine stack and sizes containers by the counts stored in the data.
VALUE CheckedMarshalLoad(int argc, VALUE* argv, VALUE) {
  if (argc >= 1 && RB_TYPE_P(argv[0], T_STRING)) {
    const VALUE refusal = MarshalRefusal(argv[0]);
    if (!NIL_P(refusal)) rb_exc_raise(rb_exc_new_str(rb_eArgError, refusal));
  }
  // Super is the interpreter's own method of the same name. The keyword flag is passed on so that
  // a call such as load(data, freeze: true) still arrives there with keywords and not with a plain
  // Hash.
  return rb_call_super_kw(argc, argv, rb_keyword_given_p());
}

void DefineCheckedMarshalLoad() {
  VALUE marshal = rb_const_get(rb_cObject, rb_intern("Marshal"));
  VALUE checks = rb_define_module("MarshalShapeCheck");
  rb_define_method(checks, "load", RUBY_METHOD_FUNC(CheckedMarshalLoad), -1);
  rb_define_method(checks, "restore", RUBY_METHOD_FUNC(CheckedMarshalLoad), -1);
  // Prepending puts the checks ahead of Marshal's own singleton methods, so the originals stay
  // reachable through super. Defining load directly on the singleton class would replace the
  // original instead.
  rb_prepend_module(rb_singleton_class(marshal), checks);
}

CString LoadPathSlashes(CString text) {
  text.Replace('\\', '/');
  return text;
}

void PushLoadPathEntry(VALUE loadPath, const CString& folder, const char* below) {
  // Without this an empty folder would enter "/RubyInc" or "/RubyBin32" at the root of the file
  // system into the load path.
  if (folder.IsEmpty()) return;
  rb_ary_push(loadPath, RubyStringFromCString(folder + below));
}

// The component a Kernel function serves: self must be its RubyEdit object (TypeError otherwise).
CInstRubyEdit* KernelComponent(VALUE self) { return RubyEditComponent(self); }

// Takes a pointer because the conversion may replace the value with the result of its to_str; the
// length is therefore read from *value afterwards. A value that is no string raises TypeError
// before the copy is made. The copy keeps embedded zero bytes, but callers that go on through
// c_str() cut the text at the first one.
std::string KernelStringArgument(VALUE* value) {
  const char* bytes = rb_string_value_ptr(value);
  return std::string(bytes, static_cast<size_t>(RSTRING_LEN(*value)));
}

bool OptionsHave(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

VALUE KernelAlert(VALUE, VALUE text) {
  const std::string message = KernelStringArgument(&text);
  // Off the UI thread the service posts the box there and returns at once: a modal box on the
  // Ruby thread would deadlock with a UI thread waiting for the script.
  AfxMessageBox(CString(message.c_str()), MB_OK);
  return Qnil;
}

// Only Ruby's false is passed on as false; nil counts as true here, unlike in a Ruby condition.
// The event carries the engine's present time, or 0 without an engine.
VALUE KernelShowCursor(VALUE self, VALUE flag) {
  CInstRubyEdit* inst = KernelComponent(self);
  IEngineServices* engine = inst ? inst->GetEngine() : nullptr;
  const double now = engine ? engine->GetEventTime() : 0.0;
  CRubyInterpreter::GetInstance()->QueueGuiEvent(new CTimedEventShowCursor(now, flag != Qfalse));
  return Qnil;
}

// Takes (text) or (id, text[, caption[, options]]): with one argument the first is the text, with
// more it is the number that goes with the request. Returns nil when there is no argument, editor
// or schematic window, and true once the box is queued, which says nothing about the user's
// answer.
VALUE KernelMessageBox(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = KernelComponent(self);
  IEngineEditor* editor = inst ? GetEngineEditor(inst->GetEngine()) : nullptr;
  if (!editor || argc == 0 || !editor->GetSchematicWindow()) return Qnil;
  CString caption = "Alert";
  int32_t id = 0;
  std::string text;
  if (argc == 1) {
    text = KernelStringArgument(&argv[0]);
  } else {
    id = NumberToInt(argv[0]);
    text = KernelStringArgument(&argv[1]);
  }
  if (argc >= 3) caption = CString(KernelStringArgument(&argv[2]).c_str());
  const int style = argc >= 4 ? MessageBoxStyleFromOptions(ValueToCString(argv[3])) : 0;
  QueueRubyMessageBox(inst, id, CString(text.c_str()), caption, style);
  return Qtrue;
}

// A call without arguments, with an empty name or with a name that is no String stops the current
// sound. Returns true in every case, so a script cannot tell whether a file was found.
VALUE KernelPlaySound(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = KernelComponent(self);
  if (argc == 0) {
    PlaySoundA(nullptr, 0);
    return Qtrue;
  }
  const std::string name = ClassNameIs(argv[0], "String") ? Cp1252ToUtf8(KernelStringArgument(&argv[0])) : std::string();
  unsigned flags = kKernelPlayAsync;
  if (argc >= 2) {
    std::string mode = ClassNameIs(argv[1], "String") ? KernelStringArgument(&argv[1]) : std::string();
    // The mode is compared in upper case, so "loop" and "Loop" both match; any other word leaves
    // the asynchronous default.
    for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (mode == "SYNC") flags = kKernelPlaySync;
    else if (mode == "LOOP") flags = kKernelPlayLoop;
  }
  if (name.empty()) {
    PlaySoundA(nullptr, 0);
    return Qtrue;
  }
  // The name is tried as given first, and only then below the schematic's folder.
  if (rubyfiles::IsFile(name)) {
    PlaySoundA(name.c_str(), flags);
    return Qtrue;
  }
  IEngineServices* engine = inst ? inst->GetEngine() : nullptr;
  const std::string folder =
      engine ? rubyfiles::FolderOf(Cp1252ToUtf8(engine->GetSchematicPath().GetString())) : std::string();
  // A relative name of an unsaved schematic plays nothing.
  if (!folder.empty()) PlaySoundA((folder + "/" + name).c_str(), flags);
  return Qtrue;
}

VALUE GoalKey(const std::string& utf8Name) { return RubyStringFromCString(CString(Utf8ToCp1252(utf8Name).c_str())); }

// The goal entries of one module file: name -> value for flag 1, else -1.
VALUE GoalHashOf(const std::string& path) {
  // Reading is wrapped because a C++ exception must not travel out through the interpreter's C
  // frames.
  std::vector<CString> goals;
  try {
    goals = ReadSchematicFileInfo(CString(path.c_str()));
  } catch (...) {
    goals.clear();  // a file that cannot be read contributes no goals
  }
  const VALUE hash = rb_hash_new();
  for (const CString& goal : goals) {
    const std::string text = goal.GetString();
    const size_t comma = text.find(',');
    if (text.empty() || comma == std::string::npos) continue;
    // For "Gain,1,25" the comma is at 4, the flag at 5 and the number starts at 7, giving 25.
    // "Gain,0,25" and "Gain,1" both give -1, and "Gain,1," gives 0. A repeated name keeps its last
    // value.
    const bool flagged = comma + 1 < text.size() && text[comma + 1] == '1';
    const long value = flagged && comma + 3 <= text.size() ? std::atol(text.c_str() + comma + 3) : -1;
    rb_hash_aset(hash, RubyStringFromCString(CString(text.substr(0, comma).c_str())), LONG2NUM(value));
  }
  return hash;
}

VALUE KernelExtractGoalData(VALUE self, VALUE folderArg) {
  const VALUE result = rb_hash_new();
  if (!ClassNameIs(folderArg, "String")) return result;
  // Called only for its check of self; the result is not needed.
  KernelComponent(self);
  const std::string folder = Cp1252ToUtf8(KernelStringArgument(&folderArg));
  // The list begins with the folder itself at depth 0, so the result has a single key, that
  // folder's name, with everything else below it.
  std::vector<std::pair<std::string, int>> folders{{folder, 0}};
  rubyfiles::ListSubfolders(folder, 0, folders);

  // The collector does not scan the vector's heap memory. Each hash is therefore stored in its
  // parent before it is pushed, which keeps it reachable from result.
  std::vector<VALUE> stack{result};
  int depth = 0;
  for (size_t i = 0; i < folders.size(); ++i) {
    const auto& [path, d] = folders[i];
    // The stack holds the result and the open folders above the current one. With depths 0, 1, 2,
    // 1 for root, A, A/x and B, root and A are pushed; B then pops one entry, A, and lands in
    // root.
    if (d < depth)
      for (int pops = depth - d; pops > 0 && stack.size() > 1; --pops) stack.pop_back();
    depth = d;
    const VALUE parent = stack.back();
    const VALUE name = GoalKey(rubyfiles::NameOf(path));
    // Relies on a folder's sub-folders following it directly in the list: a deeper next entry
    // means this one has children.
    const bool hasSubfolders = i + 1 < folders.size() && folders[i + 1].second > d;
    const VALUE hash = rb_hash_new();
    rb_hash_aset(parent, name, hash);
    if (hasSubfolders) {
      // Module files of a folder with sub-folders are not read.
      stack.push_back(hash);
      continue;
    }
    for (const std::string& file : rubyfiles::ListFiles(path, ".twk")) {
      const size_t dot = file.rfind('.');
      rb_hash_aset(hash, GoalKey(file.substr(0, dot)), GoalHashOf(path + "/" + file));
    }
  }
  return result;
}

VALUE KernelSchematicLocation(VALUE self) {
  CInstRubyEdit* inst = KernelComponent(self);
  CString folder;
  CString filename;
  // Without an engine both texts stay empty, but the hash still has both keys.
  if (IEngineServices* engine = inst ? inst->GetEngine() : nullptr) {
    const std::string path = engine->GetSchematicPath().GetString();
    folder = rubyfiles::FolderOf(path).c_str();
    filename = rubyfiles::NameOf(path).c_str();
  }
  const VALUE hash = rb_hash_new();
  rb_hash_aset(hash, ID2SYM(rb_intern("folder")), RubyStringFromCString(folder));
  rb_hash_aset(hash, ID2SYM(rb_intern("filename")), RubyStringFromCString(filename));
  return hash;
}

}  // namespace

// The globals are set even for empty folders. The entries are appended to the interpreter's own
// array, so folders already in it are searched first.
void SetStartupLoadPath(const CString& installFolder, const CString& exeFolder) {
  const CString install = LoadPathSlashes(installFolder);
  const CString exe = LoadPathSlashes(exeFolder);
  rb_gv_set("$INSTALL_PATH", RubyStringFromCString(install));
  rb_gv_set("$EXE_PATH", RubyStringFromCString(exe));
  const VALUE loadPath = rb_gv_get("$LOAD_PATH");
  if (!RB_TYPE_P(loadPath, T_ARRAY)) return;
  PushLoadPathEntry(loadPath, install, "/RubyInc");
  PushLoadPathEntry(loadPath, install, "/RubyBin32");
  PushLoadPathEntry(loadPath, exe, "/RubyBin32");
}

// Words are found anywhere in the text, in any case, order or separation; the first match in each
// group wins and unknown words are ignored. "YesNo, question, defbutton2" gives 4 + 0x20 + 0x100 =
// 0x124.
int MessageBoxStyleFromOptions(const CString& options) {
  std::string text = options.GetString();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.empty()) return 0;
  // "yesnocancel" has to be tested before "yesno", which it contains.
  int buttons = MB_OK;
  if (OptionsHave(text, "okcancel")) buttons = MB_OKCANCEL;
  else if (OptionsHave(text, "retrycancel")) buttons = MB_RETRYCANCEL;
  else if (OptionsHave(text, "yesnocancel")) buttons = MB_YESNOCANCEL;
  else if (OptionsHave(text, "yesno")) buttons = MB_YESNO;
  else if (OptionsHave(text, "abortretryignore")) buttons = MB_ABORTRETRYIGNORE;
  int icon = 0;
  if (OptionsHave(text, "exclaimation") || OptionsHave(text, "warning")) icon = MB_ICONWARNING;
  else if (OptionsHave(text, "information")) icon = MB_ICONINFORMATION;
  else if (OptionsHave(text, "question")) icon = MB_ICONQUESTION;
  else if (OptionsHave(text, "stop") || OptionsHave(text, "error") || OptionsHave(text, "hand")) icon = MB_ICONERROR;
  int defaultButton = 0;
  if (OptionsHave(text, "defbutton1")) defaultButton = 0;
  else if (OptionsHave(text, "defbutton2")) defaultButton = MB_DEFBUTTON2;
  else if (OptionsHave(text, "defbutton3")) defaultButton = MB_DEFBUTTON3;
  else if (OptionsHave(text, "defbutton4")) defaultButton = 0x300;
  // Each group has its own bits in the style, so adding equals combining them.
  return buttons + icon + defaultButton;
}

void DefineStartupScriptAndKernel() {
  SetStartupLoadPath(CString(rubyfiles::ApplicationFolder().c_str()), CString(rubyfiles::PluginFolder().c_str()));

  // Global functions become private methods of Kernel, so self is the calling object. The last
  // number is the argument count, with -1 for a variable one.
  rb_define_global_function("alert", RUBY_METHOD_FUNC(KernelAlert), 1);
  rb_define_global_function("showCursor", RUBY_METHOD_FUNC(KernelShowCursor), 1);
  rb_define_global_function("messageBox", RUBY_METHOD_FUNC(KernelMessageBox), -1);
  rb_define_global_function("playSound", RUBY_METHOD_FUNC(KernelPlaySound), -1);
  rb_define_global_function("extractGoalData", RUBY_METHOD_FUNC(KernelExtractGoalData), 1);
  rb_define_global_function("schematicLocation", RUBY_METHOD_FUNC(KernelSchematicLocation), 0);
  DefineCheckedMarshalLoad();
  int state = 0;
  // Ruby's exec would replace the host's whole process; after this script the name runs system,
  // which starts a child process.
  EvalCode(kKernelScript, &state);
  if (state) rb_set_errinfo(Qnil);
  InstallRubyGuiWork();
}
