// The component handle: type tests, geometry, structure edits, index paths, synchronised copies,
// mouse forwarding and texts. Connector and link edits are in InstHandleLinks.cpp.
#include "editor/handle/InstHandle.h"
#include "editor/handle/TypeIds.h"

#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/modules/SchematicContents.h"
#include "engine/panels/PropertyItems.h"
#include "engine/synth/Synth.h"
#include "platform/base/DebugOutput.h"
#include "ruby/component/InstRubyEdit.h"

namespace {

using TypeIds::kModuleInput;
using TypeIds::kModuleOutput;
using TypeIds::kModuleWirelessOut;
using TypeIds::kUpWirelessOut;
using TypeIds::kWirelessIn;
constexpr int kRubyType = TypeIds::kRubyComponent;

const char kNoName[] = "[noname]";
const char kModuleHelp[] =
    "Module component - these are built from low-level primitives and other modules. Double-click to go inside";
const char kSupersededHelp[] =
    "SUPERCEDED\nThis component is either no longer supported or has been replaced by an updated version.";
const char kErrorWarning[] =
    "\nWARNING: module contains one or more errors. Navigate inside and look for any Ruby components with errors, "
    "infinite loops (dotted red links) or sub modules which themselves show an error";
const char kLabelSeparator[] = "\\n";  // backslash and letter n, not a line feed
const char kSyncTrace[] = "=============== CanSyncWith failed when comparing links\r\n";

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

int PositionIn(const std::vector<CInst*>& children, const CInst* inst) {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == inst) return static_cast<int>(i);
  return -1;
}

// The code text that decides whether two code components are copies of one another.
bool SameCode(CInst* a, CInst* b, int type) {
  // One type id serves both components, because CanSyncWith has already found their types equal.
  if (type == CInstStreamCode::kAssemblerTypeId || type == CInstStreamCode::kDspTypeId) {
    auto* ca = dynamic_cast<CInstStreamCode*>(a);
    auto* cb = dynamic_cast<CInstStreamCode*>(b);
    // At least one cast failed here, so the pointers are equal only when both failed; one failure
    // alone counts as different code.
    if (!ca || !cb) return ca == cb;
    return ca->GetState().text == cb->GetState().text;
  }
  if (type == kRubyType) {
    auto* ra = dynamic_cast<CInstRubyEdit*>(a);
    auto* rb = dynamic_cast<CInstRubyEdit*>(b);
    if (!ra || !rb) return ra == rb;
    return ra->GetCodeText() == rb->GetCodeText();
  }
  // Other types have no code text to compare here, so their type and the caller's other checks
  // decide.
  return true;
}

// The name a module boundary primitive gives the module's pin.
CString BoundaryPinName(CInst* boundary) {
  // The name is held by the enclosing module's connector, not by the boundary primitive, so it is
  // looked up through the parent. A component that is neither kind of boundary, or has no matching
  // connector, gives an empty name.
  CInstCustom* module = boundary ? boundary->GetParent() : nullptr;
  if (!module) return CString();
  CConnectorBase* pin = nullptr;
  if (auto* in = dynamic_cast<CInstAllIn*>(boundary)) pin = module->FindInputConnectorOfBoundary(in);
  else if (auto* out = dynamic_cast<CInstAllOut*>(boundary)) pin = module->FindOutputConnectorOfBoundary(out);
  return pin ? pin->GetOwnName() : CString();
}

// True when a module below `module` other than `skip` carries the id.
bool HoldsSyncIdBelow(CInstCustom* module, int16_t id, const CInstCustom* skip) {
  // The module passed in is not tested itself; callers do that. Leaving out `skip` also leaves out
  // everything inside it, so a module is never taken for its own partner.
  for (CInst* child : module->GetContents()->GetChildren()) {
    if (!child || !child->CanOpenModule() || child == skip) continue;
    auto* inner = static_cast<CInstCustom*>(child);
    if (inner->GetSyncId() == id || HoldsSyncIdBelow(inner, id, skip)) return true;
  }
  return false;
}

}  // namespace

