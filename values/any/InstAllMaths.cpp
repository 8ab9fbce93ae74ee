/*
 * Computes a two-operand operation on scalars, or element by element on arrays, and answers it in
 * the output's type. Scalar requests read both inputs and call the matching operation hook
 * directly. Array requests go through Result, which keeps the last array with its trigger id and
 * kind, takes the audio lock and has a Compute method gather the operands and run the same hooks
 * over them. The hooks' validity flags are false for an operand whose array has run out.
 */
#include "values/any/InstAllMaths.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/Locks.h"
#include "values/support/FloatListSupport.h"

int32_t TruncateToInt(double value) {
  // The cast is defined only when the truncated value fits, hence the open bounds: -2147483648.5
  // still gives INT32_MIN by truncation. The negated test also catches NaN. Anything outside
  // answers INT32_MIN, so 2147483648.0 does not saturate upward.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace {

// Holds the engine's audio lock while a component of an engine computes an array result.
class AudioLockScope {
 public:
  // Without a synth there is no lock to take, and m_lock stays null.
  explicit AudioLockScope(CInst* inst) : m_lock(inst->GetSynth() ? &inst->AudioLock() : nullptr) {
    if (m_lock) m_lock->Lock();
  }
  ~AudioLockScope() {
    if (m_lock) m_lock->Unlock();
  }
  // A copy would unlock the same mutex a second time.
  AudioLockScope(const AudioLockScope&) = delete;
  AudioLockScope& operator=(const AudioLockScope&) = delete;

 private:
  CMutex* m_lock;
};

// One operand of an element loop: an array (possibly empty) or a scalar.
template <typename T>
struct Operand {
  bool isArray = false;
  std::vector<T> array;
  T scalar{};
  // Element j and whether it is valid.
  std::pair<T, bool> At(size_t j) const {
    // A scalar is valid at every index, so it pairs with each element of the other operand.
    if (!isArray) return {scalar, true};
    if (j < array.size()) return {array[j], true};
    return {T{}, false};
  }
  // A scalar counts as 0, which leaves the length to the array; two scalars give an empty result.
  size_t Length() const { return isArray ? array.size() : 0; }
};

// Runs to the longer array's end. [1, 2, 3] with [10] calls op(1, 10, true, true), then op(2, 0,
// true, false) and op(3, 0, true, false); with the scalar 5 instead, all three calls get 5 and
// true.
template <typename T, typename Op>
void Combine(std::vector<T>& out, const Operand<T>& a, const Operand<T>& b, Op op) {
  const size_t n = std::max(a.Length(), b.Length());
  out.clear();
  out.reserve(n);
  for (size_t j = 0; j < n; ++j) {
    const auto [x, xValid] = a.At(j);
    const auto [y, yValid] = b.At(j);
    out.push_back(op(x, y, xValid, yValid));
  }
}

}  // namespace

CInstAllMaths::CInstAllMaths(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstAllBase(typeId, synth, parent, x, y) {}

CString CInstAllMaths::StringIntOp(int32_t, const CString&, bool, bool) { return CString(); }
CString CInstAllMaths::StringOp(const CString&, const CString&, bool, bool) { return CString(); }

int32_t CInstAllMaths::IntOp(int32_t a, int32_t b, bool aValid, bool bValid) {
  // Goes through float, which is exact for whole numbers up to 16777216 in magnitude. The result
  // is cut toward zero, so 2.9 from FloatOp answers 2.
  return TruncateToInt(FloatOp(static_cast<float>(a), static_cast<float>(b), aValid, bValid));
}

void CInstAllMaths::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllMathsPins::Out::kResult, id);
}

float CInstAllMaths::R2L_GetFloat(TriggerId id, int i) {
  if (!OutputIs(i, CT_Float)) return 0.0f;
  return FloatOp(InputFloat(this, AllMathsPins::In::kA, id), InputFloat(this, AllMathsPins::In::kB, id), true, true);
}

int32_t CInstAllMaths::R2L_GetInt(TriggerId id, int i) {
  if (!OutputIs(i, CT_Int)) return 0;
  return IntOp(InputInt(this, AllMathsPins::In::kA, id), InputInt(this, AllMathsPins::In::kB, id), true, true);
}

