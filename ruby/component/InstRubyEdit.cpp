/*
 * Runs a Ruby script as a schematic component, passing connector values in and script results out.
 * An arriving input is read into a record on the delivering thread, wrapped in a work item and
 * sent through RunOnRubyThread; on the Ruby thread the whole text or a single method then runs.
 * Afterwards the outputs are copied into a snapshot under m_mutex, from which the value getters
 * answer without entering the interpreter. The Ruby values live in m_slots, which can outlive the
 * component. Shutdown leaves the deletion until the collector has freed the script object, if
 * there is one.
 */
#include "ruby/component/InstRubyEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/midi/MidiMessage.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/GuiEvents.h"
#include "engine/core/EngineServices.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "ruby/classes/RubyColor.h"
#include "ruby/component/RubyComponentItems.h"
#include "ruby/component/RubyGuiRequests.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyMarshalShape.h"
#include "ruby/host/RubySettings.h"
#include "ruby/component/RubySnippets.h"
#include "ruby/host/RubyStackPoison.h"
#include "ruby/host/RubyValues.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"

namespace {

// Indexed by ERubyEventMethod, so the order must follow the enum; the assertion below catches a
// wrong count but not two swapped names. ScanScriptMethods walks the same table to set the
// m_methods flags.
constexpr const char* kMethodNames[] = {
    "init", "ready", "event", "draw", "viewSize", "isInMousePoint", "mouseCursor", "mouseTooltip", "mouseMove",
    "mouseMoveCaptured", "mouseLDown", "mouseLUp", "mouseLDouble", "mouseRDown", "mouseRUp", "mouseRDouble",
    "mouseLUpCaptured", "mouseWheel", "mouseWheelCaptured", "mouseEnter", "mouseLeave", "mouseDrop",
    "mouseDragLeave", "mouseDragOver", "editChanged", "editFinished", "messageBoxFinished", "dropListFinished",
    "dropListCanceled"};
static_assert(sizeof(kMethodNames) / sizeof(kMethodNames[0]) == static_cast<size_t>(ERubyEventMethod::Count));

// The line the component's code starts on in the evaluated text: the encoding line, the line that
// opens the block, and one for counting from 0.
constexpr int kCodeLineOffset = 3;

// The slots the interpreter globals are bound to when no component's are (after a cleanup).
SRubyEditSlots g_idleSlots;
// Null until the first DefineGlobals. Cleanup compares it with its own slots, so a component that
// goes away doesn't unbind globals that by then belong to another one.
SRubyEditSlots* g_boundSlots = nullptr;

// Components whose script object was collected, deleted outside the collector and the item. The
// interpreter thread can still be collecting while the process exits, so the list is never
// destroyed.
struct SDeferredDeletions {
  // Guards both vectors, because whether an entry of list may be deleted depends on what posting
  // holds at the same moment.
  std::mutex lock;
  std::vector<CInstRubyEdit*> list;
  // Components whose shutdown is still posting their clean-up: the poster uses the component
  // until the post returns, so they stay listed until then.
  std::vector<CInstRubyEdit*> posting;
};
SDeferredDeletions& Deferred() {
  static SDeferredDeletions* deferred = new SDeferredDeletions;
  return *deferred;
}

void DrainDeferredDeletions() {
  std::vector<CInstRubyEdit*> ready;
  {
    std::lock_guard<std::mutex> l(Deferred().lock);
    std::vector<CInstRubyEdit*>& list = Deferred().list;
    const std::vector<CInstRubyEdit*>& posting = Deferred().posting;
    // Entries still being posted move to the front and stay listed; the rest are taken out. With
    // list {A, B, C} and posting {B}, B stays while A and C are deleted.
    auto kept = std::stable_partition(list.begin(), list.end(), [&](CInstRubyEdit* inst) {
      return std::find(posting.begin(), posting.end(), inst) != posting.end();
    });
    ready.assign(kept, list.end());
    list.erase(kept, list.end());
  }
  // Deleted after the lock is released: the mutex isn't recursive, and a destructor that led back
  // here while it was held would deadlock.
  for (CInstRubyEdit* inst : ready) delete inst;
}

// The arguments of one call packed behind a pointer, since rb_protect hands its function a single
// VALUE. It lives on ProtectedFuncall's stack and need only last for that call.
struct SFuncall {
  VALUE recv;
  ID mid;
  int argc;
  const VALUE* argv;
};

VALUE FuncallThunk(VALUE p) {
  const auto* call = reinterpret_cast<const SFuncall*>(p);
  return rb_funcallv(call->recv, call->mid, call->argc, call->argv);
}

// A protected call that leaves the exception in $! for BuildErrorText.
VALUE ProtectedFuncall(VALUE recv, ID mid, int argc, const VALUE* argv, bool* raised) {
  SFuncall call{recv, mid, argc, argv};
  int state = 0;
  // A Ruby raise is a long jump that would skip the C++ destructors of the callers; rb_protect
  // stops it here and reports it through state.
  VALUE result = rb_protect(FuncallThunk, reinterpret_cast<VALUE>(&call), &state);
  if (state) {
    ClearAbandonedStackPoison();
    EndStackOverflowMark();
  }
  *raised = state != 0;
  if (state && NIL_P(rb_errinfo())) {
    // A throw or break that left no exception: nothing to report.
    *raised = false;
    return Qnil;
  }
  return state ? Qnil : result;
}

VALUE NilMethod(int, VALUE*, VALUE) { return Qnil; }

// Names that can't become a variable of their own: an empty one would give a bare "@", and the
// others would overwrite the @in, @ins and @outs that UpdateInstanceVariables sets.
bool IsReservedName(const CString& name) {
  return name.IsEmpty() || name == "in" || name == "ins" || name == "outs";
}

// Gives nil for a non-array or an index out of range. A negative index is refused here because
// rb_ary_entry would count it from the end.
VALUE ElementOf(VALUE array, long i) {
  return RB_TYPE_P(array, T_ARRAY) && i >= 0 && i < RARRAY_LEN(array) ? rb_ary_entry(array, i) : Qnil;
}

double EventTime(CInst* inst) {
  IEngineServices* engine = inst->GetEngine();
  return engine ? engine->GetEventTime() : 0.0;
}

// Reads input i into a record, by its data type (on the delivering thread).
SRubyValueRecord ReadInputValue(CConnectorIn* in, TriggerId id) {
  // Types without a case, such as CT_View and CT_Mouse, hand back the record as constructed.
  // CT_Trigger carries only its type, having no value to read.
  SRubyValueRecord record;
  switch (in->GetDataType()) {
    case CT_String: return SRubyValueRecord::String(in->GetString(id));
    case CT_Float: return SRubyValueRecord::Float(in->GetFloat(id));
    case CT_Int: return SRubyValueRecord::Int(in->GetInt(id));
    case CT_Boolean: return SRubyValueRecord::Boolean(in->GetBoolean(id));
    case CT_Trigger: record.type = CT_Trigger; return record;
    case CT_Area: return SRubyValueRecord::Pointer(CT_Area, in->R2L_GetArea(id));
    case CT_Colour: return SRubyValueRecord::Pointer(CT_Colour, in->GetColor(id));
    case CT_Pen: return SRubyValueRecord::Pointer(CT_Pen, in->R2L_GetPen(id, 1.0f));
    case CT_Bitmap: return SRubyValueRecord::Pointer(CT_Bitmap, in->GetBitmap(id));
    case CT_Font: return SRubyValueRecord::Pointer(CT_Font, in->R2L_GetFont(id, 1.0f));
    case CT_StringFormat: return SRubyValueRecord::Pointer(CT_StringFormat, in->R2L_GetStringFormat(id));
    case CT_FloatArray: return SRubyValueRecord::Pointer(CT_FloatArray, in->GetFloatArray(id));
    case CT_IntArray: return SRubyValueRecord::Pointer(CT_IntArray, in->GetIntArray(id));
    case CT_StringArray: return SRubyValueRecord::Pointer(CT_StringArray, in->GetStringArray(id));
    default: return record;
  }
}

CString FormatCode(const char* format, int a, int b) {
  CString code;
  // The values go in as a, b, b, a so that one helper serves both forms: a swap format uses all
  // four, giving "@ins[2],@ins[1] = @ins[1],@ins[2]" for 2 and 1, while the insert and delete
  // formats have a single %d and leave the rest unread.
  code.Format(format, a, b, b, a);
  return code;
}

}  // namespace