// The gate for the module-only operations: they test this result for null instead of casting
// themselves. The static cast relies on CanOpenModule being true for CInstCustom objects only.
CInstCustom* CInstHandle::Module() const {
  return inst && inst->CanOpenModule() ? static_cast<CInstCustom*>(inst) : nullptr;
}

// Compares rounded positions, so components at x 2.6 and 3.4 both count as 3 and are ordered by y.
// Two different components at the same rounded place are equivalent here although operator== tells
// them apart, so this suits sorting but not the keys of a set or map.
bool CInstHandle::operator<(const CInstHandle& other) const {
  const SIntRect a = GetRect(), b = other.GetRect();
  if (a.x != b.x) return a.x < b.x;
  return a.y < b.y;
}

int CInstHandle::FindInList(const HandleList& list) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].inst == inst) return static_cast<int>(i);
  return -1;
}

CInstHandle CInstHandle::GetParent() const { return CInstHandle(inst ? inst->GetParent() : nullptr); }

// The symbol is checked first; a component without one reports 0, as an empty handle does.
int CInstHandle::GetTypeId() const { return inst && inst->GetSymbol() ? inst->GetTypeId() : 0; }

// --- Type tests --------------------------------------------------------------------------------

bool CInstHandle::IsModule() const { return Module() != nullptr; }
bool CInstHandle::IsWireless() const {
  const int t = GetTypeId();
  return t == kModuleWirelessOut || t == kWirelessIn || t == kUpWirelessOut;
}
bool CInstHandle::IsWirelessOutput() const { return GetTypeId() == kModuleWirelessOut || GetTypeId() == kUpWirelessOut; }
bool CInstHandle::IsModuleWirelessOutput() const { return GetTypeId() == kModuleWirelessOut; }
bool CInstHandle::IsUpWirelessOutput() const { return GetTypeId() == kUpWirelessOut; }
bool CInstHandle::IsProperty() const { return inst && inst->IsProperty(); }
bool CInstHandle::CanBeProperty() const { return inst && inst->CanBeProperty(); }
bool CInstHandle::IsEditBox() const { return inst && inst->IsEditBox(); }
bool CInstHandle::IsResizable() const { return inst && inst->IsResizable(); }
bool CInstHandle::HasVariableConnectors() const { return inst && inst->HasVariableConnectors(); }
bool CInstHandle::HasUpWirelessOut() const { return Module() && Module()->HasUpWirelessOut(); }

// --- Geometry ----------------------------------------------------------------------------------

SIntRect CInstHandle::GetRect() const {
  if (!inst) return {};
  const Gdiplus::RectF r = inst->GetRect(1.0f);
  return {Round(r.X), Round(r.Y), Round(r.Width), Round(r.Height)};
}

// Scales the rounded rectangle, so edges fall on whole grid units: a width of 3.4 at scale 10
// gives 30, not 34.
Gdiplus::RectF CInstHandle::GetScaledRect(float scale) const {
  const SIntRect r = GetRect();
  return Gdiplus::RectF(r.x * scale, r.y * scale, r.width * scale, r.height * scale);
}

// A component that is not a module has no zoom of its own and reports 8 pixels per grid unit.
float CInstHandle::GetGridSize() const { return Module() ? Module()->GetZoom() : 8.0f; }

void CInstHandle::SetGridSize(float value) const {
  // The zoom never goes below 1: 0.25 is stored as 1. A NaN fails the comparison and becomes 1 as
  // well.
  if (Module()) Module()->SetZoom(value > 1.0f ? value : 1.0f);
}

Gdiplus::PointF CInstHandle::GetViewOffset() const { return Module() ? Module()->GetViewOrigin() : Gdiplus::PointF(); }

void CInstHandle::SetViewOffset(Gdiplus::PointF offset) const {
  if (Module()) Module()->SetViewOrigin(offset.X, offset.Y);
}

// Only the width and height are used, each at least 2 grid units; the rectangle's position is
// ignored.
void CInstHandle::SetSize(const SIntRect& rect) const {
  if (!inst) return;
  const int w = rect.width <= 2 ? 2 : rect.width;
  const int h = rect.height <= 2 ? 2 : rect.height;
  inst->SetSize(Gdiplus::SizeF(static_cast<float>(w), static_cast<float>(h)));
}

