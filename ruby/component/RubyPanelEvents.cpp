/*
 * Carries panel calls between the GUI thread and a script. Drawing and view size notices go to the
 * script first and then to the View outputs; mouse events and hit queries go to the outputs first
 * and reach the script only if no output took them. Script calls are posted to the Ruby thread
 * through m_inst, and their answers decide whether an event is handled. A draw shares its graphics
 * through m_draw, which is filled before the post and emptied after it. The CInstRubyEdit link
 * operations at the end mostly forward to m_panel.
 */
#include "ruby/component/RubyPanelEvents.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyComponentItems.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"

namespace rubypanel {

struct SCursorName {
  const char* name;
  int32_t kind;
};
// Names must be lower case here, because the lookup lowers only the script's text. Several names
// may share a kind: "hidden", "none" and "null" all give 14.
const SCursorName kCursorNames[] = {
    {"ibeam", 1},      {"pointer", 2},    {"handpointer", 3}, {"move", 4},        {"pointeradd", 5},
    {"pointerdel", 6}, {"smallpointer", 7}, {"resizeew", 8},  {"resizens", 9},    {"handopen", 10},
    {"handclosed", 11}, {"crosshair", 12}, {"deny", 13},      {"hidden", 14},     {"none", 14},
    {"null", 14},
};

// The mouse methods by event kind; captured kinds skip the position query.
struct SMouseMethod {
  ERubyEventMethod method;
  bool captured;
};
// Indexed directly by event kind, so the rows must stay in the order of the GMEK values, starting
// at 0.
const SMouseMethod kMouseMethods[] = {
    {ERubyEventMethod::MouseLDown, false},        // GMEK_LeftDown
    {ERubyEventMethod::MouseLUp, false},          // GMEK_LeftUp
    {ERubyEventMethod::MouseLUpCaptured, true},   // GMEK_CaptureEnd
    {ERubyEventMethod::MouseMove, false},         // GMEK_Move
    {ERubyEventMethod::MouseMoveCaptured, true},  // GMEK_CapturedMove
    {ERubyEventMethod::MouseRDown, false},        // GMEK_RightDown
    {ERubyEventMethod::MouseRUp, false},          // GMEK_RightUp
    {ERubyEventMethod::MouseLDouble, false},      // GMEK_LeftDoubleClick
    {ERubyEventMethod::MouseRDouble, false},      // GMEK_RightDoubleClick
    {ERubyEventMethod::MouseWheel, false},        // GMEK_Wheel
    {ERubyEventMethod::MouseWheelCaptured, true}, // GMEK_CapturedWheel
};

// A method call whose item owns the dropped file names that one of its arguments points at: an
// item whose poster gave up may still run after the event is gone.
class CFilesMethodItem : public CTimedEventRunRubyMethod {
 public:
  CFilesMethodItem(CInst* target, const CString& name, StringArray files)
      : CTimedEventRunRubyMethod(target, name), files(std::move(files)) {}
  StringArray files;
};

// Stricter than the hit test in PositionInfo: an Int 2 is no yes here, while isInMousePoint counts
// any nonzero Int as a hit.
bool AnswersYes(const SRubyValueRecord& answer) {
  return (answer.type == CT_Boolean && answer.payload.b) || (answer.type == CT_Int && answer.payload.i == 1);
}

template <typename Fn>
void ForEachViewOutput(CInst* inst, Fn fn) {
  for (CConnectorOut* out : inst->GetOutputs())
    if (out->GetDataType() == CT_View) fn(out);
}

}  // namespace rubypanel

int32_t RubyCursorKindFromName(const CString& name) {
  std::string lower = name.str();
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF. "HandPointer" becomes "handpointer" and gives 3.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const rubypanel::SCursorName& row : rubypanel::kCursorNames)
    if (lower == row.name) return row.kind;
  return 0;
}

// --- Drawing ----------------------------------------------------------------------------------------

