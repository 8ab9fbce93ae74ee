/*
 * Compares two inputs whose type is settled at run time, and detects when the value of a single
 * input changes. CompareInputs serves both comparison classes: it reads the data type of input A,
 * pulls both inputs with the trigger id and applies the component's operator. The compare
 * component passes a trigger on and compares only when its Boolean is read, while the compare
 * trigger compares on arrival and sends the trigger only when the comparison holds. The change
 * detector keeps its last value in a holder; a trigger pulls the input into the holder, and the
 * outputs answer from there without pulling again.
 */
#include "values/any/InstAllCompare.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace {

using namespace AllTypes;


// Applies the plain operators of the type. With a NaN float all five answer false, unlike
// FloatPairHolds, where the four orderings answer true.
template <typename V>
bool Holds(CompareOperator op, const V& a, const V& b) {
  switch (op) {
    case CompareOperator::Equal: return a == b;
    case CompareOperator::Less: return a < b;
    case CompareOperator::LessOrEqual: return a <= b;
    case CompareOperator::Greater: return a > b;
    case CompareOperator::GreaterOrEqual: return a >= b;
  }
  return false;
}

// Texts compare byte by byte as unsigned values; a proper prefix is less.
bool HoldsText(CompareOperator op, const CString& a, const CString& b) {
  // compare gives a negative, zero or positive number, so testing it against 0 with the same
  // operator yields the text order: "ab" against "abc" is negative, so Less and LessOrEqual hold.
  return Holds(op, a.str().compare(b.str()), 0);
}

// Float array elements: equal is violated by unequal floats (NaN included), the orderings only by
// the opposite order, so a NaN pair satisfies them.
bool FloatPairHolds(CompareOperator op, float a, float b) {
  switch (op) {
    case CompareOperator::Equal: return a == b;
    // The negated form matters: !(a >= b) is true when either side is NaN, where a < b would be
    // false.
    case CompareOperator::Less: return !(a >= b);
    case CompareOperator::LessOrEqual: return !(a > b);
    case CompareOperator::Greater: return !(a <= b);
    case CompareOperator::GreaterOrEqual: return !(a < b);
  }
  return false;
}

// Holds when every pair holds; the first failing pair ends the loop. Two empty arrays hold for
// every operator, Less included, because there is no pair to fail.
template <typename V, typename Pair>
bool ArraysHold(const std::vector<V>* a, const std::vector<V>* b, Pair pair) {
  // A missing array does not hold even for Equal, and the size test keeps the index into b in
  // range.
  if (!a || !b || a->size() != b->size()) return false;
  for (size_t k = 0; k < a->size(); ++k)
    if (!pair((*a)[k], (*b)[k])) return false;
  return true;
}

// Operators by type id: compare 1048-1052, compare trigger 622-626; the retired compare ids with
// the type input A keeps.
struct CompareRow {
  int asked;
  int current;
  int fixedA;  // 0: none
};
// For example, 309 becomes 1049 (Less) with input A fixed to Int, and 208 becomes the same
// operator with A fixed to Float.
const CompareRow kCompareRows[] = {
    {95, 1048, I},  {208, 1049, F}, {309, 1049, I}, {310, 1050, I}, {311, 1051, I}, {312, 1052, I},
    {313, 1048, F}, {314, 1048, S}, {315, 1050, F}, {316, 1051, F}, {317, 1052, F},
};

// An id outside both the table and 1048 to 1052 falls back to 1048, which OperatorOf reads as
// Equal.
int CurrentCompareId(int asked) {
  for (const CompareRow& r : kCompareRows)
    if (r.asked == asked) return r.current;
  return asked >= 1048 && asked <= 1052 ? asked : 1048;
}

// The enum order has to match the id order: with first 1048, id 1051 gives 3, Greater. The range
// check also keeps the result usable as an index into the five-row text tables.
CompareOperator OperatorOf(int id, int first) {
  const int k = id - first;
  return k >= 0 && k <= 4 ? static_cast<CompareOperator>(k) : CompareOperator::Equal;
}

