/*
 * Keeps one value, a float, an int, a Boolean or a string, with the text that shows it, and lets
 * the user edit it on the schematic. Commit turns text into the value, Format turns the value back
 * into text, and FireValue announces it at the output. New values arrive by trigger, by a reader's
 * request, from typed text, by dragging or from the property items. m_lastTriggerId marks the
 * component's latest trigger so that a value coming back with it is not taken again, and m_busy
 * silences Commit during set-up and notifications. The string value can also be read as an area,
 * colour, pen, font, text format or array.
 */
#include "values/any/InstAllEdit.h"

#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EditStateData.h"
#include "engine/core/EngineEditor.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/midi/MidiMessage.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/panels/PropertyItems.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/synth/InstTicker.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/window/Pointer.h"
#include "theme/themes/Theme.h"
#include "values/support/EditNotifications.h"
#include "values/support/MathEvaluator.h"

namespace {

// Maps a kind to its type id, the reverse of AllEditKindOfTypeId. Both treat whatever they do not
// list as a string, as do the switches on m_kind below.
int AllEditKindTypeId(int kind) {
  switch (kind) {
    case CT_Float: return CInstAllEdit::kFloatTypeId;
    case CT_Int: return CInstAllEdit::kIntTypeId;
    case CT_Boolean: return CInstAllEdit::kBoolTypeId;
    default: return CInstAllEdit::kStringTypeId;
  }
}

int AllEditKindOfTypeId(int typeId) {
  switch (typeId) {
    case CInstAllEdit::kFloatTypeId: return CT_Float;
    case CInstAllEdit::kIntTypeId: return CT_Int;
    case CInstAllEdit::kBoolTypeId: return CT_Boolean;
    default: return CT_String;
  }
}

// The retired String ids build the current one.
int AllEditCurrentTypeId(int typeId) { return typeId >= 117 && typeId <= 119 ? CInstAllEdit::kStringTypeId : typeId; }

// Ctrl and Shift as the keyboard has them now (virtual keys 0x11 and 0x10).
constexpr int kAllEditVkShift = 0x10;
constexpr int kAllEditVkControl = 0x11;
// Window styles of a visible child control.
constexpr UINT kAllEditWsChild = 0x40000000;
constexpr UINT kAllEditWsVisible = 0x10000000;

}  // namespace

CInstAllEdit::CInstAllEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(AllEditCurrentTypeId(typeId), synth, parent, x, y) {
  // The outer width is the text width plus 4, so a symbol 14 wide gives 10; the text width starts
  // no lower than 1.
  if (CPrimitiveSymbol* symbol = GetSymbol()) m_width = std::max(1.0f, symbol->m_bounds.Width - 4.0f);
  // Sets the value and the connector types for the kind. SwitchKind holds m_busy around its
  // Commit, so nothing is fired during construction.
  SwitchKind(AllEditKindOfTypeId(AllEditCurrentTypeId(typeId)));
}

CInstAllEdit::~CInstAllEdit() {
  // A pending idle task means the editor still refers to this object; left in place, it would call
  // OnIdle on a destroyed component.
  if (m_redrawPending)
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->RemoveIdleTask(this);
}

CString CInstAllEdit::GetTypeName() {
  const unsigned id = m_kind == CT_Float ? 20106 : m_kind == CT_Int ? 20107 : m_kind == CT_Boolean ? 20108 : 20109;
  return LoadResString(id).c_str();
}

CString CInstAllEdit::GetTypeHelp() {
  const unsigned id = m_kind == CT_Float ? 20102 : m_kind == CT_Int ? 20103 : m_kind == CT_Boolean ? 20104 : 20105;
  return LoadResString(id).c_str();
}

// --- Record -----------------------------------------------------------------------------------------