CString CInstAllMaths::R2L_GetString(TriggerId id, int i) {
  if (!OutputIs(i, CT_String)) return CString();
  CConnectorIn* a = GetInput(AllMathsPins::In::kA);
  CConnectorIn* b = GetInput(AllMathsPins::In::kB);
  if (!a || !b) return CString();
  // StringIntOp takes the number first whichever pin carries it: "ab" on A and 3 on B become
  // StringIntOp(3, "ab"). With Int on both pins, A is the number.
  if (a->GetDataType() == CT_Int) return StringIntOp(a->GetInt(id), b->GetString(id), true, true);
  if (b->GetDataType() == CT_Int) return StringIntOp(b->GetInt(id), a->GetString(id), true, true);
  return StringOp(a->GetString(id), b->GetString(id), true, true);
}

FloatArray* CInstAllMaths::R2L_GetFloatArray(TriggerId id, int i) {
  if (!OutputIs(i, CT_FloatArray)) return nullptr;
  return static_cast<FloatArray*>(Result(id, kFloats, -1));
}

IntArray* CInstAllMaths::R2L_GetIntArray(TriggerId id, int i) {
  if (!OutputIs(i, CT_IntArray)) return nullptr;
  return static_cast<IntArray*>(Result(id, kInts, -1));
}

StringArray* CInstAllMaths::R2L_GetStringArray(TriggerId id, int i) {
  if (!OutputIs(i, CT_StringArray)) return nullptr;
  auto isInt = [this](int k) { return InputType(k) == CT_Int || InputType(k) == CT_IntArray; };
  if (isInt(AllMathsPins::In::kA)) return static_cast<StringArray*>(Result(id, kIntStrings, AllMathsPins::In::kA));
  if (isInt(AllMathsPins::In::kB)) return static_cast<StringArray*>(Result(id, kIntStrings, AllMathsPins::In::kB));
  return static_cast<StringArray*>(Result(id, kStrings, -1));
}

// Answers the held array while id and kind repeat, so several requests in one trigger compute
// once. The pointer refers to m_result, so a later computation changes what it shows.
void* CInstAllMaths::Result(TriggerId id, ResultKind kind, int intOperand) {
  auto held = [this]() -> void* {
    return std::visit([](auto& v) -> void* {
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return nullptr;
      else return &v;
    }, m_result);
  };
  if (id == m_resultId && kind == m_resultKind) return held();
  // Set before computing: a request that comes back here meanwhile with this id and the previous
  // result's kind gets the held array instead of computing again.
  m_resultId = id;
  AudioLockScope lock(this);
  bool ok = false;
  switch (kind) {
    case kFloats: {
      // An array of the right type is kept and refilled, which reuses its storage.
      if (!std::holds_alternative<FloatArray>(m_result)) m_result.emplace<FloatArray>();
      ok = ComputeFloats(std::get<FloatArray>(m_result), id);
      break;
    }
    case kInts: {
      if (!std::holds_alternative<IntArray>(m_result)) m_result.emplace<IntArray>();
      ok = ComputeInts(std::get<IntArray>(m_result), id);
      break;
    }
    case kStrings:
    // Both string kinds share one storage type, so only m_resultKind tells their results apart.
    case kIntStrings: {
      if (!std::holds_alternative<StringArray>(m_result)) m_result.emplace<StringArray>();
      StringArray& out = std::get<StringArray>(m_result);
      ok = kind == kStrings ? ComputeStrings(out, id) : ComputeIntStrings(out, id, intOperand);
      break;
    }
    case kNone: break;
  }
  if (!ok) {
    // Out of memory: the operation is dropped and no array is answered.
    m_result = std::monostate{};
    // Clearing the kind and id makes the next request compute again.
    m_resultKind = kNone;
    m_resultId = -1;
    return nullptr;
  }
  m_resultKind = kind;
  return held();
}