void CRubyPanelEvents::Draw(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int input,
                            const Gdiplus::RectF* clip) {
  // Without a graphics, a script object or a draw method only the script's part is skipped; the
  // View outputs further down still get the call.
  if (g && m_inst->m_hasObject && m_inst->HasMethod(ERubyEventMethod::Draw)) {
    Gdiplus::Region savedClip;
    // Clip, smoothing and text hint are saved because the script draws on the caller's own
    // graphics and may change them; the View outputs must find them as they were.
    g->GetClip(&savedClip);
    const Gdiplus::SmoothingMode smoothing = g->GetSmoothingMode();
    const Gdiplus::TextRenderingHint hint = g->GetTextRenderingHint();
    Gdiplus::RectF area;
    const bool hasArea = InputViewArea(stamp, input, area);
    {
      std::lock_guard<std::mutex> lock(m_drawMutex);
      m_draw.graphics = g;
      m_draw.scale = scale;
      // Without a view area the script still draws, with a View of size 0 by 0.
      m_draw.view = Gdiplus::RectF(x, y, hasArea ? area.Width : 0.0f, hasArea ? area.Height : 0.0f);
    }
    const bool translated = x != 0.0f || y != 0.0f;
    // Prepended, so the shift applies before the caller's transform: with x 16, a point drawn at
    // 16 lands on the caller's 0.
    if (translated) g->TranslateTransform(-x, -y, Gdiplus::MatrixOrderPrepend);
    const CString name = m_inst->GetInput(input) ? m_inst->GetConnectorName(true, input) : CString();
    m_inst->RunOnRubyThread(new CTimedEventRunRubyDraw(m_inst, input, name));
    // The graphics is ours again: no View may reach it from here on, also when the draw item
    // runs late.
    {
      std::lock_guard<std::mutex> lock(m_drawMutex);
      m_draw.graphics = nullptr;
    }
    // Emptying m_draw stops an item that has not yet taken the graphics; this call deals with a
    // View that already holds it.
    RubyViewClearGraphics(g);
    // The shift is undone before SetClip, since GDI+ reads a clip region in the current world
    // coordinates and savedClip was taken before the shift.
    if (translated) g->TranslateTransform(x, y, Gdiplus::MatrixOrderPrepend);
    g->SetClip(&savedClip);
    g->SetSmoothingMode(smoothing);
    g->SetTextRenderingHint(hint);
  }
  rubypanel::ForEachViewOutput(m_inst, [&](CConnectorOut* out) { out->L2R_TriggerId4(stamp, g, x, y, scale, clip); });
}

void CRubyPanelEvents::RunDraw(int input, const CString& name) {
  CInstRubyEdit* inst = m_inst;
  if (NIL_P(inst->GetScriptObject())) return;
  // Runs before the context is read, so the graphics may be withdrawn while this is working; that
  // is why it is checked again below.
  inst->UpdateInstanceVariables();
  const int32_t arity = inst->MethodArity("draw");
  if (arity == -999) return;
  SDrawContext context;
  {
    std::lock_guard<std::mutex> lock(m_drawMutex);
    context = m_draw;
  }
  if (!context.graphics) return;  // the paint that posted this has finished
  RubyViewData data;
  data.gridStep = context.scale;
  data.originX = context.view.X;
  data.originY = context.view.Y;
  data.width = context.view.Width;
  data.height = context.view.Height;
  VALUE view = RubyViewFromData(data);
  RubyViewData* record = RubyViewDataOf(view);
  {
    // The graphics is read afresh instead of from context, and stored while m_drawMutex is held.
    // If Draw empties m_draw first, the View gets null; if this block comes first, Draw's later
    // RubyViewClearGraphics finds the graphics in the record.
    std::lock_guard<std::mutex> lock(m_drawMutex);
    RubyViewGraphicsLock graphicsLock;
    record->graphics = m_draw.graphics;  // null when the poster gave up meanwhile
  }
  const VALUE argv[2] = {ToRubyValue(SRubyValueRecord::InputReference(input, name)), view};
  bool raised = false;
  // A draw method with one parameter gets just the View, which is argv[1]; any other arity gets
  // the input reference and the View.
  inst->TimedCall(rb_intern("draw"), arity == 1 ? 1 : 2, arity == 1 ? &argv[1] : argv, &raised);
  {
    RubyViewGraphicsLock graphicsLock;
    // The script may have kept the View in a variable, so it must lose the graphics even though
    // the object lives on.
    record->graphics = nullptr;
  }
  RB_GC_GUARD(view);
  // The first error stays on show: when the component is halted or already has an error text, the
  // new exception is only cleared from $!, so it cannot be taken for the error of a later call.
  if (raised) {
    if (!inst->m_halted && inst->GetErrorText().IsEmpty()) {
      inst->BuildErrorText("draw");
      inst->RedrawLowerPane();
    } else {
      rb_set_errinfo(Qnil);
    }
  }
  // Outputs the script set while drawing become visible to pulls through this refresh.
  if (!inst->m_halted) inst->RefreshOutputSnapshot();
}

