/*
 * Holds the process-wide table of subsystem callbacks and controls who may change it. A fill goes
 * through once per concern and sets its flag, while an override swaps the slots and leaves the
 * flag alone. Both take the same lock and reach their slots through SlotsOf, which the macro at
 * the end specialises for each concern.
 */
#include "engine/core/EngineHooks.h"

#include <mutex>

#include "engine/core/StateData.h"

namespace {

SEngineHooks s_hooks;

// Which concerns a subsystem has filled; filled slots are kept until the process ends.
struct SFilled {
  bool sequencer = false, midiDevices = false, audioDevices = false, polySections = false;
  bool scriptHost = false, dllComponents = false, editor = false, host = false;
};
SFilled s_filled;
std::mutex s_fillLock;

// The slots of a concern in the hooks, and whether that concern was filled (one specialisation
// per concern, below).
template <typename Concern>
Concern& SlotsOf();
template <typename Concern>
bool& FilledOf();

}  // namespace

// Reading takes no lock, so slots have to be in place before another thread calls through them.
const SEngineHooks& EngineHooks() { return s_hooks; }

template <typename Concern>
bool FillEngineHooks(const Concern& slots) {
  std::lock_guard<std::mutex> hold(s_fillLock);
  Concern& current = SlotsOf<Concern>();
  // Compares with the slots in place now: while an override stands, repeating the original fill
  // answers false.
  if (FilledOf<Concern>()) return current == slots;
  current = slots;
  FilledOf<Concern>() = true;
  return true;
}

// The destructor puts m_saved back through here too, so nested overrides of one concern must end
// in reverse order.
template <typename Concern>
Concern CEngineHooksOverride<Concern>::Exchange(const Concern& slots) {
  std::lock_guard<std::mutex> hold(s_fillLock);
  Concern& current = SlotsOf<Concern>();
  Concern previous = current;
  current = slots;
  return previous;
}

// The templates are defined only in this source file, so each concern needs these explicit
// instantiations to link. member must name a field in both SEngineHooks and SFilled.
#define TW_ENGINE_HOOK_CONCERN(Concern, member)           \
  namespace {                                             \
  template <>                                             \
  Concern& SlotsOf<Concern>() {                           \
    return s_hooks.member;                                \
  }                                                       \
  template <>                                             \
  bool& FilledOf<Concern>() {                             \
    return s_filled.member;                               \
  }                                                       \
  }                                                       \
  template bool FillEngineHooks<Concern>(const Concern&); \
  template class CEngineHooksOverride<Concern>;
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SSequencer, sequencer)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SMidiDevices, midiDevices)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SAudioDevices, audioDevices)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SPolySections, polySections)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SScriptHost, scriptHost)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SDllComponents, dllComponents)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SEditor, editor)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SHost, host)
#undef TW_ENGINE_HOOK_CONCERN