void CInstAllEdit::LoadState(CArchive& ar, int version) {
  // The width comes before the base record, in the order SaveState writes.
  float width = 0.0f;
  ar >> width;
  CInstProperty::LoadState(ar, version);
  m_width = width;
  // SetSize takes the outer width, so the 4 it subtracts is added first: a stored 10 is passed as
  // 14. The call also moves the output pins.
  SetSize(Gdiplus::SizeF(width + 4.0f, 4.0f));
  // The kind is not in the record. It was set from the type id at construction and decides what is
  // read here.
  switch (m_kind) {
    case CT_Float: ar >> m_floatValue; break;
    case CT_Int: ar >> m_intValue; break;
    case CT_Boolean: {
      uint8_t flag = 0;
      ar >> flag;
      m_boolValue = flag ? 1 : 0;
      break;
    }
    default: ar >> m_stringValue; break;
  }
  // The text is not stored either; it is rebuilt from the value.
  Format();
}

void CInstAllEdit::SaveState(CArchive& ar) {
  ar << m_width;
  CInstProperty::SaveState(ar);
  switch (m_kind) {
    case CT_Float: ar << m_floatValue; break;
    case CT_Int: ar << m_intValue; break;
    case CT_Boolean: ar << static_cast<uint8_t>(m_boolValue ? 1 : 0); break;
    default: ar << m_stringValue; break;
  }
}

// --- Editor and geometry ------------------------------------------------------------------------------

void CInstAllEdit::DetachLinks() {
  CInstProperty::DetachLinks();
  // Clearing the flag after the removal keeps the destructor from removing the task again and lets
  // a later RequestRepaint queue a new one.
  if (m_redrawPending) {
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->RemoveIdleTask(this);
    m_redrawPending = 0;
  }
}

void CInstAllEdit::OnRemove() {
  CInstProperty::OnRemove();
  // Same clean-up as in DetachLinks; whichever runs first clears the flag, and the other then
  // finds nothing to do.
  if (m_redrawPending) {
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->RemoveIdleTask(this);
    m_redrawPending = 0;
  }
}

void CInstAllEdit::SetSize(Gdiplus::SizeF size) {
  // Only the width is used; the height of the size is ignored.
  m_width = StoredSizeOr(size.Width - 4.0f, 1.0f);
  int index = 0;
  for (CConnectorOut* out : GetOutputs()) {
    out->SetIndex(index++);
    // Pins sit at whole grid positions: a width of 10.5 gives 12.5, cut to 12.
    out->SetPinOffset(static_cast<int16_t>(std::trunc(m_width + 2.0f)), out->GetPinY());
  }
}

Gdiplus::RectF CInstAllEdit::GetRect(float scale) {
  const Gdiplus::RectF bounds = GetSymbol() ? GetSymbol()->m_bounds : Gdiplus::RectF(-1, -1, 14, 4);
  // The offset and the height come from the symbol, but the width comes from m_width, reversing
  // the subtraction in SetSize.
  return Gdiplus::RectF((GetX() + bounds.X) * scale, (GetY() + bounds.Y) * scale, (m_width + 4.0f) * scale,
                        bounds.Height * scale);
}

Gdiplus::RectF CInstAllEdit::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, std::trunc(m_width + 4.0f), 2.0f);
}

// Input and output share one kind, so a choice made on either connector switches the whole
// component and the index is ignored.
void CInstAllEdit::SetInputDataType(int, int type) { SwitchKind(type); }
void CInstAllEdit::SetOutputDataType(int, int type) { SwitchKind(type); }

ConnectorTypeList CInstAllEdit::GetAllowedInputTypes(int i) {
  if (i != AllEditPins::In::kValue) return {};
  return {CT_Float, CT_Int, CT_String, CT_Boolean};
}

ConnectorTypeList CInstAllEdit::GetAllowedOutputTypes(int i) {
  if (i != AllEditPins::Out::kValue) return {};
  return {CT_Float, CT_Int, CT_String, CT_Boolean};
}

Gdiplus::RectF CInstAllEdit::TextArea() const {
  // With m_width 10 the text runs from 1.25 to 9.5 beside a drag area, or to 10.75 without one.
  const float w = HasDragArea() ? m_width - 1.25f - 0.5f : m_width - 0.5f;
  return Gdiplus::RectF(1.25f, 0.0f, w, 2.0f);
}

Gdiplus::RectF CInstAllEdit::DragArea() const {
  // This must stay equal to the TextArea width with a drag area, since the drag area starts where
  // the text ends: with m_width 10 it covers 9.5 to 10.75.
  const float w = m_width - 1.25f - 0.5f;
  return Gdiplus::RectF(1.25f + w, 0.0f, 1.25f, 2.0f);
}