// Both the present size and the delta are rounded before they are added. A delta of 0.4 on a width
// of 10 leaves 10, and repeating it never adds up, so small movements have to be gathered before
// the call.
void CInstHandle::ResizeBy(Gdiplus::PointF delta) const {
  if (!inst) return;
  const SIntRect r = GetRect();
  int w = Round(delta.X) + r.width, h = Round(delta.Y) + r.height;
  if (w <= 2) w = 2;
  if (h <= 2) h = 2;
  inst->SetSize(Gdiplus::SizeF(static_cast<float>(w), static_cast<float>(h)));
}

Gdiplus::PointF CInstHandle::GetPinPosition(int pin, float scale) const {
  CConnectorBase* c = GetConnector(pin);
  if (!c) return {};
  const Gdiplus::Point p = c->GetPinPos();
  return Gdiplus::PointF(p.X * scale, p.Y * scale);
}

Gdiplus::RectF CInstHandle::GetPinRect(int pin, float scale) const {
  CConnectorBase* c = GetConnector(pin);
  if (!c) return {};
  const Gdiplus::RectF r = c->GetPinRect();
  return Gdiplus::RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
}

// Takes the point back to grid units, where the pin rectangles are kept: (45, 20) at scale 10 is
// tested as (4.5, 2). A zero scale is refused because of the division.
int CInstHandle::PinAt(Gdiplus::PointF point, float scale) const {
  if (!inst || scale == 0.0f) return -1;
  const float x = point.X / scale, y = point.Y / scale;
  for (int pin = 0; pin < GetPinCount(); ++pin) {
    const Gdiplus::RectF r = GetConnector(pin)->GetPinRect();
    // The right and bottom edges are excluded, so a point on the border of two touching pins
    // belongs to one of them. The first pin hit ends the search, and if it is invisible the answer
    // is -1 even when a later pin overlaps it.
    if (x >= r.X && y >= r.Y && x < r.X + r.Width && y < r.Y + r.Height)
      return GetConnector(pin)->GetDataType() == CT_Invisible ? -1 : pin;
  }
  return -1;
}

CConnectorBase* CInstHandle::ConnectorAt(Gdiplus::PointF point, float scale) const { return GetConnector(PinAt(point, scale)); }

void CInstHandle::MoveBy(Gdiplus::PointF offset) const {
  if (inst) inst->MoveBy(offset);
}

// The handle is a square reaching one grid unit in from the bottom right corner and one pixel
// beyond it. With the right edge at 100 and scale 10, x hits from 90 up to but not including 101.
bool CInstHandle::HitTestResizeHandle(Gdiplus::PointF point, float scale) const {
  if (!IsResizable()) return false;
  const Gdiplus::RectF r = GetScaledRect(scale);
  const float left = r.X + r.Width - scale, top = r.Y + r.Height - scale, side = scale + 1.0f;
  return point.X >= left && point.Y >= top && point.X < left + side && point.Y < top + side;
}

// --- Structure edits ---------------------------------------------------------------------------

void CInstHandle::RemoveFromParent() const {
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  if (!parent) return;
  parent->GetContents()->RemoveChild(inst);
  // Runs after the removal, so that the boundary order is worked out from the children that are
  // left.
  parent->SortBoundaryPrimitives();
  // The parent's connectors follow its new boundary.
  parent->SetSize(Gdiplus::SizeF(parent->GetBoxWidth() + 2.0f, parent->GetBoxHeight()));
}

// The parent is read from the component itself, so a removed component can go back only while it
// still points at its former parent.
void CInstHandle::ReinsertIntoParent() const {
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  if (!parent) return;
  parent->GetContents()->InsertChildAt(inst);
  parent->SortBoundaryPrimitives();
}

CInstHandle CInstHandle::CloneInto(const CInstHandle& module) const {
  CInstCustom* target = module.Module();
  if (!inst || !target) return {};
  IEngineServices* engine = target->GetEngine();
  // The engine stays suspended while the target gains the copy. The checks that can return come
  // before this, so each raise is matched by its lower; keep it so when adding an exit. A target
  // without an engine is cloned into directly.
  if (engine) engine->RaiseSuspend();
  CInst* copy = CloneInst(inst, target);
  if (engine) engine->LowerSuspend();
  return CInstHandle(copy);
}

