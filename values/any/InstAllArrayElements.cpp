/*
 * Builds an array from a growing column of input connectors, and splits an array over a growing
 * column of outputs. Both components keep one free connector at the end of the column, which is
 * left out of the data, the triggers and the saved count. ElementList does the growing and
 * shrinking for both and parks surplus connectors on a spare stack, from which they can return.
 * One element type covers the whole column and sets the matching array type on the other side; it
 * is either fixed by a caller or a record, or worked out from the links. Link changes first adjust
 * the column and then reconcile the type.
 */
#include "values/any/InstAllArrayElements.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "catalogue/PrimitiveSymbol.h"
#include "values/support/FloatListSupport.h"
#include "values/support/GrowingBody.h"
#include "values/support/IndexLabels.h"
#include "values/any/InstAllBase.h"

using namespace AllTypes;

namespace {

// Element connector i sits at pin y 2i + 3; the sheet's pin grid ends at 1020 units.
constexpr int kGridEnd = 1020;
// Works out to 1017 / 2 + 1 = 509: index 508 sits at y 1019, while 509 would need 1021.
constexpr int kMaxElements = (kGridEnd - 3) / 2 + 1;

int ArrayTypeOf(int element) {
  switch (element) {
    case S: return SA;
    case F: return FA;
    case I: return IA;
    default: return T;
  }
}

// Any other value, 0 included, maps to T, which ReconcileElementType treats as no preference.
int ElementTypeOf(int array) {
  switch (array) {
    case SA: return S;
    case FA: return F;
    case IA: return I;
    default: return T;
  }
}

bool IsElementType(int type) { return type == F || type == I || type == S || type == T; }
bool IsArrayType(int type) { return type == FA || type == IA || type == SA || type == T; }

bool HasLinks(const CConnectorBase* c) { return !c->GetLinks().empty(); }

// The element connector list of a builder (inputs) or splitter (outputs) with its spare stack.
template <typename C>
struct ElementList {
  // The struct is a short-lived view made for a single call. It refers to the component's own
  // lists, so changes land there directly, while type is a copy that must be passed in up to date.
  CInst* owner;
  std::vector<C*>& list;
  std::vector<C*>& spare;
  int type;
  int16_t pinX;

  // Index, position and type are all set again, because a connector coming off the spare stack may
  // have missed a type change while parked. The index has to be taken before push_back.
  void Append(C* c) {
    c->SetIndex(static_cast<int>(list.size()));
    c->SetPinOffset(pinX, static_cast<int16_t>(2 * list.size() + 3));
    c->SetDataType(type);
    list.push_back(c);
  }
  // Connectors that regained links come back with the one that followed them.
  void Restore() {
    // Trim parks the last connector first, so the bottom of the stack holds the highest former
    // index. Searching from the bottom finds the furthest linked connector, and popping down to it
    // brings back the ones before it in order.
    for (size_t k = 0; k < spare.size(); ++k) {
      if (!HasLinks(spare[k])) continue;
      // With spare holding former indices 5, 4, 3 and a link on 4, k is 1 and through is 0, so 3,
      // 4 and 5 return and 5 is the free one. If 5 itself is linked, k is 0 and no free connector
      // follows; Ensure then appends one.
      const size_t through = k > 0 ? k - 1 : 0;
      while (spare.size() > through) {
        C* c = spare.back();
        spare.pop_back();
        Append(c);
      }
      return;
    }
  }
  void AppendFree() {
    if (!spare.empty()) {
      C* c = spare.back();
      spare.pop_back();
      Append(c);
    } else {
      Append(new C(owner, static_cast<int>(list.size()), pinX, static_cast<int16_t>(2 * list.size() + 3)));
    }
  }
  void Ensure() {
    Restore();
    if (!list.empty() && !HasLinks(list.back())) return;
    AppendFree();
  }
  // Stops when one unlinked connector is left at the end. With links on 0 and 2 out of six, 5 and
  // 4 are parked and 3 stays free; the unlinked 1 keeps its place, so later elements do not shift.
  void Trim() {
    while (list.size() >= 2 && !HasLinks(list.back()) && !HasLinks(list[list.size() - 2])) {
      spare.push_back(list.back());
      list.pop_back();
    }
  }
  // Grows so that index i is below the free connector; false when the grid cannot hold it.
  bool GrowTo(int i) {
    // Growing for index i also needs room for the free connector at i + 1, so 507 is the highest
    // index that can cause growth. Beyond that, the answer is true just for a connector that
    // already exists.
    if (i < 0 || i >= kMaxElements - 1) return i >= 0 && i < static_cast<int>(list.size());
    while (i >= static_cast<int>(list.size()) - 1) {
      const size_t before = list.size();
      Restore();
      AppendFree();
      // Prevents an endless loop if no connector was added. The function still returns true then,
      // so callers must check the index themselves.
      if (list.size() == before) break;
    }
    return true;
  }
  // Parked connectors are skipped here; Append gives them the current type when they return.
  void SetAll(int t) {
    type = t;
    for (C* c : list) c->SetDataType(t);
  }
  void DeleteSpare() {
    for (C* c : spare) delete c;
    spare.clear();
  }
};

// An element count from a record; refused when the pins would leave the grid.
int32_t ReadElementCount(CArchive& ar, int extra) {
  int32_t count = 0;
  ar >> count;
  if (count < 0) return 0;
  // Checked before any connector is created, so a damaged count cannot cause a huge allocation.
  // extra reserves room for elements the caller adds to the count.
  if (count >= kMaxElements - extra) ThrowFileCorrupted();
  return count;
}

}  // namespace