void CInstAllEdit::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The symbol's graphics are given the current text, sizes and pressed state before CInst::Draw
  // paints them. A graphic that is not found is skipped.
  if (CPrimitiveSymbol* symbol = GetSymbol()) {
    if (auto* back = dynamic_cast<CGOPrimitiveBackground*>(symbol->FindGraphicsObj(GOID_EditPrimitiveBackground))) {
      back->SetRect(Gdiplus::RectF(0.0f, -0.4f, m_width + 2.0f, 2.8f));
      back->SetPropertyMode(IsProperty());
    }
    if (auto* area = dynamic_cast<CGOEditPrimitiveEditArea*>(symbol->FindGraphicsObj(GOID_EditPrimitiveEditArea))) {
      area->SetText(m_text);
      area->SetRect(TextArea());
    }
    if (auto* drag = dynamic_cast<CGOEditPrimitiveDragArea*>(symbol->FindGraphicsObj(GOID_EditPrimitiveDragArea))) {
      drag->SetPressed(m_dragging != 0);
      drag->SetRect(DragArea());
    }
  }
  CInst::Draw(g, origin, scale, clip);
}

// The point is relative to the component's position. m_hitPart becomes 0 for the drag area, 1 for
// the text and -1 for neither.
int CInstAllEdit::HitTestGui(Gdiplus::PointF point) {
  m_hitPart = -1;
  if (HasDragArea() && DragArea().Contains(point))
    m_hitPart = 0;
  else if (TextArea().Contains(point))
    m_hitPart = 1;
  // 0 answers "nothing here" to the editor; the part hit stays in m_hitPart.
  return m_hitPart < 0 ? 0 : 1;
}

CStateData* CInstAllEdit::GetStateData() { return new CEditStateData(m_text); }

// The state is the text alone, so restoring it goes through Commit, which parses it and also fires
// the value. A state of another class is ignored.
void CInstAllEdit::SetStateData(CStateData* state) {
  auto* edit = dynamic_cast<CEditStateData*>(state);
  if (!edit) return;
  m_text = edit->text;
  Commit();
}

// --- Values ------------------------------------------------------------------------------------------