// --- Index paths -------------------------------------------------------------------------------

bool CInstHandle::GetIndexPath(const CInstHandle& root, IndexPath& path) const {
  // Cleared before anything can fail, so a reused path keeps no elements from an earlier call.
  path.clear();
  // The leading :: is needed: without it the name would find this member function instead of the
  // free one. The same holds for ResolveIndexPath and MapToCopy below.
  return inst && ::GetIndexPath(root.inst, inst, path);
}

bool CInstHandle::ResolveIndexPath(const CInstHandle& root, std::span<const int32_t> elements, bool createPropertyModules) {
  CInst* found = ::ResolveIndexPath(root.inst, elements, createPropertyModules);
  if (!found) return false;
  inst = found;
  // The mark belonged to the component addressed before, so it does not pass to the new one.
  highlight = false;
  return true;
}

CInstHandle CInstHandle::MapToCopy(const CInstHandle& fromRoot, const CInstHandle& toRoot) const {
  return CInstHandle(::MapToCopy(inst, fromRoot.inst, toRoot.inst));
}

// Climbs to the outermost ancestor, which may be the component itself, and pins the property items
// of its first property boundary child. Only that first child decides: if it has no items the
// answer is false and later children are not looked at.
bool CInstHandle::KeepEnclosingPropertyModule() const {
  if (!inst) return false;
  CInst* top = inst;
  while (top->GetParent()) top = top->GetParent();
  auto* module = dynamic_cast<CInstCustom*>(top);
  if (!module) return false;
  for (CInst* child : module->GetContents()->GetChildren()) {
    CPropertyItems* items = nullptr;
    if (auto* in = dynamic_cast<CInstAllInProp*>(child)) items = in->GetItems();
    else if (auto* out = dynamic_cast<CInstAllOutProp*>(child)) items = out->GetItems();
    else continue;
    if (!items) return false;
    items->SetPinned(true);
    return true;
  }
  return false;
}

// --- Synchronised copies -----------------------------------------------------------------------

bool CInstHandle::CanSyncWith(const CInstHandle& other) const {
  // Compares structure slot by slot: children and links must agree in list order, so equal
  // contents stored in another order do not match. The labels of the two modules themselves are
  // not compared, only those of their children. The cheap count check comes first and also makes
  // the shared indexes below valid for both lists.
  CInstCustom* a = Module();
  CInstCustom* b = other.Module();
  if (!a || !b) return false;
  const CSchematicContents* ca = a->GetContents();
  const CSchematicContents* cb = b->GetContents();
  if (ca->GetLinks().size() != cb->GetLinks().size() || ca->GetChildCount() != cb->GetChildCount()) return false;
  const std::vector<CInst*>& childrenA = ca->GetChildren();
  const std::vector<CInst*>& childrenB = cb->GetChildren();
  for (size_t i = 0; i < childrenA.size(); ++i) {
    CInst* x = childrenA[i];
    CInst* y = childrenB[i];
    // Two empty slots match; an empty slot against a component does not.
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    if (x->GetX() != y->GetX() || x->GetY() != y->GetY()) return false;
    if (x->GetLabel() != y->GetLabel()) return false;
    if (x->GetInputCount() != y->GetInputCount() || x->GetOutputCount() != y->GetOutputCount()) return false;
    if (!y->CanOpenModule()) {
      if (!x->GetSymbol() || !y->GetSymbol() || x->GetTypeId() != y->GetTypeId()) return false;
      if (!SameCode(x, y, x->GetTypeId())) return false;
    } else if (!CInstHandle(x).CanSyncWith(CInstHandle(y))) {
      return false;
    }
  }
  const int count = ca->GetChildCount();
  // Link ends cannot be compared by pointer, since each copy has its own children; the owner's
  // position in its list stands for it. An end with no owner among the children gets the count,
  // one past the last position: with 5 children, 0 to 4 are real and 5 means not found. Two such
  // ends therefore compare equal.
  auto ownerPosition = [count](const std::vector<CInst*>& children, CConnectorBase* end) {
    const int at = end ? PositionIn(children, end->GetOwner()) : -1;
    if (at < 0) DebugOutput(kSyncTrace);
    return at < 0 ? count : at;
  };
  for (size_t j = 0; j < ca->GetLinks().size(); ++j) {
    CLink* e = ca->GetLinks()[j];
    CLink* f = cb->GetLinks()[j];
    if (e->GetTargetIndex() != f->GetTargetIndex() || e->GetSourcePinIndex() != f->GetSourcePinIndex()) return false;
    if (e->GetSourcePosition() != f->GetSourcePosition() || e->GetTargetPosition() != f->GetTargetPosition()) return false;
    const int sa = ownerPosition(childrenA, e->GetSource());
    const int sb = ownerPosition(childrenB, f->GetSource());
    if (sa != sb) return false;
    const int ta = ownerPosition(childrenA, e->GetTarget());
    const int tb = ownerPosition(childrenB, f->GetTarget());
    if (ta != tb) return false;
  }
  return true;
}