const char* RubyEventMethodName(ERubyEventMethod method) {
  const int i = static_cast<int>(method);
  return i >= 0 && i < static_cast<int>(ERubyEventMethod::Count) ? kMethodNames[i] : "";
}

// --- Construction -------------------------------------------------------------------------------

CInstRubyEdit::CInstRubyEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_slots(new SRubyEditSlots) {
  // The way back to the component for code that holds only the slots. The destructor sets it to
  // null when the slots have to outlive the component.
  m_slots->inst = this;
  if (synth) {
    SetSize(Gdiplus::SizeF(44.0f, 27.0f));
  } else {
    m_width = 20.0f;
    m_height = 18.0f;
  }
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  // A component that finds the interpreter stopped starts it; it has to be running before the post
  // at the end of this constructor.
  if (!host->IsStarted()) host->Start();
  AddToModuleNotifyList();
  QueueForRelink();
  // Set before the run below, so a new component in the editor starts with the default code
  // already executed.
  if (IsEditorRunMode()) m_state.text = GetDefaultCode();
  PostRunRuby(true);
}

CInstRubyEdit::~CInstRubyEdit() {
  // The slots stay while the collector may still reach them (roots, or a live script object).
  if (m_slots->registered || m_slots->objects > 0)
    m_slots->inst = nullptr;
  else
    delete m_slots;
}

CString CInstRubyEdit::GetTypeName() { return "Ruby"; }

CString CInstRubyEdit::GetTypeHelp() {
  return "Allows you to run Ruby code within a schematic. You can process input data and send out results.";
}

ConnectorTypeList CInstRubyEdit::GetAllowedInputTypes(int) {
  return {CT_Float, CT_Int, CT_String, CT_FloatArray, CT_IntArray, CT_StringArray, CT_Trigger, CT_Boolean, CT_Value,
          CT_View, CT_Area, CT_Mouse, CT_Colour, CT_Pen, CT_Font, CT_StringFormat, CT_Bitmap, CT_Midi};
}

ConnectorTypeList CInstRubyEdit::GetAllowedOutputTypes(int i) { return GetAllowedInputTypes(i); }

// The parent's label decides it. System components run their text without the time limit, and
// RunRuby doesn't reset their methods before a run.
bool CInstRubyEdit::IsSystemComponent() {
  CInstCustom* parent = GetParent();
  return GetSynth() && parent && parent->GetLabel() == kSystemModuleLabel;
}

CString CInstRubyEdit::GetConnectorName(bool input, int index) {
  if (input) {
    CConnectorIn* in = GetInput(index);
    return in ? in->GetName() : CString();
  }
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(index));
  return out ? out->GetName() : CString();
}

// --- Connector editing ----------------------------------------------------------------------------

void CInstRubyEdit::ConnectorCode(const char* format, int a, int b) {
  // @ins and @outs are made together; before that there is nothing to mirror.
  if (!m_insOutsMade) return;
  // The globals are bound again before every edit, deletions included: they may name another
  // component's slots.
  RunOnRubyThread(new CTimedEventSetupGlobalAndInputVars(this));
  // Runs after the globals are bound, because the code reaches the script object through
  // $intern_this. The script itself then runs without init, so that it works with the changed
  // arrays.
  RunOnRubyThread(new CTimedEventRunRubyCode(FormatCode(format, a, b)));
  PostRunRuby(false);
}

// Mirrors a connector added at i: the nil moves the later values up by one, so an array index goes
// on naming the same connector.
void CInstRubyEdit::InsertInput(int i) {
  ConnectorCode("$intern_this.instance_eval do \n @ins.insert %d,nil \n end", i, 0);
}

void CInstRubyEdit::InsertOutput(int i) {
  ConnectorCode("$intern_this.instance_eval do \n @outs.insert %d,nil \n end", i, 0);
}

// Removes the entry along with its connector; the later values move down by one, as the connectors
// after it do.
void CInstRubyEdit::DeleteInput(int i) {
  ConnectorCode("$intern_this.instance_eval do \n @ins.delete_at %d \n end", i, 0);
}

void CInstRubyEdit::DeleteOutput(int i) {
  ConnectorCode("$intern_this.instance_eval do \n @outs.delete_at %d \n end", i, 0);
}

// j is a direction, not an index: zero swaps i with i + 1, anything else swaps it with i - 1.
// SwapInputs(2, 1) and SwapInputs(2, 5) both exchange entries 2 and 1.
void CInstRubyEdit::SwapInputs(int i, int j) {
  ConnectorCode("$intern_this.instance_eval do \n @ins[%d],@ins[%d] = @ins[%d],@ins[%d] \n end", i,
                j ? i - 1 : i + 1);
}

void CInstRubyEdit::SwapOutputs(int i, int j) {
  ConnectorCode("$intern_this.instance_eval do \n @outs[%d],@outs[%d] = @outs[%d],@outs[%d] \n end", i,
                j ? i - 1 : i + 1);
}

void CInstRubyEdit::SetSize(Gdiplus::SizeF size) {
  // The stored size leaves out a margin of 4 by 2. LoadState adds the same amounts to the saved
  // size before it calls this, so the two cancel out.
  m_width = StoredSizeOr(size.Width - 4.0f, 1.0f);
  const int rows = std::max(GetInputCount(), GetOutputCount());
  // Counts two units per connector row, in step with the pins that LoadState places at y = 2 * i +
  // 1.
  m_height = StoredSizeOr(size.Height - 2.0f, 2.0f * static_cast<float>(rows));
  int index = 0;
  for (CConnectorOut* out : GetOutputs()) {
    out->SetIndex(index++);
    // Output pins sit on the right edge, so their x follows the width while their y stays as it
    // was.
    out->SetPinOffset(static_cast<int16_t>(std::trunc(m_width + 2.0f)), out->GetPinY());
  }
}

void CInstRubyEdit::SetInputDataType(int i, int type) {
  CInst::SetInputDataType(i, type);
  // A changed type needs a fresh value. Most types are pulled through a trigger, but L2R_TriggerId
  // ignores CT_Value and ReadInputValue has no case for CT_Midi, so these two are given nil
  // directly.
  if (type != CT_Value && type != CT_Midi) {
    L2R_TriggerId(NewTriggerId(), i);
  } else {
    DeliverInput(i, SRubyValueRecord::Value(Qnil), EventTime(this));
  }
}

void CInstRubyEdit::SetOutputDataType(int i, int type) { CInst::SetOutputDataType(i, type); }

// --- Schematic notices ------------------------------------------------------------------------------

void CInstRubyEdit::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstRubyEdit::RefreshLinks() {
  if (HasMethod(ERubyEventMethod::Ready)) PostMethodCall("ready", {});
}

void CInstRubyEdit::OnRemove() {
  if (IEngineServices* engine = GetEngine()) {
    engine->CancelTimedEvents(this, true);
    engine->ForgetInstance(this);
  }
  if (CInstCustom* parent = GetParent()) parent->ClearErrorInside();
}

// OnRemove clears the parent's error mark, so a component that comes back with its error text
// still set has to put the mark up again.
void CInstRubyEdit::OnInsert() {
  if (CInstCustom* parent = GetParent())
    if (!GetErrorText().IsEmpty()) parent->SetErrorInside();
  InvalidateViews();
}