// Name and help ids by operator: name, operator text.
const int kCompareTexts[5][2] = {{20097, 20087}, {20095, 20090}, {20093, 20088}, {20096, 20091}, {20094, 20089}};
const int kCompareTriggerTexts[5][2] = {
    {20299, 20289}, {20297, 20292}, {20295, 20290}, {20298, 20293}, {20296, 20291}};

// Each row gives A and B the same type, which lets CompareInputs look at A alone. Only the result
// column differs between the two comparison classes.
AllTypeSignatureTable CompareRows(int result) {
  AllTypeSignatureTable rows;
  for (int t : {T, F, I, S, B, FA, IA, SA}) rows.push_back({t, t, result});
  return rows;
}

}  // namespace

bool CompareInputs(CInst* inst, CompareOperator op, TriggerId id) {
  CConnectorIn* a = inst->GetInput(AllComparePins::In::kA);
  CConnectorIn* b = inst->GetInput(AllComparePins::In::kB);
  if (!a || !b) return false;
  switch (a->GetDataType()) {
    case CT_Float: return Holds(op, a->GetFloat(id), b->GetFloat(id));
    case CT_Int: return Holds(op, a->GetInt(id), b->GetInt(id));
    case CT_String: return HoldsText(op, a->GetString(id), b->GetString(id));
    case CT_Boolean: return Holds(op, a->GetBoolean(id), b->GetBoolean(id));
    case CT_FloatArray: {
      const FloatArray* x = a->GetFloatArray(id);
      if (!x) return false;
      const FloatArray copy = *x;  // the second request may reuse the same merge cache
      // B may still be null here; ArraysHold turns that into false.
      return ArraysHold(&copy, b->GetFloatArray(id), [op](float p, float q) { return FloatPairHolds(op, p, q); });
    }
    case CT_IntArray: {
      const IntArray* x = a->GetIntArray(id);
      if (!x) return false;
      const IntArray copy = *x;
      return ArraysHold(&copy, b->GetIntArray(id), [op](int32_t p, int32_t q) { return Holds(op, p, q); });
    }
    case CT_StringArray: {
      const StringArray* x = a->GetStringArray(id);
      if (!x) return false;
      const StringArray copy = *x;
      return ArraysHold(&copy, b->GetStringArray(id),
                        [op](const CString& p, const CString& q) { return HoldsText(op, p, q); });
    }
    // An undecided type ends here, so the comparison is then false whatever the operator.
    default: return false;
  }
}

// --- Compare ---------------------------------------------------------------------------------

CInstAllCompare::CInstAllCompare(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllBase(static_cast<uint16_t>(CurrentCompareId(typeId)), synth, parent, static_cast<uint16_t>(x),
                   static_cast<uint16_t>(y)),
      m_operator(OperatorOf(CurrentCompareId(typeId), 1048)) {
  // A retired id stood for one typed variant, so input A is pinned to that type: 315 builds 1050
  // with A fixed to Float. The current ids match no row and leave A undecided.
  for (const CompareRow& r : kCompareRows)
    if (r.asked == typeId) FixInput(AllComparePins::In::kA, r.fixedA);
}

CString CInstAllCompare::GetTypeName() { return AllTypeText(kCompareTexts[static_cast<int>(m_operator)][0]); }
CString CInstAllCompare::GetTypeHelp() {
  return AllTypeText(kCompareTexts[static_cast<int>(m_operator)][1]) + " " + AllTypeText(20092);
}
const AllTypeSignatureTable& CInstAllCompare::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = CompareRows(CT_Boolean);
  return rows;
}
bool CInstAllCompare::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

// Nothing is compared here, so the trigger goes out even when the result is false or the same as
// before; whoever receives it reads the result through R2L_GetBoolean.
void CInstAllCompare::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllComparePins::Out::kResult, id);
}

// Compares afresh at each read, with the reader's id passed on to both inputs.
bool CInstAllCompare::R2L_GetBoolean(TriggerId id, int) { return CompareInputs(this, m_operator, id); }

// A record of version 151 is read as 147, one of 152 as itself. The operator is not in the record;
// it comes from the type id.
void CInstAllCompare::LoadState(CArchive& ar, int version) {
  CInstAllBase::LoadState(ar, version >= 148 && version <= 151 ? 147 : version);
}