// Zero and negative ids both come out as 0, so callers only need to test for a positive value.
int CInstHandle::GetSyncId() const { return Module() && Module()->GetSyncId() > 0 ? Module()->GetSyncId() : 0; }

void CInstHandle::SetSyncId(int16_t id) const {
  if (Module()) Module()->SetSyncId(id);
}

// An id already given is kept, so calling this again changes nothing. Without a synth there is
// nothing to draw a number from and the module stays as it is.
void CInstHandle::AssignSyncId() const {
  CInstCustom* m = Module();
  if (!m || m->GetSyncId() > 0 || !m->GetSynth()) return;
  m->SetSyncId(m->GetSynth()->NewModuleId());
}

// The tests for a positive id matter: two modules without one both report 0 and would otherwise
// seem to be copies of each other.
bool CInstHandle::SharesSyncId(const CInstHandle& other) const {
  return GetSyncId() > 0 && other.GetSyncId() > 0 && GetSyncId() == other.GetSyncId();
}

// A positive id implies that Module() is not null, which is what allows the call without a further
// test.
int CInstHandle::CountSyncedCopies() const { return GetSyncId() > 0 ? Module()->CountSyncedCopies() : 0; }

bool CInstHandle::HasSyncedCopies() const { return Module() && Module()->HasSyncedCopies(); }

bool CInstHandle::HasSyncedCopyInList(const HandleList& list) const {
  CInstCustom* m = Module();
  if (!m) return false;
  for (const CInstHandle& h : list)
    if (CInstCustom* below = h.Module()) return m->HasSyncedCopyIn(below);
  return false;
}

// Looks at the component itself first, then outwards, so the innermost synchronised module wins;
// an empty handle means there is none.
CInstHandle CInstHandle::FindSyncedAncestor() const {
  if (HasSyncedCopies()) return *this;
  for (CInstCustom* m = inst ? inst->GetParent() : nullptr; m; m = m->GetParent())
    if (CInstHandle(m).HasSyncedCopies()) return CInstHandle(m);
  return {};
}

void CInstHandle::ClearLoneSyncIds(const HandleList& list) const {
  CInstCustom* m = Module();
  if (!m) return;
  // A pasted module stays synchronised when another module of the pasted set, or one below any of
  // them, carries its id: copies pasted together stay copies of one another.
  const int16_t id = m->GetSyncId();
  bool partnered = false;
  for (const CInstHandle& h : list) {
    CInstCustom* entry = h.Module();
    if (!entry || id <= 0) continue;
    // The module's own entry is left out, as its id would always match. Say A and B are pasted, A
    // has id 7 and B contains C with id 7: A is partnered through the search below B, and C,
    // reached by the recursion, is partnered by the entry A. Both keep their id.
    if ((entry != m && entry->GetSyncId() == id) || HoldsSyncIdBelow(entry, id, m)) {
      partnered = true;
      break;
    }
  }
  if (id > 0 && !partnered) m->SetSyncId(0);
  // Nested modules are judged against the same full list, not just their siblings; children that
  // are not modules return at once.
  for (CInst* child : m->GetContents()->GetChildren()) CInstHandle(child).ClearLoneSyncIds(list);
}