void CInstRubyEdit::Shutdown(bool collect) {
  // Nothing queued may reach the component once its connectors are gone.
  if (IEngineServices* engine = GetEngine()) engine->CancelTimedEvents(this, true);
  CRubyInterpreter::GetInstance()->PurgeEventsFor(this);
  for (CConnectorIn* in : Inputs()) delete in;
  Inputs().clear();
  for (CConnectorOut* out : Outputs()) delete out;
  Outputs().clear();
  const bool hasObject = m_slots->objects > 0 || m_slots->registered;
  if (!hasObject) {
    // Nothing in the interpreter refers to the component.
    delete this;
    return;
  }
  // Set before the clean-up is posted, because OnScriptObjectFreed may run during it and reads
  // this flag to decide on the deletion. The flag also stops RootSlots from making a new script
  // object.
  m_deleteWithScriptObject = true;
  // The clean-up may let the collector free the script object, and another thread drain the
  // deletions, while this post still reads the component.
  {
    std::lock_guard<std::mutex> l(Deferred().lock);
    Deferred().posting.push_back(this);
  }
  auto* cleanup = new CTimedEventCleanupRuby(this);
  cleanup->collect = collect;
  RunOnRubyThread(cleanup);
  {
    std::lock_guard<std::mutex> l(Deferred().lock);
    std::vector<CInstRubyEdit*>& posting = Deferred().posting;
    // Only the pointer's value is used here, not the component. The entry is certain to be found,
    // as this function added it and nothing else removes it.
    posting.erase(std::find(posting.begin(), posting.end(), this));
  }
  // The component may be gone from here on.
  DrainDeferredDeletions();
}

// Deleting the component here would pull it away from under the collector and from a Shutdown that
// is still posting, so it is only put on the list. The UI thread drains the list if there is a
// dispatcher; without one the entry waits for the next drain.
void CInstRubyEdit::OnScriptObjectFreed() {
  m_slots->object = Qnil;
  m_hasObject = false;
  if (!m_deleteWithScriptObject) return;
  {
    std::lock_guard<std::mutex> l(Deferred().lock);
    Deferred().list.push_back(this);
  }
  if (GetUiThreadDispatcher()) GetUiThreadDispatcher()->Post(&DrainDeferredDeletions);
}

bool CInstRubyEdit::HasError() { return !GetErrorText().IsEmpty(); }

// --- Posting -----------------------------------------------------------------------------------------

bool CInstRubyEdit::RunOnRubyThread(CTimedEventBase* item) {
  if (!item) return false;
  DrainDeferredDeletions();
  // Copied now, because the item may be gone when PostAndWait returns and the name is still needed
  // then.
  const CString name = item->GetTypeName();
  if (m_halted) {
    // A halted component still saves and loads (when allowed) and releases its interpreter side.
    const bool allowed = name == "RunRubyParseText" || name == "CleanupRuby" ||
                         (name == "RunRubyLoadSave" && RubySettings().allowSaveIoWhenOff);
    if (!allowed) {
      delete item;
      return false;
    }
  }
  const CString before = GetErrorText();
  bool sameSource;
  {
    std::lock_guard<std::mutex> l(m_mutex);
    sameSource = name == m_errorSource;
  }
  // An item clears beforehand only an error that its own kind left, so saving doesn't wipe the
  // message of a failed method call.
  if (sameSource) SetErrorText(CString(), -1);
  // Saves and loads wait for a busy interpreter instead of giving up: their bytes must not be lost.
  const bool ran = CRubyInterpreter::GetInstance()->PostAndWait(item, name == "RunRubyLoadSave");
  const CString after = GetErrorText();
  // Only a text that changed during this run is put down to this item; an older error left
  // standing keeps its source.
  if (!after.IsEmpty() && after != before) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_errorSource = name;
  }
  UpdateParentErrorMark();
  return ran;
}

// Touches the parent only when its mark disagrees with this component's error state. Nothing is
// marked while the engine closes or when there is no synth.
void CInstRubyEdit::UpdateParentErrorMark() {
  CInstCustom* parent = GetParent();
  if (!GetSynth() || !parent || IsEngineClosing()) return;
  const bool error = !GetErrorText().IsEmpty();
  if (error && !parent->HasError())
    parent->SetErrorInside();
  else if (!error && parent->HasError())
    parent->ClearErrorInside();
}

bool CInstRubyEdit::PostRunRuby(bool init) {
  auto* item = new CTimedEventRunRuby(this);
  item->init = init;
  item->system = IsSystemComponent();
  return RunOnRubyThread(item);
}

SRubyValueRecord CInstRubyEdit::PostMethodCall(const char* name, const std::vector<SRubyValueRecord>& args) {
  SRubyValueRecord result;
  auto* item = new CTimedEventRunRubyMethod(this, name);
  // Arguments beyond kMaxArgs are dropped, since CallScriptMethod has an array of just that size
  // for them.
  const size_t count = std::min<size_t>(args.size(), CTimedEventRunRubyMethod::kMaxArgs);
  item->args.assign(args.begin(), args.begin() + static_cast<long>(count));
  item->result = &result;
  RunOnRubyThread(item);
  return result;
}

// There are two routes. A script with an event method gets an item with the input's reference, the
// value and the time, and the rest of its text doesn't run. Any other script is run as a whole,
// with the index and record of the new input in the item.
void CInstRubyEdit::DeliverInput(int index, const SRubyValueRecord& record, double time) {
  if (HasMethod(ERubyEventMethod::Event)) {
    auto* item = new CTimedEventRunRubyEventMethod(this);
    item->SetTime(time);
    item->reference = SRubyValueRecord::InputReference(index, GetConnectorName(true, index));
    item->value = record;
    item->time = SRubyValueRecord::Float(static_cast<float>(time));
    RunOnRubyThread(item);
    return;
  }
  auto* item = new CTimedEventRunRuby(this);
  item->inputIndex = static_cast<int16_t>(index);
  item->record = record;
  item->init = false;
  item->system = IsSystemComponent();
  RunOnRubyThread(item);
  RedrawLowerPane();
}

void CInstRubyEdit::OnCodeChanged() {
  // RunRuby compares this counter with m_compiledVersion, so raising it makes the next run compile
  // the text again.
  ++m_textVersion;
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_watch.clear();
  }
  PostRunRuby(true);
  // Asked after the run, which has just rescanned the methods; asked earlier, it would answer for
  // the previous text.
  if (HasMethod(ERubyEventMethod::Ready)) PostMethodCall("ready", {});
  InvalidateViews();
  RedrawLowerPane();
}

void CInstRubyEdit::SetCodeText(const CString& text) {
  m_state.text = text;
  OnCodeChanged();
}

void CInstRubyEdit::RedrawLowerPane() {
  IModuleEngine* engine = GetModuleEngine(GetSynth());
  CInstCustom* parent = GetParent();
  // Written as !(height > 0.5f) so that a NaN height ends here too, as a pane too thin to draw
  // does.
  if (!engine || !parent || !IsInCurrentModule() || !(m_paneHeight > 0.5f)) return;
  const float x = static_cast<float>(GetX());
  const float y = static_cast<float>(GetY());
  // The pane is the strip at the bottom: with y 10, a height of 25 and a pane height of 8, the
  // area starts at 27.
  engine->QueueViewRedraw(this, Gdiplus::RectF(x, y + m_height - m_paneHeight, m_width + 2.0f, m_paneHeight), 1);
}

void CInstRubyEdit::InvalidateViews() {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) in->R2L_RedrawView(NewTriggerId());
}

// --- Link protocol -----------------------------------------------------------------------------------

