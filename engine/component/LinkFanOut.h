#pragma once
// How one link message sent out over several ways combines their answers: an input over its
// links, an output over its links, a wireless input over its sources, a wireless output over its
// receivers. The fan-out column of LinkMessages.def names one of the functions below.
//
// The ways are an object with Count() (read again at every step, so that a list that shrinks
// under a call ends the walk) and At(k) (the k-th way; null ways are skipped). Merge also needs
// MergeStore() (the arrays merged into) and MergeLockOwner() (the component whose engine lock a
// float-array merge holds, or null); Window needs Engine(). ask(way) sends the message one way.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/component/Inst.h"
#include "engine/core/LinkMessage.h"
#include "engine/component/ConnectorMergeCache.h"

// The ways of a plain list (a connector's links).
template <class Way>
struct ListWays {
  const std::vector<Way*>& list;
  size_t Count() const { return list.size(); }
  Way* At(size_t k) const { return list[k]; }
};

namespace linkfan {

// Sums wrap like the 32-bit machine words they are, without undefined overflow.
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline float Add(float a, float b) { return a + b; }
inline CString Add(const CString& a, const CString& b) { return a + b; }

// The first way only; the neutral answer without one.
template <class R, class Ways, class Ask>
R First(const Ways& ways, Ask ask) {
  auto* way = ways.Count() > 0 ? ways.At(0) : nullptr;
  return way ? ask(way) : LinkNeutral<R>();
}

// Every way in order; no answer.
template <class R, class Ways, class Ask>
R Every(const Ways& ways, Ask ask) {
  static_assert(std::is_void_v<R>, "Every gives no answer");
  for (size_t k = 0; k < ways.Count(); ++k)
    if (auto* way = ways.At(k)) ask(way);
}

// Every way in order; the last answer.
template <class R, class Ways, class Ask>
R Last(const Ways& ways, Ask ask) {
  R result = LinkNeutral<R>();
  for (size_t k = 0; k < ways.Count(); ++k)
    if (auto* way = ways.At(k)) result = ask(way);
  return result;
}

// The first answer, the others added in order (so a single way passes its answer unchanged).
template <class R, class Ways, class Ask>
R Sum(const Ways& ways, Ask ask) {
  R sum = LinkNeutral<R>();
  bool first = true;
  for (size_t k = 0; k < ways.Count(); ++k) {
    auto* way = ways.At(k);
    if (!way) continue;
    const R answer = ask(way);
    sum = first ? answer : Add(sum, answer);
    first = false;
  }
  return sum;
}

// The texts joined in order.
template <class R, class Ways, class Ask>
R Concat(const Ways& ways, Ask ask) {
  return Sum<R>(ways, ask);
}

// True at the first way that answers true; the later ways are not asked.
template <class R, class Ways, class Ask>
R Any(const Ways& ways, Ask ask) {
  for (size_t k = 0; k < ways.Count(); ++k)
    if (auto* way = ways.At(k); way && ask(way)) return true;
  return false;
}

// The first answer that is a concrete type (neither Template nor none); none otherwise.
template <class R, class Ways, class Ask>
R Concrete(const Ways& ways, Ask ask) {
  for (size_t k = 0; k < ways.Count(); ++k) {
    auto* way = ways.At(k);
    if (!way) continue;
    const R type = ask(way);
    if (type != CT_Template && type != CT_None) return type;
  }
  return CT_None;
}

// From the last way to the first; the first non-null answer.
template <class R, class Ways, class Ask>
R Backward(const Ways& ways, Ask ask) {
  for (size_t k = ways.Count(); k-- > 0;) {
    if (k >= ways.Count()) continue;
    if (auto* way = ways.At(k))
      if (R answer = ask(way)) return answer;
  }
  return nullptr;
}

// Every way is asked: the first answer whose window is the engine's current window wins, else
// the first non-null answer.
template <class R, class Ways, class Ask>
R Window(const Ways& ways, Ask ask) {
  IEngineServices* engine = ways.Engine();
  R first = nullptr;
  for (size_t k = 0; k < ways.Count(); ++k) {
    auto* way = ways.At(k);
    R area = way ? ask(way) : nullptr;
    if (!area) continue;
    if (engine && engine->IsCurrentWindowArea(area)) return area;
    if (!first) first = area;
  }
  return first;
}

// One way passes its own array. Several are merged element by element into the store's array of
// that kind: emptied, grown to the longest answer, each answer added (numbers) or appended
// (texts); null answers are skipped. Float arrays merge under the owner's engine lock, held
// until the merge ends.
template <class R, class Ways, class Ask>
R Merge(const Ways& ways, Ask ask) {
  using Array = std::remove_pointer_t<R>;
  if (ways.Count() == 0) return nullptr;
  if (ways.Count() == 1) {
    auto* way = ways.At(0);
    return way ? ask(way) : nullptr;
  }
  CInst* locker = std::is_same_v<Array, FloatArray> ? ways.MergeLockOwner() : nullptr;
  if (locker) locker->LockEngine();
  std::unique_ptr<Array>& merged = ways.MergeStore().Of(static_cast<const Array*>(nullptr));
  if (!merged) merged = std::make_unique<Array>();
  merged->clear();
  for (size_t k = 0; k < ways.Count(); ++k) {
    auto* way = ways.At(k);
    const Array* answer = way ? ask(way) : nullptr;
    if (!answer) continue;
    if (merged->size() < answer->size()) merged->resize(answer->size());
    for (size_t e = 0; e < answer->size(); ++e) (*merged)[e] = Add((*merged)[e], (*answer)[e]);
  }
  Array* result = merged.get();
  if (locker) locker->UnlockEngine();
  return result;
}

}  // namespace linkfan
