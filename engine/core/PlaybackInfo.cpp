#include "engine/core/PlaybackInfo.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/EngineServices.h"

namespace {

// A listener and the change of its kind it was last told of.
struct Listened {
  IPlaybackInfoListener* listener;
  uint64_t seen;
};

// Counts, under the table's lock, every change of a value and every listener added: a block whose
// engine has told its listeners of the count it sees has nothing to tell, and takes no lock.
std::atomic<uint64_t> g_changes{0};

// changed: since the last notification of any engine; generation counts the changes, so that
// each engine tells its own listeners of each change once.
struct PlaybackSlot {
  double value = 0.0;
  float single = 0.0f;
  bool changed = false;
  uint64_t generation = 0;
  std::vector<Listened> listeners;
  void MarkChanged() {
    changed = true;
    ++generation;
    g_changes.fetch_add(1, std::memory_order_relaxed);
  }
};

// The value cells are read by generated code on audio threads while other threads set them: every
// access of ours is atomic.
double LoadValue(const double& cell) {
  return std::atomic_ref<double>(const_cast<double&>(cell)).load(std::memory_order_relaxed);
}
float LoadSingle(const float& cell) {
  return std::atomic_ref<float>(const_cast<float&>(cell)).load(std::memory_order_relaxed);
}
void StoreCells(double& value, float& single, double v, float f) {
  std::atomic_ref<double>(value).store(v, std::memory_order_relaxed);
  std::atomic_ref<float>(single).store(f, std::memory_order_relaxed);
}

struct PlaybackTable {
  std::mutex lock;
  PlaybackSlot slots[kPlaybackKindCount];
  PlaybackTable() { Reset(); }
  void Reset() {
    for (PlaybackSlot& s : slots) {
      StoreCells(s.value, s.single, 0.0, 0.0f);
      s.changed = false;
    }
    Store(kPlaybackTempo, 120.0);
    Store(kPlaybackTimeSigNumerator, 4.0);
    Store(kPlaybackTimeSigDenominator, 4.0);
    for (PlaybackSlot& s : slots) {
      s.changed = false;
      for (Listened& l : s.listeners) l.seen = s.generation;
    }
  }
  void Store(int kind, double value) {
    PlaybackSlot& s = slots[kind];
    if (LoadValue(s.value) != value) s.MarkChanged();
    StoreCells(s.value, s.single, value, static_cast<float>(value));
  }
  void StoreFlag(int kind, bool flag) {
    PlaybackSlot& s = slots[kind];
    const uint64_t oldBits = std::bit_cast<uint64_t>(LoadValue(s.value));
    if ((oldBits != 0) != flag) s.MarkChanged();
    const uint64_t bits = flag ? ~uint64_t{0} : 0;
    const uint32_t bits32 = flag ? ~uint32_t{0} : 0;
    StoreCells(s.value, s.single, std::bit_cast<double>(bits), std::bit_cast<float>(bits32));
  }
};

PlaybackTable& Table() {
  static PlaybackTable table;
  return table;
}

// Every engine's block hands on the host's values, alike for all of them: a value the table holds
// already is left as it is, without the lock, so that the steady state writes nothing shared.
void SetValue(int kind, double value) {
  PlaybackTable& t = Table();
  if (LoadValue(t.slots[kind].value) == value) return;
  std::lock_guard<std::mutex> guard(t.lock);
  t.Store(kind, value);
}

void SetFlag(int kind, bool flag) {
  PlaybackTable& t = Table();
  const uint64_t bits = flag ? ~uint64_t{0} : 0;
  if (std::bit_cast<uint64_t>(LoadValue(t.slots[kind].value)) == bits) return;
  std::lock_guard<std::mutex> guard(t.lock);
  t.StoreFlag(kind, flag);
}

bool ValidKind(int kind) { return kind >= 0 && kind < kPlaybackKindCount; }

}  // namespace

void SetPlaybackTempo(double value) { SetValue(kPlaybackTempo, value); }
void SetPlaybackPpqPosition(double value) { SetValue(kPlaybackPpqPosition, value); }
void SetPlaybackBarStart(double value) { SetValue(kPlaybackBarStart, value); }
void SetPlaybackTimeSigNumerator(double value) { SetValue(kPlaybackTimeSigNumerator, value); }
void SetPlaybackTimeSigDenominator(double value) { SetValue(kPlaybackTimeSigDenominator, value); }
void SetPlaybackOffline(bool value) { SetFlag(kPlaybackOffline, value); }
void SetPlaybackPlaying(bool value) { SetFlag(kPlaybackPlaying, value); }