void CInstRubyEdit::L2R_TriggerId(TriggerId id, int i) {
  CConnectorIn* in = GetInput(i);
  // CT_Value inputs get their value from the event that T_Event receives, so there is nothing to
  // pull for them here.
  if (!in || in->GetDataType() == CT_Value || m_halted) return;
  const SRubyValueRecord record = ReadInputValue(in, id);
  m_inTrigger = true;
  DeliverInput(i, record, EventTime(this));
  m_inTrigger = false;
  std::vector<int32_t> outputs;
  std::vector<int32_t> ids;
  {
    // Swapped out under the lock but worked through without it: RunOnRubyThread takes m_mutex
    // itself, and so do the pulls that a trigger can set off, so holding it any longer would
    // deadlock.
    std::lock_guard<std::mutex> l(m_mutex);
    outputs.swap(m_deferredOutputs);
    ids.swap(m_deferredIds);
  }
  size_t nextId = 0;
  for (int32_t index : outputs) {
    if (index < 0) continue;
    if (nextId < ids.size()) {
      auto* item = new CTimedEventRunRubySetOutValue(this);
      item->outputIndex = index;
      item->keptId = ids[nextId++];
      item->lookUp = true;
      // The value is posted before the output is triggered, because a receiver that pulls in
      // answer reads the snapshot as it stands at that moment.
      RunOnRubyThread(item);
    }
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(index))) out->Trigger(NewTriggerId());
  }
}

// Both vectors grow under one lock, so L2R_TriggerId can't swap out an index without the id that
// was added with it.
void CInstRubyEdit::DeferOutput(int index, int32_t keptId) {
  std::lock_guard<std::mutex> l(m_mutex);
  m_deferredOutputs.push_back(index);
  m_deferredIds.push_back(keptId);
}

void CInstRubyEdit::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || m_halted) return;
  DeliverInput(i, SRubyValueRecord::Midi(*message), EventTime(this));
}

void CInstRubyEdit::T_Event(CTimedEventBase* event, int i) {
  m_inTrigger = false;
  // An index with bit 0x8000 set, such as 0x8001, is dropped, and so is an event that arrives
  // while there is no script object to receive it.
  if (!event || (i & 0x8000) || m_halted || !m_hasObject) return;
  if (event->GetTypeCode() == TET_ScriptValue) {
    if (auto* value = dynamic_cast<CTimedEventValue*>(event))
      DeliverInput(i, SRubyValueRecord::Value(value->GetValue()), event->GetTime());
  } else if (event->GetTypeCode() == TET_Midi) {
    if (const CMidiMessage* message = event->GetMidiMessage())
      DeliverInput(i, SRubyValueRecord::Midi(*message), event->GetTime());
  }
}

// View requests go to the first View input (queries) or every View input (requests).
Gdiplus::RectF* CInstRubyEdit::R2L_GetViewArea(TriggerId id, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) return in->R2L_GetViewArea(id);
  return nullptr;
}

CWndArea* CInstRubyEdit::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) return in->R2L_GetWndArea(id, rect, scale);
  return nullptr;
}

CInstModuleGui* CInstRubyEdit::R2L_GetView(TriggerId id, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) return in->R2L_GetView(id);
  return nullptr;
}

void CInstRubyEdit::R2L_RedrawView(TriggerId id, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) in->R2L_RedrawView(id);
}

void CInstRubyEdit::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) in->R2L_RedrawViewArea(id, area);
}

void CInstRubyEdit::R2L_CaptureMouse(TriggerId id, CLink*, int) {
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) in->R2L_CaptureMouse(id);
}

// With several View inputs the last one's answer is returned, and with none the result is 0.
int32_t CInstRubyEdit::R2L_ReleaseMouse(TriggerId id, int) {
  int32_t result = 0;
  for (CConnectorIn* in : GetInputs())
    if (in->GetDataType() == CT_View) result = in->R2L_ReleaseMouse(id);
  return result;
}

// --- Output pulls ---------------------------------------------------------------------------------
// Answered from a snapshot of the outputs array that the Ruby thread refreshes after every run.

bool CInstRubyEdit::R2L_GetBoolean(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  return i >= 0 && i < static_cast<int>(m_snapshot.size()) && m_snapshot[i].boolean;
}

int32_t CInstRubyEdit::R2L_GetInt(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  return i >= 0 && i < static_cast<int>(m_snapshot.size()) ? m_snapshot[i].integer : 0;
}

float CInstRubyEdit::R2L_GetFloat(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  return i >= 0 && i < static_cast<int>(m_snapshot.size()) ? m_snapshot[i].number : 0.0f;
}

CString CInstRubyEdit::R2L_GetString(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  return i >= 0 && i < static_cast<int>(m_snapshot.size()) ? m_snapshot[i].text : CString();
}

// Returns a pointer into a holder, not into the snapshot: the Ruby thread can swap the snapshot as
// soon as the lock is released, while a holder is a heap object of its own that stays put when
// m_holders grows. The next area pull of the same output overwrites it, so a caller can't keep it
// as a lasting copy. The array getters below work the same way.
AreaValue* CInstRubyEdit::R2L_GetArea(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_snapshot.size()) || !m_snapshot[i].set) return nullptr;
  m_holders[i]->area = m_snapshot[i].area;
  return &m_holders[i]->area;
}

FloatArray* CInstRubyEdit::R2L_GetFloatArray(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_snapshot.size()) || !m_snapshot[i].set) return nullptr;
  m_holders[i]->floats = m_snapshot[i].floats;
  return &m_holders[i]->floats;
}

IntArray* CInstRubyEdit::R2L_GetIntArray(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_snapshot.size()) || !m_snapshot[i].set) return nullptr;
  m_holders[i]->ints = m_snapshot[i].ints;
  return &m_holders[i]->ints;
}

StringArray* CInstRubyEdit::R2L_GetStringArray(TriggerId, int i) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_snapshot.size()) || !m_snapshot[i].set) return nullptr;
  m_holders[i]->strings = m_snapshot[i].strings;
  return &m_holders[i]->strings;
}

void CInstRubyEdit::RefreshOutputSnapshot() {
  const VALUE outs = m_slots->outs;
  const long count = RB_TYPE_P(outs, T_ARRAY) ? RARRAY_LEN(outs) : 0;
  // An output beyond the end of the script's array gets an entry too, left at its defaults, so a
  // pull on it finds something to answer with.
  std::vector<SOutputSnapshot> snapshot(static_cast<size_t>(std::max<long>(count, GetOutputCount())));
  const bool exact = EngineSettings().GetDisplayExactFloats();
  for (long i = 0; i < count; ++i) {
    const VALUE v = rb_ary_entry(outs, i);
    SOutputSnapshot& s = snapshot[static_cast<size_t>(i)];
    s.set = true;
    CString toS;
    // A to_s can be the script's own code, so it is called at most once per value and only when
    // one of the conversions needs its text. For the same reason the lock is taken only after the
    // loop.
    if (PullNeedsToS(v, ERubyPull::Int) || PullNeedsToS(v, ERubyPull::Float) || PullNeedsToS(v, ERubyPull::String))
      ProtectedToS(v, toS);
    s.boolean = PullBoolean(v);
    s.integer = PullInt(v, toS);
    s.number = PullFloat(v, toS);
    s.text = PullString(v, toS);
    s.area = PullArea(v);
    if (const uint32_t* argb = RubyColorNative(v)) {
      s.hasColor = true;
      s.color = *argb;
    }
    s.drawing = SnapshotDrawingOutput(v);
    if (RB_TYPE_P(v, T_ARRAY)) {
      s.floats = PullFloatArray(v);
      s.ints = PullIntArray(v);
      s.strings = PullStringArray(v, exact);
    }
  }
  std::lock_guard<std::mutex> l(m_mutex);
  m_snapshot.swap(snapshot);
  while (m_holders.size() < m_snapshot.size()) m_holders.push_back(std::make_unique<SPullHolder>());
}

// --- Ruby thread: slots and variables ----------------------------------------------------------------

VALUE CInstRubyEdit::GetScriptObject() const { return m_slots->object; }