// Copies both operands before out is refilled. An absent input or one of another type stays a
// scalar 0.
bool CInstAllMaths::ComputeFloats(FloatArray& out, TriggerId id) {
  return TryGrow([&] {
    Operand<float> ops[2];
    for (int k = 0; k < 2; ++k) {
      CConnectorIn* in = GetInput(k);
      if (!in) continue;
      switch (in->GetDataType()) {
        case CT_FloatArray:
          // Set before the fetch, so a null answer counts as an empty array with invalid elements,
          // not as a valid scalar 0.
          ops[k].isArray = true;
          if (const FloatArray* a = in->GetFloatArray(id)) ops[k].array = *a;
          break;
        case CT_IntArray:
          ops[k].isArray = true;
          if (const IntArray* a = in->GetIntArray(id))
            for (int32_t v : *a) ops[k].array.push_back(static_cast<float>(v));
          break;
        case CT_Float: ops[k].scalar = in->GetFloat(id); break;
        case CT_Int: ops[k].scalar = static_cast<float>(in->GetInt(id)); break;
        default: break;
      }
    }
    Combine(out, ops[0], ops[1], [this](float a, float b, bool av, bool bv) { return FloatOp(a, b, av, bv); });
  });
}

bool CInstAllMaths::ComputeInts(IntArray& out, TriggerId id) {
  return TryGrow([&] {
    Operand<int32_t> ops[2];
    for (int k = 0; k < 2; ++k) {
      CConnectorIn* in = GetInput(k);
      if (!in) continue;
      // Only whole-number inputs are read; a Float input leaves the operand a scalar 0.
      if (in->GetDataType() == CT_IntArray) {
        ops[k].isArray = true;
        if (const IntArray* a = in->GetIntArray(id)) ops[k].array = *a;
      } else if (in->GetDataType() == CT_Int) {
        ops[k].scalar = in->GetInt(id);
      }
    }
    Combine(out, ops[0], ops[1], [this](int32_t a, int32_t b, bool av, bool bv) { return IntOp(a, b, av, bv); });
  });
}

bool CInstAllMaths::ComputeStrings(StringArray& out, TriggerId id) {
  return TryGrow([&] {
    Operand<CString> ops[2];
    for (int k = 0; k < 2; ++k) {
      CConnectorIn* in = GetInput(k);
      if (!in) continue;
      if (in->GetDataType() == CT_StringArray) {
        ops[k].isArray = true;
        if (const StringArray* a = in->GetStringArray(id)) ops[k].array = *a;
      } else if (in->GetDataType() == CT_String) {
        ops[k].scalar = in->GetString(id);
      }
    }
    // ["a", "b"] with the scalar "x" gives StringOp("a", "x") and StringOp("b", "x").
    Combine(out, ops[0], ops[1],
            [this](const CString& a, const CString& b, bool av, bool bv) { return StringOp(a, b, av, bv); });
  });
}

bool CInstAllMaths::ComputeIntStrings(StringArray& out, TriggerId id, int intOperand) {
  return TryGrow([&] {
    CConnectorIn* numbers = GetInput(intOperand);
    // The texts come from whichever pin the numbers do not use.
    CConnectorIn* texts = GetInput(intOperand == AllMathsPins::In::kA ? AllMathsPins::In::kB : AllMathsPins::In::kA);
    Operand<int32_t> n;
    Operand<CString> s;
    if (numbers) {
      // Here isArray is set only once an array is answered; otherwise the operand stays a scalar,
      // valid at every index.
      if (const IntArray* a = numbers->GetIntArray(id)) n.isArray = true, n.array = *a;
      if (numbers->GetDataType() == CT_Int) n.scalar = numbers->GetInt(id);
    }
    if (texts) {
      if (const StringArray* a = texts->GetStringArray(id)) s.isArray = true, s.array = *a;
      if (texts->GetDataType() == CT_String) s.scalar = texts->GetString(id);
    }
    // Follows the same length and validity rules as Combine, written out because Combine needs
    // both operands to have one element type.
    const size_t count = std::max(n.Length(), s.Length());
    out.clear();
    out.reserve(count);
    for (size_t j = 0; j < count; ++j) {
      const auto [x, xValid] = n.At(j);
      const auto [y, yValid] = s.At(j);
      out.push_back(StringIntOp(x, y, xValid, yValid));
    }
  });
}