void AdvancePlaybackPosition(double delta) {
  PlaybackTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  PlaybackSlot& s = t.slots[kPlaybackPpqPosition];
  const double value = LoadValue(s.value) + delta;
  StoreCells(s.value, s.single, value, static_cast<float>(value));
  if (delta != 0.0) s.MarkChanged();
}

double GetPlaybackValue(int kind) {
  if (!ValidKind(kind)) return 0.0;
  PlaybackTable& t = Table();
  return LoadValue(t.slots[kind].value);
}

float GetPlaybackFloat(int kind) {
  if (!ValidKind(kind)) return 0.0f;
  PlaybackTable& t = Table();
  return LoadSingle(t.slots[kind].single);
}

bool IsPlaybackChanged(int kind) {
  if (!ValidKind(kind)) return false;
  PlaybackTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.slots[kind].changed;
}

void AddPlaybackInfoListener(int kind, IPlaybackInfoListener* listener) {
  if (!ValidKind(kind) || !listener) return;
  PlaybackTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  PlaybackSlot& s = t.slots[kind];
  auto& list = s.listeners;
  if (std::none_of(list.begin(), list.end(), [&](const Listened& l) { return l.listener == listener; })) {
    list.push_back({listener, s.changed ? s.generation - 1 : s.generation});
    g_changes.fetch_add(1, std::memory_order_relaxed);
  }
}

void RemovePlaybackInfoListener(int kind, IPlaybackInfoListener* listener) {
  if (!ValidKind(kind)) return;
  PlaybackTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto& list = t.slots[kind].listeners;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Listened& l) { return l.listener == listener; }),
             list.end());
}

void NotifyPlaybackInfoListeners(CMutex* engineAudioLock, uint64_t* engineSeen) {
  PlaybackTable& t = Table();
  if (engineAudioLock && engineSeen && *engineSeen == g_changes.load(std::memory_order_relaxed)) return;
  // Take the changed kinds and a copy of their lists under the lock; call outside it, so that
  // a listener may add or remove listeners.
  std::vector<std::pair<int, std::vector<IPlaybackInfoListener*>>> runs;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (engineAudioLock && engineSeen) *engineSeen = g_changes.load(std::memory_order_relaxed);
    for (int kind = 0; kind < kPlaybackKindCount; ++kind) {
      PlaybackSlot& s = t.slots[kind];
      if (!engineAudioLock && !s.changed) continue;
      std::vector<IPlaybackInfoListener*> told;
      for (Listened& l : s.listeners) {
        if (l.seen == s.generation) continue;
        if (engineAudioLock) {
          // Listeners of other engines are theirs to tell, under their own audio lock.
          IEngineServices* engine = l.listener->GetPlaybackEngine();
          if (!engine || &engine->GetAudioLock() != engineAudioLock) continue;
        }
        l.seen = s.generation;
        told.push_back(l.listener);
      }
      s.changed = false;
      if (!told.empty()) runs.emplace_back(kind, std::move(told));
    }
  }
  bool haveId = false;
  TriggerId id = 0;
  for (auto& [kind, listeners] : runs) {
    for (IPlaybackInfoListener* l : listeners) {
      if (!haveId) {
        IEngineServices* engine = l->GetPlaybackEngine();
        if (!engine) continue;
        id = engine->NextTriggerId();
        haveId = true;
      }
      l->OnPlaybackInfoChanged(kind, id);
    }
  }
}

void ResetPlaybackInfo() {
  PlaybackTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.Reset();
  g_changes.fetch_add(1, std::memory_order_relaxed);
}

const double* GetPlaybackValueAddress(int kind) {
  return kind >= 0 && kind < kPlaybackKindCount ? &Table().slots[kind].value : nullptr;
}

const float* GetPlaybackFloatAddress(int kind) {
  return kind >= 0 && kind < kPlaybackKindCount ? &Table().slots[kind].single : nullptr;
}