// Makes the two arrays and the kept hash once, after RootSlots has registered the slots, so the
// collector sees each object as soon as it is stored. False comes only from a component on its way
// out, and callers must then leave the slots alone.
bool CInstRubyEdit::EnsureInsOuts() {
  if (!RootSlots()) return false;
  if (m_insOutsMade) return true;
  m_slots->outs = rb_ary_new();
  m_slots->ins = rb_ary_new();
  m_slots->kept = rb_hash_new();
  for (int i = 0; i < GetInputCount(); ++i) {
    // Inputs of these types start with a neutral value, so a script can compute with @ins before
    // anything arrives. Other types, such as CT_Bitmap, start as nil.
    VALUE v = Qnil;
    switch (GetInputs()[i]->GetDataType()) {
      case CT_String: v = RubyStringFromCString(CString()); break;
      case CT_Float: v = DBL2NUM(0.0); break;
      case CT_Int: v = INT2FIX(0); break;
      case CT_Boolean: v = Qfalse; break;
      case CT_FloatArray:
      case CT_IntArray:
      case CT_StringArray: v = rb_ary_new(); break;
      default: break;
    }
    rb_ary_store(m_slots->ins, i, v);
  }
  m_slots->firstInput = ElementOf(m_slots->ins, 0);
  m_insOutsMade = true;
  return true;
}

bool CInstRubyEdit::RootSlots() {
  if (m_slots->registered) return true;
  // A removed component's object is on its way to the collector: making a new one would keep the
  // component forever.
  if (m_deleteWithScriptObject) return false;
  if (NIL_P(m_slots->object)) {
    m_slots->object = NewRubyEditObject(m_slots);
    m_hasObject = true;
  }
  // Registers the addresses of the slots rather than their values, so a later assignment to a slot
  // is covered without registering again.
  for (VALUE* slot : m_slots->Roots()) rb_gc_register_address(slot);
  m_slots->registered = true;
  m_globalsDefined = true;
  return true;
}

// Points the interpreter's globals at this component's slots; rb_define_variable supplies the
// leading $. Components share these names and the last one to bind them wins, so code that uses
// $intern_this needs this call first.
void CInstRubyEdit::DefineGlobals() {
  if (!RootSlots()) return;
  rb_define_variable("intern_this", &m_slots->object);
  rb_define_variable("intern_in", &m_slots->firstInput);
  rb_define_variable("intern_ins", &m_slots->ins);
  rb_define_variable("intern_outs", &m_slots->outs);
  rb_define_variable("intern_fouts", &m_slots->kept);
  g_boundSlots = m_slots;
}

void CInstRubyEdit::SetIvarForConnector(CConnectorBase* connector, VALUE value) {
  // Interning raises on a name that is no symbol (bytes beyond ASCII), and the raise unwinds past
  // C++ destructors: the name is made the interpreter's own string before anything can raise.
  VALUE ivar;
  {
    const CString name = connector->GetName();
    if (IsReservedName(name)) return;
    ivar = rb_str_new_cstr(("@" + name).GetString());
  }
  rb_ivar_set(m_slots->object, rb_intern2(RSTRING_PTR(ivar), RSTRING_LEN(ivar)), value);
  RB_GC_GUARD(ivar);
}

// Copies the slots into the script object's variables. The fixed names are set first, then the
// inputs, then the outputs, so when an input and an output have the same name the variable ends up
// with the output's value.
void CInstRubyEdit::UpdateInstanceVariables() {
  const VALUE self = m_slots->object;
  if (NIL_P(self) || !RB_TYPE_P(m_slots->ins, T_ARRAY)) return;
  rb_ivar_set(self, rb_intern("@in"), m_slots->firstInput);
  rb_ivar_set(self, rb_intern("@ins"), m_slots->ins);
  rb_ivar_set(self, rb_intern("@outs"), m_slots->outs);
  rb_ivar_set(self, rb_intern("@this"), self);
  const long ins = RARRAY_LEN(m_slots->ins);
  // The script can replace or shorten the arrays, so both loops also stop at the array's end. A
  // connector past that point keeps the variable it had.
  for (int i = 0; i < GetInputCount() && i < ins; ++i)
    SetIvarForConnector(GetInputs()[i], rb_ary_entry(m_slots->ins, i));
  const long outs = RB_TYPE_P(m_slots->outs, T_ARRAY) ? RARRAY_LEN(m_slots->outs) : 0;
  for (int i = 0; i < GetOutputCount() && i < outs; ++i)
    SetIvarForConnector(GetOutputs()[i], rb_ary_entry(m_slots->outs, i));
}

void CInstRubyEdit::SetInputValue(int index, const SRubyValueRecord& record) {
  // A record of type 0 carries no value, so the input keeps what it has.
  if (record.type == 0 || index < 0 || !EnsureInsOuts()) return;
  // The script can assign anything to $intern_ins, but rb_ary_store needs an array. Starting
  // afresh loses the other inputs' values; they read as nil until they arrive again.
  if (!RB_TYPE_P(m_slots->ins, T_ARRAY)) m_slots->ins = rb_ary_new();
  rb_ary_store(m_slots->ins, index, ToRubyValue(record));
  // firstInput is a slot of its own behind @in, so it has to follow entry 0 by hand.
  if (index == 0) m_slots->firstInput = rb_ary_entry(m_slots->ins, 0);
}

void CInstRubyEdit::SetOutputValue(int index, VALUE value) {
  if (index < 0 || !EnsureInsOuts()) return;
  if (!RB_TYPE_P(m_slots->outs, T_ARRAY)) m_slots->outs = rb_ary_new();
  rb_ary_store(m_slots->outs, index, value);
  // Sets the connector's named variable at once, so the script reads the new value without waiting
  // for the next UpdateInstanceVariables. An index past the last output is stored in the array but
  // has no name to set.
  if (index < GetOutputCount() && !NIL_P(m_slots->object))
    SetIvarForConnector(GetOutputs()[index], value);
  RefreshOutputSnapshot();
}

// Holds a value under an id until the work that needs it has run. The hash sits in a registered
// slot, so the collector leaves the value alone until ReleaseKeptValue or Cleanup lets it go.
void CInstRubyEdit::KeepValue(int32_t id, VALUE value) {
  if (EnsureInsOuts() && RB_TYPE_P(m_slots->kept, T_HASH)) rb_hash_aset(m_slots->kept, INT2NUM(id), value);
}

VALUE CInstRubyEdit::LookupKeptValue(int32_t id) {
  return RB_TYPE_P(m_slots->kept, T_HASH) ? rb_hash_lookup2(m_slots->kept, INT2NUM(id), Qnil) : Qnil;
}

void CInstRubyEdit::ReleaseKeptValue(int32_t id) {
  if (RB_TYPE_P(m_slots->kept, T_HASH)) rb_hash_delete(m_slots->kept, INT2NUM(id));
}

void CInstRubyEdit::Cleanup() {
  if (m_slots->registered) {
    // The globals must not stay bound to slots that can be deleted later, so they move to the idle
    // ones first. If another component has bound them since, they're left as they are.
    if (g_boundSlots == m_slots) {
      rb_define_variable("intern_this", &g_idleSlots.object);
      rb_define_variable("intern_in", &g_idleSlots.firstInput);
      rb_define_variable("intern_ins", &g_idleSlots.ins);
      rb_define_variable("intern_outs", &g_idleSlots.outs);
      rb_define_variable("intern_fouts", &g_idleSlots.kept);
      g_boundSlots = &g_idleSlots;
    }
    for (VALUE* slot : m_slots->Roots()) rb_gc_unregister_address(slot);
    m_slots->registered = false;
  }
  // The interpreter's call caches keep the methods a script defined, and through them its object:
  // with the methods left in place, a removed component could wait for its deletion forever.
  if (!NIL_P(m_slots->object)) RemoveSingletonMethods(m_slots->object);
  // With the roots unregistered and the slots nil, the component no longer holds its script
  // object. The collection at the end can then free it, which leads to OnScriptObjectFreed.
  m_slots->object = Qnil;
  m_slots->firstInput = m_slots->ins = m_slots->outs = m_slots->kept = Qnil;
  m_insOutsMade = false;
  m_calls.clear();
  if (!IsEngineClosing()) rb_gc();
}

