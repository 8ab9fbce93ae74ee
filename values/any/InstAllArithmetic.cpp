/*
 * Implements nine two-input arithmetic components whose connector types can vary. Each class
 * supplies a table of the type combinations it takes and scalar operations: floats in all nine,
 * ints in seven, strings in Add alone. The shared constructor looks up the requested id in the
 * class's id table, fixes input types from the matching row and notes how loading must go, and
 * LoadState later acts on that note. Divide adds one more path for id 174, whose types wait for
 * RefreshLinks.
 */
#include "values/any/InstAllArithmetic.h"

#include <cmath>
#include <limits>

#include "catalogue/ConnectorDataType.h"

namespace {

using namespace AllTypes;

// Add's rows; the other classes take rows 1 to 7 and 10 to 17 of them.
const AllTypeSignatureTable& AddRows() {
  // NumberRows copies this table by position, so inserting, removing or moving a row here requires
  // new offsets there.
  static const AllTypeSignatureTable rows = {
      {T, T, T},     {F, F, F},    {F, FA, FA},  {F, IA, FA}, {I, I, I},     {I, IA, IA},   {I, FA, FA},
      {S, S, S},     {S, SA, SA},  {FA, FA, FA}, {FA, F, FA}, {FA, IA, FA},  {FA, I, FA},   {IA, IA, IA},
      {IA, I, IA},   {IA, F, FA},  {IA, FA, FA}, {SA, SA, SA}, {SA, S, SA},
  };
  return rows;
}

// Copies zero-based rows 0 to 6 and 9 to 16, 15 in all, which drops the four rows that use S or
// SA. Calling AddRows from the initialiser makes sure the source table is built first.
const AllTypeSignatureTable& NumberRows() {
  static const AllTypeSignatureTable rows = [] {
    const AllTypeSignatureTable& add = AddRows();
    AllTypeSignatureTable r(add.begin(), add.begin() + 7);
    r.insert(r.end(), add.begin() + 9, add.begin() + 17);
    return r;
  }();
  return rows;
}

const AllTypeSignatureTable& AngleRows() {
  static const AllTypeSignatureTable rows = {{T, T, T}, {F, F, F}, {F, FA, FA}, {FA, FA, FA}, {FA, F, FA}};
  return rows;
}

// Ints wrap around in 32-bit two's complement.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// If a is not valid the result is b, even when b is not valid either. Ties and comparisons with
// NaN return a, because b > a is then false: Larger(1, NaN) is 1, but Larger(NaN, 1) is NaN.
template <typename V>
V Larger(V a, V b, bool aValid, bool bValid) {
  if (!aValid) return b;
  if (!bValid) return a;
  return b > a ? b : a;
}
template <typename V>
V Smaller(V a, V b, bool aValid, bool bValid) {
  if (!aValid) return b;
  if (!bValid) return a;
  return b < a ? b : a;
}


#define TW_ROWS(name) name, sizeof(name) / sizeof(name[0])

// Id 359 fixes the inputs to FA and F and leaves the any-type record unread, while 127 fixes
// neither input and reads it.
const CInstAllArithmetic::IdRow kAddIds[] = {{59, F, F, true},   {127, 0, 0, true},  {128, S, S, false},
                                             {292, I, I, true},  {359, FA, F, false}, {360, FA, FA, true}};
const CInstAllArithmetic::IdRow kSubtractIds[] = {
    {63, F, F, true}, {291, I, I, true}, {548, FA, F, false}, {549, FA, FA, true}};
const CInstAllArithmetic::IdRow kMultiplyIds[] = {
    {56, F, F, true}, {164, 0, 0, true}, {289, I, I, true}, {358, FA, F, false}, {502, FA, FA, true}};
const CInstAllArithmetic::IdRow kDivideIds[] = {
    {66, F, F, false}, {174, 0, 0, false}, {290, I, I, false}, {1045, 0, 0, true}};
const CInstAllArithmetic::IdRow kModuloIds[] = {{173, 0, 0, false}, {301, I, I, false}};
const CInstAllArithmetic::IdRow kMaxIds[] = {{58, F, F, true}, {299, I, I, true}};
const CInstAllArithmetic::IdRow kMinIds[] = {{57, F, F, true}, {300, I, I, true}};

}  // namespace