// --- Compare trigger -------------------------------------------------------------------------

CInstAllCompareTrigger::CInstAllCompareTrigger(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_operator(OperatorOf(typeId, 622)) {}

CString CInstAllCompareTrigger::GetTypeName() { return AllTypeText(kCompareTriggerTexts[static_cast<int>(m_operator)][0]); }
CString CInstAllCompareTrigger::GetTypeHelp() {
  return AllTypeText(kCompareTriggerTexts[static_cast<int>(m_operator)][1]) + " " + AllTypeText(20294);
}
const AllTypeSignatureTable& CInstAllCompareTrigger::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = CompareRows(CT_Trigger);
  return rows;
}
bool CInstAllCompareTrigger::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

// The id is checked before the inputs are pulled, so a rejected id costs no pull.
void CInstAllCompareTrigger::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  if (CompareInputs(this, m_operator, id)) FireOutput(this, AllCompareTriggerPins::Out::kTrigger, id);
}

// --- Changed ---------------------------------------------------------------------------------

CInstAllChanged::CInstAllChanged(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Colour and area are allowed here besides the comparison types, since TakeInputValue needs only a
// test for difference and no order.
const AllTypeSignatureTable& CInstAllChanged::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = {{T, T},   {F, F},   {I, I},   {S, S},   {B, B},
                                             {CT_Colour, CT_Colour}, {CT_Area, CT_Area}, {FA, FA}, {IA, IA}, {SA, SA}};
  return rows;
}
bool CInstAllChanged::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

bool CInstAllChanged::TakeInputValue(TriggerId id) {
  CConnectorIn* in = GetInput(AllChangedPins::In::kIn);
  const AllValueKind before = m_holder.GetKind();
  // Ensure has to run before the switch: each case dereferences the holder's slot for its kind
  // without a null check. The kind is noted beforehand so that a switch of kind can be told.
  m_holder.Ensure(in ? in->GetDataType() : CT_None);
  const AllValueKind kind = m_holder.GetKind();
  if (kind == AVK_None || !in) return false;
  bool changed = kind != before;
  // A switched kind has already set changed, so the value is then stored and reported even if it
  // equals what the new slot starts with.
  auto take = [&changed](auto& held, const auto& value, bool differs) {
    if (changed || differs) {
      held = value;
      changed = true;
    }
  };
  bool ok = TryGrow([&] {
    switch (kind) {
      case AVK_Float: {
        const float v = in->GetFloat(id);
        // NaN differs from everything, itself included, so a NaN input counts as a change at each
        // trigger.
        take(*m_holder.Get<float>(), v, v != *m_holder.Get<float>());
        break;
      }
      case AVK_Int: {
        const int32_t v = in->GetInt(id);
        take(*m_holder.Get<int32_t>(), v, v != *m_holder.Get<int32_t>());
        break;
      }
      case AVK_Bool: {
        const bool v = in->GetBoolean(id);
        take(*m_holder.Get<bool>(), v, v != *m_holder.Get<bool>());
        break;
      }
      case AVK_String: {
        const CString v = in->GetString(id);
        take(*m_holder.Get<CString>(), v, v != *m_holder.Get<CString>());
        break;
      }
      case AVK_Colour: {
        const ARGBValue* c = in->GetColor(id);
        // A missing colour is kept as opaque black, so losing the colour while black is held is no
        // change.
        const ARGBValue v = c ? *c : 0xFF000000u;
        take(*m_holder.Get<ARGBValue>(), v, v != *m_holder.Get<ARGBValue>());
        break;
      }
      case AVK_Area: {
        const AreaValue* a = in->R2L_GetArea(id);
        const AreaValue v = a ? *a : AreaValue(0.0f, 0.0f, 0.0f, 0.0f);
        const AreaValue& h = *m_holder.Get<AreaValue>();
        take(*m_holder.Get<AreaValue>(), v,
             !(v.X == h.X && v.Y == h.Y && v.Width == h.Width && v.Height == h.Height));
        break;
      }
      case AVK_FloatArray: {
        const FloatArray* a = in->GetFloatArray(id);
        // A missing array is kept as an empty one, so going from empty to missing is no change.
        const FloatArray v = a ? *a : FloatArray{};
        const FloatArray& h = *m_holder.Get<FloatArray>();
        bool differs = v.size() != h.size();
        // Elements are read only when the sizes match, which keeps h[k] in range.
        for (size_t k = 0; !differs && k < v.size(); ++k) differs = v[k] != h[k];
        take(*m_holder.Get<FloatArray>(), v, differs);
        break;
      }
      case AVK_IntArray: {
        const IntArray* a = in->GetIntArray(id);
        const IntArray v = a ? *a : IntArray{};
        take(*m_holder.Get<IntArray>(), v, v != *m_holder.Get<IntArray>());
        break;
      }
      case AVK_StringArray: {
        const StringArray* a = in->GetStringArray(id);
        const StringArray v = a ? *a : StringArray{};
        take(*m_holder.Get<StringArray>(), v, v != *m_holder.Get<StringArray>());
        break;
      }
      default: break;
    }
  });
  // When TryGrow reports failure the answer is false even if a change was noted, so no trigger
  // goes out.
  return ok && changed;
}