// --- Mouse ------------------------------------------------------------------------------------------

bool CRubyPanelEvents::InputViewArea(TriggerId id, int input, Gdiplus::RectF& area) {
  CConnectorIn* in = m_inst->GetInput(input);
  const Gdiplus::RectF* found = in ? in->R2L_GetViewArea(id) : nullptr;
  if (!found) return false;
  // Copied out, so callers never keep a pointer to the rectangle of the connected component.
  area = *found;
  return true;
}

bool CRubyPanelEvents::CallAnswering(const char* name, const std::vector<SRubyValueRecord>& args) {
  return rubypanel::AnswersYes(m_inst->PostMethodCall(name, args));
}

void CRubyPanelEvents::MouseEvent(TriggerId id, CGuiMouseEvent* event, int input) {
  if (!event) return;
  // Each View output sees the event, even after another has marked it handled; the script gets it
  // only if it is still unhandled afterwards.
  rubypanel::ForEachViewOutput(m_inst, [&](CConnectorOut* out) { out->L2R_TriggerId3(id, event); });
  if (event->handled || !m_inst->m_hasObject) return;
  // File events have no row in kMouseMethods, so they must branch off before the range check
  // below.
  if (event->kind >= GMEK_FilesDragOver && event->kind <= GMEK_FilesDropped) {
    FilesEvent(id, event, input);
    return;
  }
  if (event->kind < 0 || event->kind >= static_cast<int32_t>(std::size(rubypanel::kMouseMethods))) return;
  // Comes before the HasMethod test, so a script that has mouseEnter or mouseLeave but no move
  // method is still told.
  if (event->kind == GMEK_Move || event->kind == GMEK_CapturedMove) CheckEnterLeave(id, event, input);
  const rubypanel::SMouseMethod& row = rubypanel::kMouseMethods[event->kind];
  if (!m_inst->HasMethod(row.method)) return;
  // An uncaptured event needs a hit at its position, from a View output or from isInMousePoint. A
  // script without that method gets none where no output answers. Captured events skip this, so a
  // drag can go on outside the shape.
  if (!row.captured && !PositionInfo(id, event->position, input)) return;
  const CString name = m_inst->GetInput(input) ? m_inst->GetConnectorName(true, input) : CString();
  std::vector<SRubyValueRecord> args{SRubyValueRecord::InputReference(input, name),
                                     SRubyValueRecord::Float(event->position.X),
                                     SRubyValueRecord::Float(event->position.Y)};
  if (event->kind == GMEK_Wheel || event->kind == GMEK_CapturedWheel)
    args.push_back(SRubyValueRecord::Float(event->wheel));
  if (CallAnswering(RubyEventMethodName(row.method), args)) event->handled = true;
}

void CRubyPanelEvents::CheckEnterLeave(TriggerId id, CGuiMouseEvent* event, int input) {
  Gdiplus::RectF area;
  const float x = event->position.X, y = event->position.Y;
  // The right and bottom edges are outside: with width 10, x 0 is inside and x 10 is not. An input
  // without a view area counts as outside.
  const bool inside = InputViewArea(id, input, area) && x >= 0.0f && x < area.Width && y >= 0.0f && y < area.Height;
  if (inside == m_mouseInside) return;
  // Updated even if the script lacks the method, so the next crossing is still recognised. Only
  // changes are reported, and the answer is not used.
  m_mouseInside = inside;
  const ERubyEventMethod method = inside ? ERubyEventMethod::MouseEnter : ERubyEventMethod::MouseLeave;
  if (!m_inst->HasMethod(method)) return;
  const CString name = m_inst->GetInput(input) ? m_inst->GetConnectorName(true, input) : CString();
  m_inst->PostMethodCall(RubyEventMethodName(method), {SRubyValueRecord::InputReference(input, name)});
}