// If no row matches, no input is fixed and m_loadBaseState keeps its default of true. Atan2 and
// Hypot rely on this by passing a null table with zero rows.
CInstAllArithmetic::CInstAllArithmetic(int askedId, uint16_t currentId, const IdRow* rows, size_t rowCount,
                                       CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllMaths(currentId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  for (size_t k = 0; k < rowCount; ++k) {
    if (rows[k].id != askedId) continue;
    m_loadBaseState = rows[k].loadBaseState;
    if (rows[k].inputA) FixInput(0, rows[k].inputA);
    if (rows[k].inputB) FixInput(1, rows[k].inputB);
  }
}

bool CInstAllArithmetic::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

// Without the record nothing is taken from the archive, and AdaptTypes settles the types instead.
// Reading anyway would shift the archive position for whatever is read next.
void CInstAllArithmetic::LoadState(CArchive& ar, int version) {
  if (m_loadBaseState)
    CInstAllMaths::LoadState(ar, version);
  else
    AdaptTypes(false, -1);
}

// --- Add -------------------------------------------------------------------------------------

CInstAllAdd::CInstAllAdd(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1042, TW_ROWS(kAddIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllAdd::GetTypeSignatures() { return AddRows(); }
CString CInstAllAdd::StringOp(const CString& a, const CString& b, bool, bool) { return a + b; }
// The sum is formed unsigned because signed overflow is undefined in C++: 2147483647 + 1 becomes
// 0x80000000, which Wrap turns into -2147483648.
int32_t CInstAllAdd::IntOp(int32_t a, int32_t b, bool, bool) {
  return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
float CInstAllAdd::FloatOp(float a, float b, bool, bool) { return a + b; }

// --- Subtract --------------------------------------------------------------------------------

CInstAllSubtract::CInstAllSubtract(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1043, TW_ROWS(kSubtractIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllSubtract::GetTypeSignatures() { return NumberRows(); }
int32_t CInstAllSubtract::IntOp(int32_t a, int32_t b, bool, bool) {
  return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
float CInstAllSubtract::FloatOp(float a, float b, bool, bool) { return a - b; }

// --- Multiply --------------------------------------------------------------------------------

CInstAllMultiply::CInstAllMultiply(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1044, TW_ROWS(kMultiplyIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllMultiply::GetTypeSignatures() { return NumberRows(); }
int32_t CInstAllMultiply::IntOp(int32_t a, int32_t b, bool, bool) {
  return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
float CInstAllMultiply::FloatOp(float a, float b, bool, bool) { return a * b; }

// --- Divide ----------------------------------------------------------------------------------

CInstAllDivide::CInstAllDivide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1045, TW_ROWS(kDivideIds), synth, parent, x, y), m_adaptOnRelink(typeId == 174) {
  if (m_adaptOnRelink) QueueForRelink();
}
const AllTypeSignatureTable& CInstAllDivide::GetTypeSignatures() { return NumberRows(); }
// Both special divisors must be caught before the plain division, since a / 0 and INT_MIN / -1 are
// undefined in C++. Other quotients are cut toward zero, so -7 / 2 is -3.
int32_t CInstAllDivide::IntOp(int32_t a, int32_t b, bool, bool) {
  if (b == 0) return 0;
  if (b == -1) return Wrap(0u - static_cast<uint32_t>(a));  // INT_MIN / -1 stays INT_MIN
  return a / b;
}
// A zero divisor of either sign gives positive infinity whatever a is, so -1 / 0 and 0 / 0 both
// yield +infinity.
float CInstAllDivide::FloatOp(float a, float b, bool, bool) {
  return b == 0.0f ? std::numeric_limits<float>::infinity() : a / b;
}
// For id 174 the inherited version would call AdaptTypes(false, -1) at once, as its row has
// loadBaseState false. Returning early reads nothing and leaves the types to RefreshLinks, for
// which the constructor queued the component.
void CInstAllDivide::LoadState(CArchive& ar, int version) {
  if (m_adaptOnRelink) return;
  CInstAllArithmetic::LoadState(ar, version);
}
void CInstAllDivide::RefreshLinks() {
  if (m_adaptOnRelink) AdaptTypes(true, -1);
}

// --- Modulo ----------------------------------------------------------------------------------

CInstAllModulo::CInstAllModulo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1170, TW_ROWS(kModuloIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllModulo::GetTypeSignatures() { return NumberRows(); }
// The result takes the sign of a, so -7 % 3 is -1.
int32_t CInstAllModulo::IntOp(int32_t a, int32_t b, bool, bool) {
  if (b == 0 || b == -1) return 0;  // INT_MIN % -1 is 0
  return a % b;
}
// The zero test yields 0 where fmod would return NaN. Otherwise the sign follows a, as for ints:
// -5.5 and 2 give -1.5.
float CInstAllModulo::FloatOp(float a, float b, bool, bool) { return b == 0.0f ? 0.0f : std::fmod(a, b); }

// --- Max and Min -----------------------------------------------------------------------------

CInstAllMax::CInstAllMax(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1046, TW_ROWS(kMaxIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllMax::GetTypeSignatures() { return NumberRows(); }
// Max and Min use the valid flags, which the operations above ignore, so a valid -3 beats a 0 that
// is not valid.
int32_t CInstAllMax::IntOp(int32_t a, int32_t b, bool av, bool bv) { return Larger(a, b, av, bv); }
float CInstAllMax::FloatOp(float a, float b, bool av, bool bv) { return Larger(a, b, av, bv); }

CInstAllMin::CInstAllMin(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1047, TW_ROWS(kMinIds), synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllMin::GetTypeSignatures() { return NumberRows(); }
int32_t CInstAllMin::IntOp(int32_t a, int32_t b, bool av, bool bv) { return Smaller(a, b, av, bv); }
float CInstAllMin::FloatOp(float a, float b, bool av, bool bv) { return Smaller(a, b, av, bv); }

// --- Atan2 and Hypot -------------------------------------------------------------------------

CInstAllAtan2::CInstAllAtan2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1194, nullptr, 0, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllAtan2::GetTypeSignatures() { return AngleRows(); }
// The arguments are swapped, with a as x and b as y: a = 0, b = 1 gives about 1.5708, and a = 1, b
// = 0 gives 0.
float CInstAllAtan2::FloatOp(float a, float b, bool, bool) {
  return static_cast<float>(std::atan2(static_cast<double>(b), static_cast<double>(a)));
}

CInstAllHypot::CInstAllHypot(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, 1199, nullptr, 0, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllHypot::GetTypeSignatures() { return AngleRows(); }
// hypot avoids overflow in the squares: 3e30 and 4e30 give 5e30, though either square exceeds the
// float range.
float CInstAllHypot::FloatOp(float a, float b, bool, bool) { return std::hypot(a, b); }