int32_t CInstAllEdit::SaturatedInt(double value) {
  // Converting a NaN or an out-of-range double to an int is undefined in C++, so these cases are
  // settled first: 3e9 gives INT32_MAX, NaN gives 0, and an ordinary -2.9 is cut to -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void CInstAllEdit::MarkArraysDirty() { m_floatArrayDirty = m_intArrayDirty = m_stringArrayDirty = true; }

// Takes m_text as the new value, then has Format write the value back as text, so a number field
// holding text that cannot be evaluated ends up showing 0.
void CInstAllEdit::Commit() {
  switch (m_kind) {
    case CT_Float:
    case CT_Int: {
      MathEvaluator evaluator(false);
      double value = 0.0;
      if (!evaluator.Parse(m_text.GetString()) || !evaluator.Evaluate(value)) value = 0.0;
      if (m_kind == CT_Float)
        m_floatValue = static_cast<float>(value);
      else
        m_intValue = SaturatedInt(value);
      break;
    }
    // Only the exact text "True" counts; "true" gives false, and Format then rewrites it as
    // "False".
    case CT_Boolean: m_boolValue = m_text == "True" ? 1 : 0; break;
    default:
      // The arrays are parsed from the string, so they go stale only when it really changes.
      if (m_stringValue != m_text) {
        m_stringValue = m_text;
        MarkArraysDirty();
      }
      break;
  }
  Format();
  // While busy, the value and the text are updated but nobody is told.
  if (m_busy) return;
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
  // Checked again because the call into the property items runs other code in between.
  if (m_busy) return;
  // The id is remembered before firing, so readers that answer with it get this value instead of
  // causing a new pull.
  m_lastTriggerId = NewTriggerId();
  FireValue(m_lastTriggerId);
}

void CInstAllEdit::Format() {
  switch (m_kind) {
    case CT_Float:
      // The exact setting shows eight significant digits instead of the six of %g: 0.123456789
      // appears as 0.12345679 or as 0.123457.
      m_text.Format(EngineSettings().GetDisplayExactFloats() ? "%.8g" : "%g", static_cast<double>(m_floatValue));
      break;
    case CT_Int: m_text.Format("%d", m_intValue); break;
    case CT_Boolean: m_text = m_boolValue ? "True" : "False"; break;
    default:
      // A string that differs from the text was set by a pull, a load or the property items, so
      // the arrays are stale. After Commit the two are equal, and Commit has marked the arrays
      // itself.
      if (m_stringValue != m_text) {
        m_text = m_stringValue;
        MarkArraysDirty();
      }
      break;
  }
}

// Sets only the value; the text keeps its old content until Format runs.
void CInstAllEdit::Pull(TriggerId id) {
  CConnectorIn* in = GetInput(AllEditPins::In::kValue);
  if (!in) return;
  switch (m_kind) {
    case CT_Float: m_floatValue = in->GetFloat(id); break;
    case CT_Int: m_intValue = in->GetInt(id); break;
    case CT_Boolean: m_boolValue = in->GetBoolean(id) ? 1 : 0; break;
    default: m_stringValue = in->GetString(id); break;
  }
}

void CInstAllEdit::PullForRequest(TriggerId id) {
  // One id pulls at most once in a row, so repeated reads in the same pass agree.
  if (id == m_lastPullId) return;
  m_lastPullId = id;
  // The value belonging to the component's own latest trigger is already in place; pulling now
  // would overwrite an edit with the input's value.
  if (id == m_lastTriggerId) return;
  // With a synth present, a request pulls only during a multi-link send; otherwise the value waits
  // for a trigger.
  if (GetSynth() && !IsInMultiLinkSend()) return;
  CConnectorIn* in = GetInput(AllEditPins::In::kValue);
  // Without links there is nothing to pull from, and the typed value stays.
  if (!in || !in->HasLinks()) return;
  Pull(id);
  Format();
}

void CInstAllEdit::FireValue(TriggerId id) {
  if (CConnectorOut* out = GetOutputAt(AllEditPins::Out::kValue)) out->Trigger(id);
}

void CInstAllEdit::PassToPropertyItems(TriggerId id) {
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(id, 1);
}

// Carries the value over through its text: "2.5" becomes 2.5 as a float, 2 as an int and false as
// a Boolean. The current kind and unsupported types are ignored.
void CInstAllEdit::SwitchKind(int type) {
  if (type == m_kind) return;
  if (type != CT_String && type != CT_Float && type != CT_Int && type != CT_Boolean) return;
  ReplaceSymbol(static_cast<uint16_t>(AllEditKindTypeId(type)));
  m_kind = type;
  // Keeps Commit from firing while the connectors still carry the old type.
  m_busy = 1;
  Commit();
  m_busy = 0;
  // A number or Boolean kind thus also has its text as the string value, such as "2" for 2.
  m_stringValue = m_text;
  if (CConnectorIn* in = GetInput(AllEditPins::In::kValue)) in->SetDataType(type);
  if (CConnectorOut* out = GetOutputAt(AllEditPins::Out::kValue)) out->SetDataType(type);
}

// Each of these four getters returns the field of its own type as it stands, without converting
// from the current kind.
bool CInstAllEdit::R2L_GetBoolean(TriggerId id, int) {
  PullForRequest(id);
  return m_boolValue != 0;
}

int32_t CInstAllEdit::R2L_GetInt(TriggerId id, int) {
  PullForRequest(id);
  return m_intValue;
}

float CInstAllEdit::R2L_GetFloat(TriggerId id, int) {
  PullForRequest(id);
  return m_floatValue;
}

CString CInstAllEdit::R2L_GetString(TriggerId id, int) {
  PullForRequest(id);
  return m_stringValue;
}

// --- Text conversions ---------------------------------------------------------------------------------

AreaValue* CInstAllEdit::R2L_GetArea(TriggerId id, int i) {
  // The result lives in a member, so the caller does not free it and the next request overwrites
  // it.
  m_area = ParseEditArea(R2L_GetString(id, i), EditNumberRule::Atof);
  return &m_area;
}

ARGBValue* CInstAllEdit::R2L_GetColor(TriggerId id, int i) {
  m_colour = ParseEditColour(R2L_GetString(id, i));
  return &m_colour;
}

Gdiplus::Pen* CInstAllEdit::R2L_GetPen(TriggerId id, float scale, int i) {
  // The pen's colour is parsed into m_colour, the member that R2L_GetColor also answers from.
  const EditPenSpec spec = ParseEditPen(R2L_GetString(id, i), scale, &m_colour, EditNumberRule::Atof);
  // The pen is rebuilt at each request, since text and scale may differ. The old one is freed
  // first, so a pointer from an earlier call must not be kept; the font and the text format below
  // work the same way.
  m_penCache.reset();
  m_penCache.reset(MakeEditPen(m_colour, spec));
  return m_penCache.get();
}

Gdiplus::Font* CInstAllEdit::R2L_GetFont(TriggerId id, float scale, int i) {
  const EditFontSpec spec = ParseEditFont(R2L_GetString(id, i), false, EditNumberRule::Atof);
  m_fontCache.reset();
  m_fontCache.reset(MakeEditFont(spec, scale));
  return m_fontCache.get();
}

Gdiplus::StringFormat* CInstAllEdit::R2L_GetStringFormat(TriggerId id, int i) {
  const EditFormatSpec spec = ParseEditStringFormat(R2L_GetString(id, i));
  m_formatCache.reset();
  m_formatCache.reset(MakeEditStringFormat(spec));
  return m_formatCache.get();
}

// Does not pull; it parses the string as last set, and only when it has changed. An empty string
// gives null, and the flag is cleared in that case too, so the answer is remembered.
FloatArray* CInstAllEdit::R2L_GetFloatArray(TriggerId, int) {
  if (m_floatArrayDirty) {
    m_floatArrayDirty = false;
    m_floatArray.reset();
    if (!m_stringValue.IsEmpty()) {
      m_floatArray = std::make_unique<FloatArray>();
      for (const CString& item : SplitEditItems(m_stringValue))
        m_floatArray->push_back(static_cast<float>(ReadEditNumber(item, EditNumberRule::Atof)));
    }
  }
  return m_floatArray.get();
}

IntArray* CInstAllEdit::R2L_GetIntArray(TriggerId, int) {
  // Each array has its own flag, so reading one leaves the others due for parsing.
  if (m_intArrayDirty) {
    m_intArrayDirty = false;
    m_intArray.reset();
    if (!m_stringValue.IsEmpty()) {
      m_intArray = std::make_unique<IntArray>();
      for (const CString& item : SplitEditItems(m_stringValue)) m_intArray->push_back(ReadEditInt(item));
    }
  }
  return m_intArray.get();
}

StringArray* CInstAllEdit::R2L_GetStringArray(TriggerId, int) {
  if (m_stringArrayDirty) {
    m_stringArrayDirty = false;
    m_stringArray.reset();
    if (!m_stringValue.IsEmpty()) m_stringArray = std::make_unique<StringArray>(SplitEditItems(m_stringValue));
  }
  return m_stringArray.get();
}

// --- Triggers -------------------------------------------------------------------------------------------

void CInstAllEdit::L2R_TriggerId(TriggerId id, int) {
  // The id is noted first so that requests it causes do not pull again, and the value is pulled
  // and formatted before the output fires so that readers find it ready.
  m_lastTriggerId = id;
  Pull(id);
  Format();
  FireValue(id);
  PassToPropertyItems(id);
  if (GetSynth() && InShownModule() && m_width > 1.0f) RequestRepaint();
}

void CInstAllEdit::L2R_TriggerId2(TriggerId id, CMidiMessage* message, int) {
  if (message && MidiMessageText(*message, &m_text)) Pull(id);
  // The trigger goes on even when there is no message or the message yields no text.
  FireValue(id);
  if (InShownModule()) RepaintNow();
}

void CInstAllEdit::SetPropertyValue(int32_t id, int32_t) {
  CPropertyItems* items = GetPropertyItems();
  // A value coming back with the component's own latest id is dropped, which ends the circle
  // between this component and its property items.
  if (!items || id == m_lastTriggerId) return;
  m_lastTriggerId = id;
  switch (m_kind) {
    case CT_Float: m_floatValue = items->GetFloat(id, 0); break;
    case CT_Int: m_intValue = items->GetInt(id, 0); break;
    case CT_Boolean: m_boolValue = items->GetBoolean(id, 0) ? 1 : 0; break;
    default: m_stringValue = items->GetString(id, 0); break;
  }
  Format();
  // Only the output is told; the property items are where the value came from.
  FireValue(id);
  if (InShownModule()) RepaintNow();
}

void CInstAllEdit::CreatePropertyModule() {
  BuildPropertyModule(m_kind == CT_Boolean ? kBoolModuleResource : kModuleResource);
}

// --- Repaint ---------------------------------------------------------------------------------------------

bool CInstAllEdit::InShownModule() {
  IEngineServices* engine = GetEngine();
  return engine && GetParent() && engine->IsCurrentModule(GetParent());
}

void CInstAllEdit::RepaintNow() {
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
}

void CInstAllEdit::RequestRepaint() {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  // While MIDI input is active the repaint waits for the editor's idle time. The flag allows one
  // queued task however many triggers arrive, and without an editor no repaint is requested.
  if (MidiInputActive) {
    IEngineEditor* editor = GetEngineEditor(engine);
    if (!m_redrawPending && editor) {
      m_redrawPending = 1;
      editor->AddIdleTask(this);
    }
    return;
  }
  if (IModuleEngine* modules = GetModuleEngine(GetSynth())) modules->QueueViewRedraw(this, Gdiplus::RectF(), 0);
}

bool CInstAllEdit::OnIdle() {
  // The user may have moved to another module since the task was queued, so this is checked again.
  if (InShownModule()) RepaintNow();
  m_redrawPending = 0;
  return true;
}

// --- Mouse and in-place editing ------------------------------------------------------------------------

float CInstAllEdit::DragStep(bool isFloat, float u, float v, bool ctrl) {
  // Vertical movement of up to 1 counts as none: the step is 0 and the value stays at its start.
  if (std::fabs(v) <= 1.0f) return 0.0f;
  // Both cuts go toward zero: u 9.7 gives 2, and -9.7 gives -2.
  const int quarter = static_cast<int>(std::trunc(u)) / 4;
  if (isFloat) {
    if (ctrl) {
      // Ctrl keeps the steps to powers of ten: u 9 gives 100 and u -9 gives 0.01, held between
      // 0.000001 and 100000.
      if (u > 0.0f) return static_cast<float>(std::min(std::pow(10.0, quarter), 100000.0));
      if (u == 0.0f) return 1.0f;
      return static_cast<float>(1.0 / std::min(std::pow(10.0, -quarter), 1000000.0));
    }
    // Without Ctrl the step changes smoothly: to the right it is the distance itself, so 20 gives
    // 20; to the left it shrinks tenfold for every 10, so -20 gives 0.01.
    if (u > 0.0f) return u;
    if (u == 0.0f) return 0.0f;
    return static_cast<float>(1.0 / std::pow(10.0, std::fabs(u) / 10.0));
  }
  // Past the dead zone an int step is at least 1, since a smaller one could not show. At u 2 it is
  // 1 with Ctrl and about 3.16 without.
  if (ctrl) return u > 0.0f ? static_cast<float>(std::min(std::pow(10.0, quarter), 100000.0)) : 1.0f;
  return u > 0.0f ? static_cast<float>(std::min(std::pow(10.0, u * 0.25), 100000.0)) : 1.0f;
}

float CInstAllEdit::DragFloatValue(float start, float v, float step) { return start - std::trunc(v) * step; }

int32_t CInstAllEdit::DragIntValue(float start, float v, float step) {
  // Worked in double so that a large product reaches SaturatedInt instead of overflowing. Start
  // 10, v -3.7 and step 1 give -3, then -3.5 cut to -3, and so 13.
  const double moved = std::trunc(static_cast<double>(std::trunc(v)) * step - 0.5);
  return SaturatedInt(std::trunc(static_cast<double>(start) - moved));
}

void CInstAllEdit::Drag(Gdiplus::PointF position) {
  const float ppg = GetParent() ? GetParent()->GetZoom() : 8.0f;
  // Grid distance times zoom gives pixels, and an eighth of that is the unit of the drag: one grid
  // unit counts as 1 at zoom 8 and as 2 at zoom 16. The same hand movement thus has the same
  // effect at any zoom.
  const float u = (position.X - m_dragStartX) * ppg * 0.125f;
  const float v = (position.Y - m_dragStartY) * ppg * 0.125f;
  const bool ctrl = GetKeyState(kAllEditVkControl) < 0;
  const bool shift = GetKeyState(kAllEditVkShift) < 0;
  // Shift holds the step of the previous move, so sideways movement no longer alters it.
  const float step = shift ? m_dragStep : DragStep(m_kind == CT_Float, u, v, ctrl);
  m_dragStep = step;
  if (m_kind == CT_Float) {
    // Computed from the start value and the whole distance, not from the last move, so rounding
    // does not build up over a long drag.
    m_floatValue = DragFloatValue(m_dragStartValue, v, step);
    Format();
  } else {
    m_intValue = DragIntValue(m_dragStartValue, v, step);
    m_text.Format("%d", m_intValue);
  }
  RepaintNow();
  m_lastTriggerId = NewTriggerId();
  FireValue(m_lastTriggerId);
  PassToPropertyItems(m_lastTriggerId);
  if (IEngineEditor* editor = GetEngineEditor(GetEngine()))
    if (ISchematicWindow* window = editor->GetSchematicWindow()) window->UpdateNavigator(true);
}

void CInstAllEdit::ToggleBoolean() {
  const CString oldText = m_text;
  m_boolValue = m_boolValue ? 0 : 1;
  m_text = m_boolValue ? "True" : "False";
  m_lastTriggerId = NewTriggerId();
  FireValue(m_lastTriggerId);
  PassToPropertyItems(m_lastTriggerId);
  // The handler of the notification may lead back into Commit, which must not fire a second time
  // for this click.
  m_busy = 1;
  SendFinishedNotify(oldText, m_text, false, false);
  m_busy = 0;
}

void CInstAllEdit::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event) return;
  const Gdiplus::PointF position = event->position;
  switch (m_kind) {
    case CT_Float:
    case CT_Int:
      if (event->kind == GMEK_LeftDown && !m_dragging) {
        IEngineEditor* editor = GetEngineEditor(GetEngine());
        // A click is left alone while the mouse is already captured through the editor.
        if (editor && editor->GetCaptureHolder()) return;
        // The areas are measured from the component's position, so that is taken off first.
        const Gdiplus::PointF local(position.X - GetX(), position.Y - GetY());
        if (DragArea().Contains(local)) {
          if (editor) editor->CaptureMouse();
          m_dragging = 1;
          // These start values stay fixed for the whole drag. A zero step means that Shift held
          // from the very start moves nothing.
          m_dragStep = 0.0f;
          m_dragStartValue = m_kind == CT_Float ? m_floatValue : static_cast<float>(m_intValue);
          m_dragStartX = position.X;
          m_dragStartY = position.Y;
        } else {
          OpenInPlaceEdit();
        }
      } else if (event->kind == GMEK_CapturedMove && m_dragging) {
        Drag(position);
      } else if (event->kind == GMEK_CaptureEnd && m_dragging) {
        // Cleared before the final Drag so that its repaint already draws the drag area as
        // released.
        m_dragging = 0;
        Drag(position);
      }
      break;
    case CT_Boolean:
      if (event->kind == GMEK_LeftDown) ToggleBoolean();
      break;
    default:
      if (event->kind == GMEK_LeftDown) OpenInPlaceEdit();
      break;
  }
}