void CInstRubyEdit::ClearEvents() {
  if (IEngineServices* engine = GetEngine()) engine->CancelTimedEvents(this, true);
  CRubyInterpreter::GetInstance()->ClearQueuedEvents();
}

// --- Ruby thread: running code and methods ----------------------------------------------------------

VALUE CInstRubyEdit::ProtectedCallOf(ID mid, int argc, const VALUE* argv, bool* raised) {
  return ProtectedFuncall(m_slots->object, mid, argc, argv, raised);
}

// A negative m_timeout stands for the global setting. TimedCall takes a result of 0 or less as no
// limit at all.
int32_t CInstRubyEdit::GetEffectiveTimeout() const {
  return m_timeout >= 0 ? m_timeout : EngineSettings().GetRubyTimeout();
}

// Calls a script method under the time limit, which applies in the editor only. The call is handed
// to ombrRunMethodTimeout as an id and a number of seconds, and RunStoredCall finds it again by
// the id. An array in answer holds the method's result in entry 0; any other answer halts the
// component.
VALUE CInstRubyEdit::TimedCall(ID mid, int argc, const VALUE* argv, bool* raised) {
  if (RunMode != ERunMode::Editor) return ProtectedCallOf(mid, argc, argv, raised);
  const int32_t timeout = GetEffectiveTimeout();
  if (timeout <= 0) return ProtectedCallOf(mid, argc, argv, raised);
  // The call is stored under an opaque id; ombrRunMethod finds it there from the helper thread.
  volatile VALUE record = rb_ary_new_capa(argc + 2);
  rb_ary_push(record, m_slots->object);
  rb_ary_push(record, ID2SYM(mid));
  for (int k = 0; k < argc; ++k) rb_ary_push(record, argv[k]);
  const int64_t id = m_nextCallId++;
  // The collector doesn't scan a C++ map, so it is the volatile local above, together with
  // RB_GC_GUARD below, that keeps the record alive.
  m_calls[id] = record;
  // Milliseconds become seconds: a timeout of 2500 is passed as 2.5.
  const VALUE args[2] = {LL2NUM(id), DBL2NUM(static_cast<float>(static_cast<double>(timeout) * 0.001))};
  VALUE answer = ProtectedCallOf(rb_intern("ombrRunMethodTimeout"), 2, args, raised);
  // Erased whether or not the call raised, so a late request with this id is turned away by
  // RunStoredCall.
  m_calls.erase(id);
  RB_GC_GUARD(record);
  if (*raised) return Qnil;
  if (RB_TYPE_P(answer, T_ARRAY)) return rb_ary_entry(answer, 0);
  SetHalted(true, true);
  return answer;
}

// The id comes from Ruby code, so it is checked for being an integer before NUM2LL, and an unknown
// one raises ArgumentError. A record holds the receiver, the method and then the arguments: five
// entries mean three arguments, starting at entry 2.
VALUE CInstRubyEdit::RunStoredCall(VALUE id) {
  if (!RB_INTEGER_TYPE_P(id)) rb_raise(rb_eArgError, "not a call of this component");
  const auto it = m_calls.find(NUM2LL(id));
  if (it == m_calls.end()) rb_raise(rb_eArgError, "not a call of this component");
  volatile VALUE record = it->second;
  const long length = RARRAY_LEN(record);
  const VALUE receiver = rb_ary_entry(record, 0);
  const ID mid = SYM2ID(rb_ary_entry(record, 1));
  VALUE result;
  if (length <= 2)
    result = rb_funcall(receiver, mid, 0);
  else
    result = rb_funcallv(receiver, mid, static_cast<int>(length - 2), RARRAY_CONST_PTR(record) + 2);
  RB_GC_GUARD(record);
  return result;
}

// Asks the script object how many arguments a method takes. A lookup that raises and an answer
// that isn't an integer both count as 0, so the method is then called without arguments. Callers
// take -999 as a sign not to call at all.
int32_t CInstRubyEdit::MethodArity(const CString& name) {
  bool raised = false;
  const VALUE arg = RubyStringFromCString(name);
  const VALUE arity = ProtectedCallOf(rb_intern("methodArgCount"), 1, &arg, &raised);
  if (raised) {
    rb_set_errinfo(Qnil);
    return 0;
  }
  return RB_INTEGER_TYPE_P(arity) ? static_cast<int32_t>(NUM2LL(arity)) : 0;
}

// The flags are dropped before the scan, so they end up matching the singleton methods the object
// has now. HasMethod callers on other threads rely on them to choose what to post.
void CInstRubyEdit::ScanScriptMethods() {
  for (auto& flag : m_methods) flag = false;
  for (const CString& name : SingletonMethodNames(m_slots->object))
    for (int i = 0; i < static_cast<int>(ERubyEventMethod::Count); ++i)
      if (name == kMethodNames[i]) m_methods[i] = true;
}

// Binds the globals and variables, compiles the text if it changed, runs the block, rescans the
// methods and calls init when asked. The block's value becomes the watch text. Once the arrays
// exist every exit refreshes the snapshot, since a script that fails may already have set some
// outputs.
void CInstRubyEdit::RunRuby(bool init, bool system) {
  SetErrorText(CString(), -1);
  SetWatchText(CString());
  if (!EnsureInsOuts()) return;
  DefineGlobals();
  UpdateInstanceVariables();
  const VALUE self = m_slots->object;
  if (!system) {
    for (auto& flag : m_methods) flag = false;
    UndefineSingletonMethods(self, {"ombrEvalProc"});
    // Both are defined before the text runs, so a script's own definitions replace them and a
    // script without any still answers with nil. An arity of -1 accepts any number of arguments.
    rb_define_singleton_method(self, "saveState", RUBY_METHOD_FUNC(NilMethod), -1);
    rb_define_singleton_method(self, "loadState", RUBY_METHOD_FUNC(NilMethod), -1);
  }
  if (m_state.text.IsEmpty()) {
    RefreshOutputSnapshot();
    return;
  }
  bool raised = false;
  // The block is kept in @intern_ombrEvalProc, so a run caused by an input reuses it, and only a
  // changed text is compiled again.
  if (m_textVersion != m_compiledVersion) {
    // The line break before the text gives it lines of its own, which kCodeLineOffset counts on.
    // The one after it keeps a comment on the script's last line from swallowing the closing
    // "end".
    const CString code =
        "$intern_this.instance_eval { @intern_ombrEvalProc = Proc.new do \n" + m_state.text + "\n end }";
    int state = 0;
    EvalCode(code, &state);
    raised = state != 0;
    // A text that does not compile is compiled again at the next run instead of running the
    // block that the previous text left.
    if (raised)
      rb_ivar_set(self, rb_intern("@intern_ombrEvalProc"), Qnil);
    else
      m_compiledVersion = m_textVersion;
  }
  VALUE value = Qnil;
  if (!raised) {
    const ID mid = rb_intern("ombrEvalProc");
    value = system ? ProtectedCallOf(mid, 0, nullptr, &raised) : TimedCall(mid, 0, nullptr, &raised);
  }
  // Tested before raised, because TimedCall halts the component when the time runs out. A pending
  // exception is then dropped rather than shown as a script error.
  if (m_halted) {
    if (raised) rb_set_errinfo(Qnil);
    RefreshOutputSnapshot();
    return;
  }
  if (raised) {
    BuildErrorText(CString());
    RefreshOutputSnapshot();
    return;
  }
  // Has to come after the block has run, since it is the run that carries out the script's def
  // statements.
  ScanScriptMethods();
  if (init && HasMethod(ERubyEventMethod::Init)) {
    bool initRaised = false;
    TimedCall(rb_intern("init"), 0, nullptr, &initRaised);
    if (initRaised) {
      // An error text that turned up while init ran is kept, and the exception is only cleared.
      // Otherwise the exception becomes the error text.
      if (GetErrorText().IsEmpty()) {
        BuildErrorText("init");
        RedrawLowerPane();
      } else {
        rb_set_errinfo(Qnil);
      }
      RefreshOutputSnapshot();
      return;
    }
  }
  CString watch;
  if (ProtectedToS(value, watch)) SetWatchText(watch);
  SetErrorText(CString(), -1);
  RB_GC_GUARD(value);
  RefreshOutputSnapshot();
}