// --- Builder ---------------------------------------------------------------------------------

CInstAllArrayBuilder::CInstAllArrayBuilder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(1059, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), m_elementType(T) {
  // These three ids are created as 1059 with the element type already fixed. SetInputDataType
  // ignores the call if input 0 does not exist yet.
  const int fixed = typeId == 1007 ? S : typeId == 1008 ? I : typeId == 1009 ? F : 0;
  if (fixed) SetInputDataType(0, fixed);
}

// Parked connectors are no longer in the input list, so they have to be deleted here.
CInstAllArrayBuilder::~CInstAllArrayBuilder() {
  for (CConnectorIn* c : m_spare) delete c;
}

bool CInstAllArrayBuilder::CanChangeInputType(int) { return true; }
bool CInstAllArrayBuilder::CanChangeOutputType(int) { return true; }
ConnectorTypeList CInstAllArrayBuilder::GetAllowedInputTypes(int) { return {F, I, S, T}; }
ConnectorTypeList CInstAllArrayBuilder::GetAllowedOutputTypes(int) { return {FA, IA, SA, T}; }

void CInstAllArrayBuilder::EnsureSpareInput() { ElementList<CConnectorIn>{this, Inputs(), m_spare, m_elementType, 0}.Ensure(); }
void CInstAllArrayBuilder::TrimSpareInputs() { ElementList<CConnectorIn>{this, Inputs(), m_spare, m_elementType, 0}.Trim(); }

void CInstAllArrayBuilder::ApplyElementType(int type) {
  m_elementType = type;
  ElementList<CConnectorIn>{this, Inputs(), m_spare, type, 0}.SetAll(type);
  if (GetOutputCount() > 0) GetOutputs()[0]->SetDataType(ArrayTypeOf(type));
}

// Starts from the type the output side asks for, then lets each linked input agree or object; 0
// and T count as no opinion. If the output wants FA and an input supplies I, the types stay as
// they were. If nobody has an opinion, the column goes back to T.
void CInstAllArrayBuilder::ReconcileElementType() {
  if (m_elementTypeFixed) return;
  int running = T;
  if (GetOutputCount() > 0) running = ElementTypeOf(GetOutputs()[0]->L2R_GetTemplateType(NewTriggerId()));
  for (CConnectorIn* in : GetInputs()) {
    if (!HasLinks(in)) continue;
    const int source = in->GetSourceDataType();
    if (source == 0 || source == T || !IsElementType(source)) continue;
    if (running == T)
      running = source;
    else if (source != running)
      return;  // a conflict changes nothing
  }
  ApplyElementType(running);
}