void CInstAllEdit::RefreshEdit() { OpenInPlaceEdit(); }

void CInstAllEdit::OpenInPlaceEdit() {
  const Gdiplus::RectF area = TextArea();
  // Written as negated comparisons so that a NaN size is turned away as well as an empty one.
  if (!(area.Width > 1.1920929e-7f) || !(area.Height > 1.1920929e-7f)) return;
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = editor ? editor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  Window* parentWnd = host ? host->GetWnd() : nullptr;
  if (!parentWnd) return;  // the editor needs the schematic window as its parent
  CInstCustom* module = GetParent();
  const float ppg = module ? module->GetZoom() : 8.0f;
  const Gdiplus::PointF scroll = module ? module->GetViewOrigin() : Gdiplus::PointF();
  // Grid position times zoom, less the scroll offset, gives window pixels: x 10 at zoom 8 without
  // scrolling gives 11.25 * 8 = 90.
  const float left = (GetX() + 1.25f) * ppg - scroll.X;
  const float top = GetY() * ppg - scroll.Y;
  const float width = area.Width * ppg;
  const float height = 2.0f * ppg;
  if (!m_inPlaceEdit) m_inPlaceEdit = std::make_unique<CEditAutoClose>(this);
  // The edit object is reused, so a window left from an earlier edit has to go before Create makes
  // a new one.
  if (m_inPlaceEdit->GetWindow()) m_inPlaceEdit->DestroyWindow();
  // If filling the control reports a change, Commit then updates the value without sending
  // anything.
  m_busy = 1;
  // Rounded inward and inset by one pixel on each side: left 90 and width 66 give 91 to 155.
  const CRect rect(static_cast<int>(std::ceil(left + 1.0f)), static_cast<int>(std::ceil(top + 1.0f)),
                   static_cast<int>(std::trunc(left + width)) - 1, static_cast<int>(std::trunc(top + height)) - 1);
  m_inPlaceEdit->m_backColor = GetSchematicThemeColour(186);  // ColorEditPrimitiveEditActiveBackground
  m_inPlaceEdit->m_textColor = GetSchematicThemeColour(187);  // ColorEditPrimitiveEditActiveText
  if (m_inPlaceEdit->Create(kAllEditWsChild | kAllEditWsVisible | ES_AUTOHSCROLL, rect, parentWnd, 1)) {
    m_inPlaceEdit->SetText(m_text.GetString());
    if (Window* edit = m_inPlaceEdit->GetWindow()) WindowSystem::Instance().SetFocus(edit);
    // Selects the whole text, so that typing replaces it.
    m_inPlaceEdit->SetSel(0, -1);
  }
  m_busy = 0;
}