// The holder is updated before the trigger leaves, so a reader that answers the trigger gets the
// new value. The id sent is the one RefreshTriggerId leaves in the variable.
void CInstAllChanged::L2R_TriggerId(TriggerId id, int) {
  if (!TakeInputValue(id)) return;
  RefreshTriggerId(&id);
  FireOutput(this, AllChangedPins::Out::kOut, id);
}

// Takes the value without firing, so the holder fits the new type and the same value arriving
// later is not reported as a change.
void CInstAllChanged::OnTypesChanged(TriggerId id) { TakeInputValue(id); }

// The value follows the base record, and LoadState must read them in the same order.
void CInstAllChanged::SaveState(CArchive& ar) {
  CInstAllBase::SaveState(ar);
  m_holder.SaveValue(ar, InputType(AllChangedPins::In::kIn));
}

void CInstAllChanged::LoadState(CArchive& ar, int version) {
  const int read = version == 148 || version == 149 ? 147 : version;
  CInstAllBase::LoadState(ar, read);
  // Records older than 132 end with the base record, so the holder is left alone. For later ones
  // the base is loaded first because the input type decides how the value is read.
  if (read < 132) return;
  m_holder.LoadValue(ar, InputType(AllChangedPins::In::kIn));
}

// The id is unused: reading does not pull, so an input that changed without a trigger goes
// unnoticed. Another output or another type gives false, as the getters below give zero, empty or
// null.
bool CInstAllChanged::R2L_GetBoolean(TriggerId, int i) {
  const bool* v = Held<bool>(i, CT_Boolean);
  return v && *v;
}
int32_t CInstAllChanged::R2L_GetInt(TriggerId, int i) {
  const int32_t* v = Held<int32_t>(i, CT_Int);
  return v ? *v : 0;
}
float CInstAllChanged::R2L_GetFloat(TriggerId, int i) {
  const float* v = Held<float>(i, CT_Float);
  return v ? *v : 0.0f;
}
CString CInstAllChanged::R2L_GetString(TriggerId, int i) {
  const CString* v = Held<CString>(i, CT_String);
  return v ? *v : CString();
}
// The pointer leads into the holder, so the caller must not free it.
AreaValue* CInstAllChanged::R2L_GetArea(TriggerId, int i) { return Held<AreaValue>(i, CT_Area); }
ARGBValue* CInstAllChanged::R2L_GetColor(TriggerId, int i) { return Held<ARGBValue>(i, CT_Colour); }
IntArray* CInstAllChanged::R2L_GetIntArray(TriggerId, int i) { return Held<IntArray>(i, CT_IntArray); }
FloatArray* CInstAllChanged::R2L_GetFloatArray(TriggerId, int i) { return Held<FloatArray>(i, CT_FloatArray); }
StringArray* CInstAllChanged::R2L_GetStringArray(TriggerId, int i) { return Held<StringArray>(i, CT_StringArray); }