void CRubyPanelEvents::FilesEvent(TriggerId id, CGuiMouseEvent* event, int input) {
  Gdiplus::RectF area;
  const float x = event->position.X, y = event->position.Y;
  const bool inside = InputViewArea(id, input, area) && x >= 0.0f && x < area.Width && y >= 0.0f && y < area.Height;
  // The four arguments: input reference, x, y and the file names (owned by the posted item).
  auto call = [&](ERubyEventMethod method) {
    const CString name = m_inst->GetInput(input) ? m_inst->GetConnectorName(true, input) : CString();
    auto* item = new rubypanel::CFilesMethodItem(m_inst, RubyEventMethodName(method), event->droppedFiles);
    // The last argument points into the item's own files member, so it stays valid for as long as
    // the item does.
    item->args = {SRubyValueRecord::InputReference(input, name), SRubyValueRecord::Float(x),
                  SRubyValueRecord::Float(y), SRubyValueRecord::Pointer(CT_StringArray, &item->files)};
    SRubyValueRecord answer;
    item->result = &answer;
    m_inst->RunOnRubyThread(item);
    const bool yes = rubypanel::AnswersYes(answer);
    if (yes) event->handled = true;
    return yes;
  };
  switch (event->kind) {
    case GMEK_FilesDropped:
      // A drop outside the area calls nothing, but it ends the drag state like any other drop.
      if (inside && m_inst->HasMethod(ERubyEventMethod::MouseDrop)) call(ERubyEventMethod::MouseDrop);
      m_dragOver = false;
      break;
    case GMEK_FilesLeft:
      // Called whether or not the script accepted the drag before, unlike the leave inside the
      // drag-over case.
      if (m_inst->HasMethod(ERubyEventMethod::MouseDragLeave)) call(ERubyEventMethod::MouseDragLeave);
      m_dragOver = false;
      break;
    default:  // GMEK_FilesDragOver
      // The state follows the latest answer: a script that accepts at one point and declines at
      // the next is no longer being dragged over.
      if (inside) {
        if (m_inst->HasMethod(ERubyEventMethod::MouseDragOver) && call(ERubyEventMethod::MouseDragOver))
          m_dragOver = true;
        else
          m_dragOver = event->handled;
      } else if (m_dragOver) {
        // Files moved off the area while still over the panel. Clearing m_dragOver makes this a
        // single call, however many drag-over events follow outside.
        if (m_inst->HasMethod(ERubyEventMethod::MouseDragLeave)) call(ERubyEventMethod::MouseDragLeave);
        m_dragOver = false;
      }
      break;
  }
}