// Calls a script method with as many of the records as it takes. The answer goes into result only
// if the call finished without an exception, so after a failure the caller finds the record as it
// was.
void CInstRubyEdit::CallScriptMethod(SRubyValueRecord* result, const CString& name, int count,
                                     const SRubyValueRecord* records) {
  if (NIL_P(m_slots->object)) return;
  UpdateInstanceVariables();
  int32_t arity = MethodArity(name);
  if (arity == -999) return;
  // A method without parameters is called without arguments, whatever was sent.
  if (arity == 0) count = 0;
  int first = 0;
  // Drops one record when the method takes fewer than were sent. With three records and an arity
  // of 2, event receives records 1 and 2 and another method records 0 and 1; outside event, an
  // arity of 1 gets record 0 alone.
  if (arity != 0 && arity < count && count > 1) {
    --count;
    if (name == "event")
      first = 1;
    else if (arity == 1)
      count = 1;
  }
  VALUE argv[CTimedEventRunRubyMethod::kMaxArgs];
  count = std::min(count, static_cast<int>(CTimedEventRunRubyMethod::kMaxArgs));
  // argv is a local array, so the collector, which scans the machine stack, sees the values
  // already converted while the next one is being made.
  for (int k = 0; k < count; ++k) argv[k] = ToRubyValue(records[first + k]);
  bool raised = false;
  VALUE answer = TimedCall(rb_intern(name.GetString()), count, argv, &raised);
  RB_GC_GUARD(answer);
  if (m_halted) {
    if (raised) rb_set_errinfo(Qnil);
    RefreshOutputSnapshot();
    return;
  }
  if (result && !raised) FromRubyValue(answer, *result);
  if (raised) {
    // The first error text stays. Either way the exception has to be cleared, by BuildErrorText or
    // here, so that it isn't found by a later call.
    if (GetErrorText().IsEmpty()) {
      BuildErrorText(name);
      RedrawLowerPane();
    } else {
      rb_set_errinfo(Qnil);
    }
  }
  RefreshOutputSnapshot();
}

// Calls a method with values already held in a Ruby array. With five values and an arity of 2 the
// first two are passed; with one value and an arity of 2 that one is passed, and Ruby raises for
// the missing argument.
void CInstRubyEdit::CallScriptMethodWithArray(const CString& name, VALUE args) {
  if (NIL_P(m_slots->object)) return;
  UpdateInstanceVariables();
  const int32_t arity = MethodArity(name);
  if (arity == -999) return;
  const long length = RB_TYPE_P(args, T_ARRAY) ? RARRAY_LEN(args) : 0;
  // Optional or rest parameters (negative arity) take every stored argument.
  const long count = arity < 0 ? length : std::min<long>(arity, length);
  bool raised = false;
  TimedCall(rb_intern(name.GetString()), static_cast<int>(count), count ? RARRAY_CONST_PTR(args) : nullptr, &raised);
  // The argument pointer leads into the array itself, so the array has to stay alive until the
  // call is over.
  RB_GC_GUARD(args);
  if (raised && !m_halted && GetErrorText().IsEmpty()) {
    BuildErrorText(name);
    RedrawLowerPane();
  } else if (raised) {
    rb_set_errinfo(Qnil);
  }
  RefreshOutputSnapshot();
}

// Runs doLoad with the stored bytes, or doSave to fill them. A save that raises, or answers with
// something other than a string, leaves bytes as it was; SaveState passes an empty vector and so
// writes a length of 0.
void CInstRubyEdit::SaveLoadScriptState(std::vector<uint8_t>* bytes, bool load) {
  if (!EnsureInsOuts()) return;
  DefineGlobals();
  UpdateInstanceVariables();
  bool raised = false;
  VALUE result;
  if (load) {
    // The loader recurses per nested value and sizes containers by their stored counts: stored
    // state it could not survive is refused before it runs.
    const std::string refused = CheckMarshalShape(bytes->data(), bytes->size());
    if (!refused.empty()) {
      SetErrorText(CString(("Stored state not loaded: " + refused).c_str()), -1);
      RedrawLowerPane();
      return;
    }
    VALUE data = RubyStringFromBytes(reinterpret_cast<const char*>(bytes->data()), static_cast<long>(bytes->size()));
    result = TimedCall(rb_intern("doLoad"), 1, &data, &raised);
    RB_GC_GUARD(data);
  } else {
    result = TimedCall(rb_intern("doSave"), 0, nullptr, &raised);
  }
  if (raised) {
    if (!m_halted && GetErrorText().IsEmpty())
      BuildErrorText(load ? "loadState" : "saveState");
    else
      rb_set_errinfo(Qnil);
  } else if (!load && RB_TYPE_P(result, T_STRING)) {
    const auto* p = reinterpret_cast<const uint8_t*>(RSTRING_PTR(result));
    // Copied while result is still guarded, as the pointer leads into the Ruby string's own
    // memory.
    bytes->assign(p, p + RSTRING_LEN(result));
  }
  RB_GC_GUARD(result);
  RefreshOutputSnapshot();
}

void CInstRubyEdit::BuildErrorText(const CString& method) {
  VALUE error = rb_errinfo();
  // Cleared as soon as it is read: the protected calls below look at rb_errinfo themselves, and an
  // old exception there would be taken for one of theirs.
  rb_set_errinfo(Qnil);
  CString message;
  ProtectedToS(error, message);
  CString position;
  VALUE backtrace = Qnil;
  if (!NIL_P(error)) {
    bool raised = false;
    backtrace = ProtectedFuncall(error, rb_intern("backtrace"), 0, nullptr, &raised);
    if (raised) {
      rb_set_errinfo(Qnil);
      backtrace = Qnil;
    }
  }
  if (RB_TYPE_P(backtrace, T_ARRAY) && RARRAY_LEN(backtrace) > 0)
    ProtectedToS(rb_ary_entry(backtrace, 0), position);
  else
    ProtectedToS(backtrace, position);

  int line = -1;
  if (position.Left(5) == "eval:") line = std::atoi(position.Mid(5).GetString()) - kCodeLineOffset;
  if (message.Left(5) == "eval:") {
    message = message.Mid(5);
    if (line == -1) line = std::atoi(message.GetString()) - kCodeLineOffset;
    const int colon = message.Find(':');
    message = colon >= 0 ? message.Mid(colon + 2 <= message.GetLength() ? colon + 2 : message.GetLength()) : CString();
  }
  const int br = message.FindOneOf("\r\n");
  if (br >= 0) message.Truncate(br);
  // The receiver's inspect text goes, with the objects nested in it (its own @this among them).
  const int self = message.Find("for #<RubyEdit");
  if (self >= 0) {
    // Starts at the '#' that follows "for ". Each "#<" goes one level deeper and each '>' one back
    // up: "#<RubyEdit @this=#<RubyEdit>>" counts 1, 2, 1, 0 and ends after the last '>'. If the
    // levels never close, the cut runs to the end of the message.
    int end = self + 4;
    int depth = 0;
    for (; end < message.GetLength(); ++end) {
      if (message[end] == '#' && end + 1 < message.GetLength() && message[end + 1] == '<') {
        ++depth;
        ++end;
      } else if (message[end] == '>' && --depth == 0) {
        ++end;
        break;
      }
    }
    message.Delete(self, end - self);
  }
  message.TrimRight(">^");
  message.Trim();
  if (line >= 0) {
    CString prefix;
    prefix.Format("Line %d: ", line + 1);
    message = prefix + message;
  }
  if (!method.IsEmpty()) {
    CString suffix;
    suffix.Format(" (in method '%s')", method.GetString());
    message += suffix;
  }
  SetErrorText(message, line);
  RB_GC_GUARD(error);
  RB_GC_GUARD(backtrace);
}