// The map leads from old ids to new ones. The first module met with an id draws a new number and
// later ones with the same id reuse it: 7, 7, 9 may become 21, 21, 22. Copies in the set stay tied
// to each other but no longer to the originals. Without a synth, an id not yet in the map is left
// unchanged.
void CInstHandle::RenumberSyncIds(std::map<int16_t, int16_t>& ids) const {
  CInstCustom* m = Module();
  if (!m) return;
  const int16_t s = m->GetSyncId();
  if (s > 0) {
    auto found = ids.find(s);
    if (found != ids.end()) {
      m->SetSyncId(found->second);
    } else if (m->GetSynth()) {
      const int16_t n = m->GetSynth()->NewModuleId();
      ids[s] = n;
      m->SetSyncId(n);
    }
  }
  for (CInst* child : m->GetContents()->GetChildren()) CInstHandle(child).RenumberSyncIds(ids);
}

// Two full passes, in this order. If clearing and renumbering were mixed, a module already
// renumbered would no longer carry the id its partner looks for, and the partner would be cleared
// as lone. The single map is shared by the whole set, so copies in different pasted modules
// receive the same new id.
void CInstHandle::RenumberPastedSyncIds(const HandleList& pasted) {
  for (const CInstHandle& h : pasted) h.ClearLoneSyncIds(pasted);
  std::map<int16_t, int16_t> ids;
  for (const CInstHandle& h : pasted) h.RenumberSyncIds(ids);
}

// --- Mouse forwarding --------------------------------------------------------------------------

namespace {

// Builds one event and hands it straight to the component, whose answer comes back in the handled
// mark. The grid size must not be zero, as the point is divided by it: (80, 40) pixels at grid
// size 8 arrive as (10, 5).
bool Forward(CInst* inst, int32_t kind, Gdiplus::PointF point, float gridSize, float wheel,
             const std::vector<CString>* files) {
  if (!inst) return false;
  CGuiMouseEvent event;
  event.kind = kind;
  event.position = Gdiplus::PointF(point.X * (1.0f / gridSize), point.Y * (1.0f / gridSize));
  event.gridSize = gridSize;
  event.wheel = wheel;
  if (files) event.droppedFiles = *files;
  // The event lives on this stack frame, so the pointer is valid only during the call.
  inst->OnMouseEvent(&event);
  return event.handled;
}

}  // namespace

bool CInstHandle::SendLeftDown(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_LeftDown, p, g, 0, nullptr); }
bool CInstHandle::SendLeftUp(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_LeftUp, p, g, 0, nullptr); }
bool CInstHandle::SendCaptureEnd(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_CaptureEnd, p, g, 0, nullptr); }
bool CInstHandle::SendMove(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_Move, p, g, 0, nullptr); }
bool CInstHandle::SendDragMove(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_CapturedMove, p, g, 0, nullptr); }
bool CInstHandle::SendRightDown(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_RightDown, p, g, 0, nullptr); }
bool CInstHandle::SendRightUp(Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_RightUp, p, g, 0, nullptr); }
bool CInstHandle::SendLeftDoubleClick(Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_LeftDoubleClick, p, g, 0, nullptr);
}
bool CInstHandle::SendRightDoubleClick(Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_RightDoubleClick, p, g, 0, nullptr);
}
// The wheel delta comes first here but after the grid size in Forward; the button and move events
// pass 0 in its place.
bool CInstHandle::SendWheel(float d, Gdiplus::PointF p, float g) const { return Forward(inst, GMEK_Wheel, p, g, d, nullptr); }
bool CInstHandle::SendCapturedWheel(float d, Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_CapturedWheel, p, g, d, nullptr);
}
// The three file events carry the list of files as well, including the one for leaving; the event
// gets its own copy.
bool CInstHandle::SendFilesOver(const std::vector<CString>& f, Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_FilesDragOver, p, g, 0, &f);
}
bool CInstHandle::SendDragLeave(const std::vector<CString>& f, Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_FilesLeft, p, g, 0, &f);
}
bool CInstHandle::SendFilesDropped(const std::vector<CString>& f, Gdiplus::PointF p, float g) const {
  return Forward(inst, GMEK_FilesDropped, p, g, 0, &f);
}