// Ensure runs first to bring back relinked connectors, Trim then removes surplus ones, and the
// type is reconciled last over the settled column.
void CInstAllArrayBuilder::UpdateInputType(int) {
  EnsureSpareInput();
  TrimSpareInputs();
  ReconcileElementType();
}

void CInstAllArrayBuilder::UpdateOutputType(int) { ReconcileElementType(); }

// The index is just range-checked: the type applies to the whole column. Choosing T releases a
// fixed type and lets the links decide again.
void CInstAllArrayBuilder::SetInputDataType(int i, int type) {
  if (i < 0 || i >= GetInputCount() || !IsElementType(type)) return;
  m_elementTypeFixed = type != T;
  if (type == T) {
    EnsureSpareInput();
    TrimSpareInputs();
    ReconcileElementType();
  } else {
    ApplyElementType(type);
  }
}

void CInstAllArrayBuilder::SetOutputDataType(int i, int type) {
  if (i != 0 || !IsArrayType(type)) return;
  SetInputDataType(0, ElementTypeOf(type));
}

CConnectorIn* CInstAllArrayBuilder::GetInputAt(int16_t i) {
  if (!ElementList<CConnectorIn>{this, Inputs(), m_spare, m_elementType, 0}.GrowTo(i)) return nullptr;
  return GetInput(i);
}

// Several inputs may pass on the same trigger id; the comparison with the last id lets it through
// once.
void CInstAllArrayBuilder::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllArrayBuilderPins::Out::kArray, id);
}

// Reads all inputs but the last, free one, so four inputs give three elements. The result points
// to a member that the next call refills, so it must not be kept. If growing fails, null is
// returned instead of a partial array.
FloatArray* CInstAllArrayBuilder::R2L_GetFloatArray(TriggerId id, int) {
  m_floatArray.clear();
  const bool ok = TryGrow([&] {
    for (int k = 0; k + 1 < GetInputCount(); ++k) m_floatArray.push_back(GetInputs()[static_cast<size_t>(k)]->GetFloat(id));
  });
  return ok ? &m_floatArray : nullptr;
}

IntArray* CInstAllArrayBuilder::R2L_GetIntArray(TriggerId id, int) {
  m_intArray.clear();
  const bool ok = TryGrow([&] {
    for (int k = 0; k + 1 < GetInputCount(); ++k) m_intArray.push_back(GetInputs()[static_cast<size_t>(k)]->GetInt(id));
  });
  return ok ? &m_intArray : nullptr;
}

StringArray* CInstAllArrayBuilder::R2L_GetStringArray(TriggerId id, int) {
  m_stringArray.clear();
  const bool ok = TryGrow([&] {
    for (int k = 0; k + 1 < GetInputCount(); ++k)
      m_stringArray.push_back(GetInputs()[static_cast<size_t>(k)]->GetString(id));
  });
  return ok ? &m_stringArray : nullptr;
}

// The free connector is not counted, and max keeps an empty column from writing -1. The field
// order must match the branch for version 148 and up in LoadState.
void CInstAllArrayBuilder::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(m_elementTypeFixed ? 1 : 0) << static_cast<int32_t>(m_elementType)
     << static_cast<int32_t>(std::max(GetInputCount() - 1, 0));
}

// The field order differs by version, and skipped values must still be read to keep the archive in
// step. Before 128 the stored count is one short, hence the + 1 and the tighter limit: 507 at most
// is accepted, giving 508. Those records also make the type fixed.
void CInstAllArrayBuilder::LoadState(CArchive& ar, int version) {
  uint8_t fixed = 0;
  int32_t type = T, count = 0;
  if (version >= 148) {
    ar >> fixed >> type;
    count = ReadElementCount(ar, 0);
  } else if (version >= 128) {
    ar >> fixed >> type;
    count = ReadElementCount(ar, 0);
    int32_t skipped = 0;
    ar >> skipped;
  } else {
    count = ReadElementCount(ar, 1) + 1;
    int32_t skipped = 0;
    ar >> skipped >> type;
    fixed = 1;
  }
  m_elementTypeFixed = fixed != 0;
  ElementList<CConnectorIn> list{this, Inputs(), m_spare, type, 0};
  // Adds to the connectors already present, which is why the saved count leaves out the free one.
  // ApplyElementType follows so that new connectors get the type too.
  for (int32_t k = 0; k < count; ++k) list.AppendFree();
  ApplyElementType(type);
}