// --- Error, watch and halted state ----------------------------------------------------------------

void CInstRubyEdit::SetErrorText(const CString& text, int line) {
  bool lineChanged;
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_errorText = text;
    lineChanged = line != m_errorLine;
    if (lineChanged) m_errorLine = line;
  }
  if (lineChanged)
    if (IEngineServices* engine = GetEngine()) {
      auto* refresh = new CTimedEventRefreshRubyEditor(this);
      refresh->SetTime(engine->GetEventTime());
      engine->PostGuiEvent(refresh);
    }
}

void CInstRubyEdit::ClearErrorText() {
  SetErrorText(CString(), -1);
  SetWatchText(CString());
}

CString CInstRubyEdit::GetErrorText() {
  std::lock_guard<std::mutex> l(m_mutex);
  return m_errorText;
}

int CInstRubyEdit::GetErrorLine() {
  std::lock_guard<std::mutex> l(m_mutex);
  return m_errorLine;
}

void CInstRubyEdit::SetWatchText(const CString& text) {
  std::lock_guard<std::mutex> l(m_mutex);
  m_watchText = text;
}

CString CInstRubyEdit::GetWatchText() {
  std::lock_guard<std::mutex> l(m_mutex);
  return m_watchText;
}

void CInstRubyEdit::SetWatch(const CString& label, const CString& value) {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    // Watches without a label share the entry "Quick Watch", so each one replaces the one before.
    m_watch[label.IsEmpty() ? CString("Quick Watch") : label] = value;
  }
  RedrawLowerPane();
}

std::map<CString, CString> CInstRubyEdit::GetWatchTable() {
  std::lock_guard<std::mutex> l(m_mutex);
  return m_watch;
}

// SetHalted: RubyHaltedState.cpp.

// --- Stored state -----------------------------------------------------------------------------------

void CInstRubyEdit::SaveState(CArchive& ar) {
  // LoadState reads the fields in this order, some of them only from a certain version on, so a
  // field added here needs its place there as well.
  ar << m_state.text << m_width << m_height << m_paneHeight << m_paneAltHeight;
  ar << static_cast<uint8_t>(m_halted ? 1 : 0);
  ar << static_cast<int32_t>(GetInputCount()) << static_cast<int32_t>(GetOutputCount());
  for (CConnectorIn* in : GetInputs()) ar << static_cast<uint16_t>(in->GetDataType()) << in->GetOwnName();
  for (CConnectorOut* out : GetOutputs()) ar << static_cast<uint16_t>(out->GetDataType()) << out->GetOwnName();
  std::vector<uint8_t> bytes;
  // A halted component stores no script state unless the setting allows it. The length written is
  // then 0, and loading skips the script state altogether.
  if (!m_halted || RubySettings().allowSaveIoWhenOff)
    RunOnRubyThread(new CTimedEventRunRubyLoadSave(this, &bytes, false));
  ar << static_cast<int32_t>(bytes.size());
  if (!bytes.empty()) ar.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  WriteLineFlagPairs(ar, m_state.lineFlags);
}

void CInstRubyEdit::LoadState(CArchive& ar, int version) {
  float width = 0.0f, height = 0.0f;
  ar >> m_state.text >> width >> height;
  SetSize(Gdiplus::SizeF(width + 4.0f, height + 2.0f));
  if (version >= 119) ar >> m_paneHeight >> m_paneAltHeight;
  if (version >= 120) {
    uint8_t halted = 0;
    ar >> halted;
    bool isHalted = halted == 1;
    const SRubySettings settings = RubySettings();
    if (settings.forceOnAll) isHalted = false;
    // Tested last, so it wins when both settings are on. The result is in m_halted before anything
    // is posted below, which keeps a halted script from running as it loads.
    if (settings.forceOffAll) isHalted = true;
    m_halted = isHalted;
  }
  if (version >= 116) {
    int32_t inputs = 0, outputs = 0;
    ar >> inputs >> outputs;
    // Bad counts have to be refused before the loops below delete or create connectors by them.
    if (inputs < 0 || outputs < 0) ThrowFileCorrupted();
    // Each connector takes at least its type and a one-byte name.
    ar.CheckAvailable(static_cast<uint64_t>(inputs) + static_cast<uint64_t>(outputs), 3);
    // Connectors already there are reused: surplus ones are deleted from the end here, and missing
    // ones are appended in the loops that follow.
    while (GetInputCount() > inputs) {
      delete Inputs().back();
      Inputs().pop_back();
    }
    while (GetOutputCount() > outputs) {
      delete Outputs().back();
      Outputs().pop_back();
    }
    for (int32_t i = 0; i < inputs; ++i) {
      uint16_t type = 0;
      CString name;
      ar >> type >> name;
      if (i >= GetInputCount())
        Inputs().push_back(new CConnectorIn(this, i, 0, static_cast<int16_t>(2 * i + 1)));
      CConnectorIn* in = Inputs()[static_cast<size_t>(i)];
      in->SetIndex(i);
      in->SetDataType(type);
      in->SetName(name);
    }
    for (int32_t i = 0; i < outputs; ++i) {
      uint16_t type = 0;
      CString name;
      ar >> type >> name;
      if (i >= GetOutputCount())
        Outputs().push_back(new CConnectorOut(this, i, static_cast<int16_t>(std::trunc(m_width + 2.0f)),
                                              static_cast<int16_t>(2 * i + 1)));
      CConnectorOut* out = Outputs()[static_cast<size_t>(i)];
      out->SetIndex(i);
      out->SetDataType(type);
      out->SetName(name);
    }
  }
  std::vector<uint8_t> script;
  if (version >= 118) {
    int32_t length = 0;
    ar >> length;
    if (length < 0) ThrowFileCorrupted();
    if (length > 0) {
      // Checked against what the archive still holds before the resize, so a wrong length can't
      // lead to a huge allocation.
      ar.CheckAvailable(static_cast<uint64_t>(length));
      script.resize(static_cast<size_t>(length));
      ar.Read(script.data(), static_cast<unsigned>(length));
    }
  }
  if (version >= 153) {
    ReadLineFlagPairs(ar, &m_state.lineFlags);
  } else if (version >= 144) {
    m_state.lineFlags.clear();
    ReadLineFlagWords(ar, &m_state.lineFlags);
  }
  ++m_textVersion;
  if (m_state.text.Find("def ") >= 0) {
    PostRunRuby(false);
  } else {
    for (const auto& [line, flags] : m_state.lineFlags) {
      if ((flags & 0xFF) == 0) continue;
      CString text;
      text.Format("Line %d: error", line + 1);
      std::lock_guard<std::mutex> l(m_mutex);
      m_errorText = text;
      m_errorLine = line;
      break;
    }
  }
  // Posted after the run above, so a loadState that the script defines is in place by the time the
  // bytes reach it. The item takes the bytes over.
  if (!script.empty()) {
    auto* item = new CTimedEventRunRubyLoadSave(this, nullptr, true);
    item->SetLoadBytes(std::move(script));
    RunOnRubyThread(item);
  }
}

// Ignores a state that isn't multi-line text. Being handed m_state itself is allowed: the flags
// then need no copy, but the code still counts as changed and runs again.
void CInstRubyEdit::SetStateData(CStateData* state) {
  auto* data = dynamic_cast<CMultiLineStateData*>(state);
  if (!data) return;
  m_state.text = data->text;
  if (data != &m_state) m_state.lineFlags = data->lineFlags;
  m_state.topLine = data->topLine;
  m_editorOwner.ReloadEditors();
  OnCodeChanged();
}

// Hands out a clone, so later edits of the component don't reach into a state that the caller has
// kept.
CStateData* CInstRubyEdit::GetStateData() { return m_state.Clone(); }