CMousePositionInfo* CRubyPanelEvents::PositionInfo(TriggerId id, Gdiplus::PointF point, int input) {
  const std::vector<CConnectorOut*>& outs = m_inst->GetOutputs();
  // Draw calls the outputs first to last, so the last one paints on top and is asked first.
  for (auto it = outs.rbegin(); it != outs.rend(); ++it) {
    if ((*it)->GetDataType() != CT_View) continue;
    if (CMousePositionInfo* info = (*it)->L2R_GetMousePositionInfo(id, point)) return info;
  }
  if (!m_inst->HasMethod(ERubyEventMethod::IsInMousePoint)) return nullptr;
  const CString name = m_inst->GetInput(input) ? m_inst->GetConnectorName(true, input) : CString();
  const std::vector<SRubyValueRecord> args{SRubyValueRecord::InputReference(input, name),
                                           SRubyValueRecord::Float(point.X), SRubyValueRecord::Float(point.Y)};
  const SRubyValueRecord inside = m_inst->PostMethodCall("isInMousePoint", args);
  if (!((inside.type == CT_Boolean && inside.payload.b) || (inside.type == CT_Int && inside.payload.i != 0)))
    return nullptr;
  GuiHitInfo& hit = m_inst->GetHitInfo();
  // The record belongs to the component and is reused by each query, so cursor and tooltip are
  // reset; otherwise a script without those methods would show earlier answers.
  hit.cursor = 0;
  hit.tooltip = CString();
  if (m_inst->HasMethod(ERubyEventMethod::MouseCursor)) {
    const SRubyValueRecord cursor = m_inst->PostMethodCall("mouseCursor", args);
    // An Int is taken as the cursor kind as it stands, a String goes through the name table, and
    // any other type leaves 0.
    if (cursor.type == CT_Int)
      hit.cursor = cursor.payload.i;
    else if (cursor.type == CT_String)
      hit.cursor = RubyCursorKindFromName(cursor.text);
  }
  if (m_inst->HasMethod(ERubyEventMethod::MouseTooltip)) {
    const SRubyValueRecord tooltip = m_inst->PostMethodCall("mouseTooltip", args);
    if (tooltip.type == CT_String) hit.tooltip = tooltip.text;
  }
  // Points at the component's single hit record, which the next script hit overwrites; use it
  // before asking again.
  return AsPositionInfo(&hit);
}

// --- View size and pass-through ---------------------------------------------------------------------

void CRubyPanelEvents::ViewAreaChanged(TriggerId id, int input) {
  Gdiplus::RectF area;
  // Only the script's call depends on a known area; the View outputs are notified in any case.
  if (m_inst->GetInput(input) && m_inst->HasMethod(ERubyEventMethod::ViewSize) && InputViewArea(id, input, area)) {
    m_inst->PostMethodCall("viewSize", {SRubyValueRecord::InputReference(input, m_inst->GetConnectorName(true, input)),
                                        SRubyValueRecord::Float(area.X), SRubyValueRecord::Float(area.Y),
                                        SRubyValueRecord::Float(area.Width), SRubyValueRecord::Float(area.Height)});
  }
  rubypanel::ForEachViewOutput(m_inst, [&](CConnectorOut* out) { out->L2R_ViewAreaChanged(id); });
}

void CRubyPanelEvents::PassGuiItems(TriggerId id, CGuiItemList* items) {
  rubypanel::ForEachViewOutput(m_inst, [&](CConnectorOut* out) { out->L2R_GetGuiItems(id, items); });
}

void CRubyPanelEvents::PassWirelessOuts(TriggerId id, WirelessOutList* list) {
  rubypanel::ForEachViewOutput(m_inst, [&](CConnectorOut* out) { out->L2R_GetWirelessOuts(id, list); });
}

// --- The component's link operations for the panel ---------------------------------------------------

void CInstRubyEdit::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                   const Gdiplus::RectF* clip) {
  m_panel.Draw(stamp, g, x, y, scale, i, clip);
}
void CInstRubyEdit::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) { m_panel.MouseEvent(id, event, i); }
CMousePositionInfo* CInstRubyEdit::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) {
  return m_panel.PositionInfo(id, point, i);
}
void CInstRubyEdit::L2R_ViewAreaChanged(TriggerId id, int i) { m_panel.ViewAreaChanged(id, i); }
// The input index is dropped: items from any View input go to all View outputs.
void CInstRubyEdit::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) { m_panel.PassGuiItems(id, items); }
void CInstRubyEdit::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) {
  m_panel.PassWirelessOuts(id, list);
}

// A Colour output answers the colour of a Color object it holds (exact class); anything else null.
ARGBValue* CInstRubyEdit::R2L_GetColor(TriggerId, int i) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i));
  if (!out || out->GetDataType() != CT_Colour) return nullptr;
  std::lock_guard<std::mutex> l(m_mutex);
  if (i >= static_cast<int>(m_snapshot.size()) || !m_snapshot[i].hasColor) return nullptr;
  // The caller gets a pointer to the holder's copy, as the snapshot may change once the lock is
  // released. The next successful pull of this output overwrites it.
  m_holders[i]->color = m_snapshot[i].color;
  return &m_holders[i]->color;
}