// --- Splitter --------------------------------------------------------------------------------

CInstAllArraySplit::CInstAllArraySplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_elementType(T) {}

CInstAllArraySplit::~CInstAllArraySplit() {
  for (CConnectorOut* c : m_spare) delete c;
}

bool CInstAllArraySplit::CanChangeInputType(int) { return true; }
bool CInstAllArraySplit::CanChangeOutputType(int) { return true; }
ConnectorTypeList CInstAllArraySplit::GetAllowedInputTypes(int) { return {FA, IA, SA, T}; }
ConnectorTypeList CInstAllArraySplit::GetAllowedOutputTypes(int) { return {F, I, S, T}; }

void CInstAllArraySplit::EnsureSpareOutput() { ElementList<CConnectorOut>{this, Outputs(), m_spare, m_elementType, 6}.Ensure(); }
void CInstAllArraySplit::TrimSpareOutputs() { ElementList<CConnectorOut>{this, Outputs(), m_spare, m_elementType, 6}.Trim(); }

void CInstAllArraySplit::ApplyElementType(int type) {
  m_elementType = type;
  ElementList<CConnectorOut>{this, Outputs(), m_spare, type, 6}.SetAll(type);
  if (GetInputCount() > 0) GetInputs()[0]->SetDataType(ArrayTypeOf(type));
}

// Mirrors the builder: the array arriving at the input gives the first opinion, and each linked
// output's target must agree with it, or nothing changes.
void CInstAllArraySplit::ReconcileElementType() {
  if (m_elementTypeFixed) return;
  int running = GetInputCount() > 0 ? ElementTypeOf(GetInputs()[0]->GetSourceDataType()) : T;
  const TriggerId id = NewTriggerId();
  for (CConnectorOut* out : GetOutputs()) {
    if (!HasLinks(out)) continue;
    const int target = out->L2R_GetTemplateType(id);
    if (target == 0 || target == T || !IsElementType(target)) continue;
    if (running == T)
      running = target;
    else if (target != running)
      return;
  }
  ApplyElementType(running);
}

void CInstAllArraySplit::UpdateInputType(int) { ReconcileElementType(); }

void CInstAllArraySplit::UpdateOutputType(int) {
  EnsureSpareOutput();
  TrimSpareOutputs();
  ReconcileElementType();
}

void CInstAllArraySplit::SetOutputDataType(int i, int type) {
  if (i < 0 || i >= GetOutputCount() || !IsElementType(type)) return;
  m_elementTypeFixed = type != T;
  if (type == T) {
    EnsureSpareOutput();
    TrimSpareOutputs();
    ReconcileElementType();
  } else {
    ApplyElementType(type);
  }
}

void CInstAllArraySplit::SetInputDataType(int i, int type) {
  if (i != 0 || !IsArrayType(type)) return;
  SetOutputDataType(0, ElementTypeOf(type));
}

CConnectorOut* CInstAllArraySplit::GetOutputAt(int16_t i) {
  if (!ElementList<CConnectorOut>{this, Outputs(), m_spare, m_elementType, 6}.GrowTo(i)) return nullptr;
  // GrowTo can return true without having reached i, so the index is checked again.
  return i < GetOutputCount() ? GetOutputs()[static_cast<size_t>(i)] : nullptr;
}

void CInstAllArraySplit::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  for (int k = 0; k + 1 < GetOutputCount(); ++k) GetOutputs()[static_cast<size_t>(k)]->Trigger(id);
}