// The value follows each change while the user types. Commit may reformat m_text, but the
// control's own text is not touched.
void CInstAllEdit::OnEditChanged(const CString& text) {
  m_text = text;
  Commit();
  if (EngineSettings().GetNavigatorUpdates() == 0)
    if (IEngineEditor* editor = GetEngineEditor(GetEngine()))
      if (ISchematicWindow* window = editor->GetSchematicWindow()) window->UpdateNavigator(true);
}

void CInstAllEdit::OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) {
  // Only announces the end of the edit, since OnEditChanged has handled the changes; m_busy keeps
  // a Commit caused by the receiver from firing.
  m_busy = 1;
  SendFinishedNotify(startText, finalText, tab, clickedOutside);
  m_busy = 0;
}

void CInstAllEdit::SendFinishedNotify(const CString& startText, const CString& finalText, bool tab,
                                      bool clickedOutside) {
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = editor ? editor->GetSchematicWindow() : nullptr;
  // Without a schematic window there is no receiver, and the notification is dropped.
  if (!window) return;
  ISchematicControlParent* host = window->GetControlParent();
  Window* wnd = host ? host->GetWnd() : nullptr;
  if (!wnd) return;
  SEditFinishedNotify record;
  record.header = NMHDR{wnd, wnd->GetDlgCtrlID(), 0};
  record.component = this;
  record.startText = startText;
  record.finalText = finalText;
  record.tab = tab;
  record.clickedOutside = clickedOutside;
  // SendMessage returns only after the receiver has handled the message, so the record can live on
  // the stack; a receiver must copy what it wants to keep.
  wnd->SendMessage(WM_NOTIFY, kEditFinishedNotify, reinterpret_cast<LPARAM>(&record));
}