// --- Texts -------------------------------------------------------------------------------------

CString CInstHandle::GetLabel() const { return inst ? inst->GetLabel() : CString(); }

void CInstHandle::SetLabel(const CString& label) const {
  if (inst) inst->SetLabel(label);
}

// Only module inputs and outputs get a second part, the name of the module pin they stand for.
// Label In with pin name Freq gives In\nFreq, where \n is the two characters backslash and n.
CString CInstHandle::GetDisplayLabel() const {
  if (!inst) return CString();
  const int type = GetTypeId();
  if (type != kModuleInput && type != kModuleOutput) return inst->GetLabel();
  const CString name = BoundaryPinName(inst);
  // For this name the separator is added with nothing after it, unlike an empty name, which gives
  // the plain label.
  if (name == "<0>") return inst->GetLabel() + kLabelSeparator;
  if (name.IsEmpty()) return inst->GetLabel();
  return inst->GetLabel() + kLabelSeparator + name;
}

CString CInstHandle::GetPath() const {
  if (!inst) return CString();
  CString path = inst->GetLabel();
  // Built from the inside out by putting each ancestor in front, as in Synth\[noname]\Knob. The
  // placeholder stands in for ancestors only; an empty label of the component itself stays empty.
  for (CInstCustom* m = inst->GetParent(); m; m = m->GetParent())
    path = (m->GetLabel().IsEmpty() ? CString(kNoName) : m->GetLabel()) + "\\" + path;
  return path;
}

CString CInstHandle::GetTypeHelp() const { return inst ? inst->GetTypeHelp() : CString(); }

// Starts from the type's name and help and lets later steps override them, so the order of the
// steps decides what is shown.
CString CInstHandle::GetToolTip() const {
  if (!inst) return CString();
  CString title = inst->GetTypeName();
  CString help = inst->GetTypeHelp();
  if (CInstCustom* m = Module()) {
    // A module's own help text becomes the whole tip, and the type help is dropped so that it does
    // not follow it.
    if (m->FindModuleHelp()) {
      title = m->GetModuleHelpText();
      help.Empty();
    } else {
      if (!m->GetLabel().IsEmpty()) title = m->GetLabel();
      // A module without children keeps its type help.
      if (m->GetChildCount() > 0) help = kModuleHelp;
    }
  }
  // Replaces whatever help was chosen above, even a module's emptied one. The error warning is
  // appended afterwards, so it is still shown for a superseded module.
  if (inst->IsSuperseded()) help = kSupersededHelp;
  if (Module() && inst->HasError()) help += kErrorWarning;
  return help.IsEmpty() ? title : title + "\n" + help;
}

// A module's pins are named through its boundary primitives, other components' pins by the
// connector itself.
CString CInstHandle::GetPinName(int pin) const {
  CConnectorBase* c = GetConnector(pin);
  if (!c) return CString();
  if (CInstCustom* m = Module()) {
    CInst* boundary = nullptr;
    if (IsInputPin(pin)) {
      if (pin < static_cast<int>(m->InputBoundaries().size())) boundary = m->InputBoundaries()[pin];
    } else {
      // Output pins are numbered after the inputs: with 3 inputs, pin 4 is output boundary 1. The
      // range checks cover a pin that has no boundary primitive in the list, which gives an empty
      // name.
      const int j = pin - inst->GetInputCount();
      if (j < static_cast<int>(m->OutputBoundaries().size())) boundary = m->OutputBoundaries()[j];
    }
    if (!boundary) return CString();
    const CString name = BoundaryPinName(boundary);
    // An unnamed pin falls back to the label of its boundary primitive.
    return name.IsEmpty() ? boundary->GetLabel() : name;
  }
  return c->GetName();
}

CString CInstHandle::GetPinDescription(int pin) const {
  // Module pins have no separate description here; the pin name serves instead.
  if (Module()) return GetPinName(pin);
  CConnectorBase* c = GetConnector(pin);
  return c ? c->GetDescription() : CString();
}

void CInstHandle::SetPinName(int pin, const CString& name) const {
  if (CConnectorBase* c = GetConnector(pin)) c->SetName(name);
}