// The output index is the element index. A missing array or an index past its end gives 0, so
// output 3 reads 0 from a three-element array.
float CInstAllArraySplit::R2L_GetFloat(TriggerId id, int i) {
  const FloatArray* a = InputFloatArray(this, AllArraySplitPins::In::kArray, id);
  return a && i >= 0 && static_cast<size_t>(i) < a->size() ? (*a)[static_cast<size_t>(i)] : 0.0f;
}

int32_t CInstAllArraySplit::R2L_GetInt(TriggerId id, int i) {
  CConnectorIn* in = GetInput(AllArraySplitPins::In::kArray);
  const IntArray* a = in ? in->GetIntArray(id) : nullptr;
  return a && i >= 0 && static_cast<size_t>(i) < a->size() ? (*a)[static_cast<size_t>(i)] : 0;
}

CString CInstAllArraySplit::R2L_GetString(TriggerId id, int i) {
  CConnectorIn* in = GetInput(AllArraySplitPins::In::kArray);
  const StringArray* a = in ? in->GetStringArray(id) : nullptr;
  return a && i >= 0 && static_cast<size_t>(i) < a->size() ? (*a)[static_cast<size_t>(i)] : CString();
}

void CInstAllArraySplit::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(m_elementTypeFixed ? 1 : 0) << static_cast<int32_t>(m_elementType)
     << static_cast<int32_t>(std::max(GetOutputCount() - 1, 0));
}

// Versions 128 to 147 store the type after the count and have an unused value in its usual place.
// Records before 128 have no fixed flag, so unlike in the builder the type stays free to follow
// the links.
void CInstAllArraySplit::LoadState(CArchive& ar, int version) {
  uint8_t fixed = 0;
  int32_t type = T, count = 0;
  if (version >= 148) {
    ar >> fixed >> type;
    count = ReadElementCount(ar, 0);
  } else if (version >= 128) {
    int32_t skipped = 0;
    ar >> fixed >> skipped;
    count = ReadElementCount(ar, 0);
    ar >> type;
  } else {
    count = ReadElementCount(ar, 0);
    ar >> type;
  }
  m_elementTypeFixed = fixed != 0;
  ElementList<CConnectorOut> list{this, Outputs(), m_spare, type, 6};
  for (int32_t k = 0; k < count; ++k) list.AppendFree();
  ApplyElementType(type);
}

Gdiplus::RectF CInstAllArrayBuilder::GetRect(float scale) {
  return GrowingRect(GetX(), GetY(), std::max({GetInputCount() + 1, GetOutputCount() + 1, 1}), scale);
}

Gdiplus::RectF CInstAllArrayBuilder::GetLabelRect(Gdiplus::PointF point) { return Gdiplus::RectF(point.X, point.Y - 1.5f, 8.0f, 2.0f); }

// The body is resized before the base class draws. Four inputs give a height of 11, two units
// below the last pin at y 9.
void CInstAllArrayBuilder::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width - 2.0f : 4.0f;
  SetGrowingBody(GetSymbol(), width, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstAllArrayBuilder::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  DrawIndexLabels(g, origin, scale, GetInputCount(), IndexLabelSide{true, width});
}

Gdiplus::RectF CInstAllArraySplit::GetRect(float scale) {
  return GrowingRect(GetX(), GetY(), std::max({GetInputCount() + 1, GetOutputCount() + 1, 1}), scale);
}

Gdiplus::RectF CInstAllArraySplit::GetLabelRect(Gdiplus::PointF point) { return Gdiplus::RectF(point.X, point.Y - 1.5f, 8.0f, 2.0f); }

void CInstAllArraySplit::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width - 2.0f : 4.0f;
  SetGrowingBody(GetSymbol(), width, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

// The count passed on includes the free connector. The fallback width of 6 matches the 4 used in
// Draw, which is 2 less than the symbol's width.
void CInstAllArraySplit::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  DrawIndexLabels(g, origin, scale, GetOutputCount(), IndexLabelSide{false, width});
}
