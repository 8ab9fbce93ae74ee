#include "engine/core/EngineHooks.h"

#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/core/Inst.h"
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

// The slots of a concern in the hooks, and whether that concern was filled.
template <typename Concern, typename Hooks, typename Flags>
auto Members(Hooks& hooks, Flags& flags) {
  using H = SEngineHooks;
  if constexpr (std::is_same_v<Concern, H::SSequencer>) return std::pair<Concern&, bool&>(hooks.sequencer, flags.sequencer);
  else if constexpr (std::is_same_v<Concern, H::SMidiDevices>) return std::pair<Concern&, bool&>(hooks.midiDevices, flags.midiDevices);
  else if constexpr (std::is_same_v<Concern, H::SAudioDevices>) return std::pair<Concern&, bool&>(hooks.audioDevices, flags.audioDevices);
  else if constexpr (std::is_same_v<Concern, H::SPolySections>) return std::pair<Concern&, bool&>(hooks.polySections, flags.polySections);
  else if constexpr (std::is_same_v<Concern, H::SScriptHost>) return std::pair<Concern&, bool&>(hooks.scriptHost, flags.scriptHost);
  else if constexpr (std::is_same_v<Concern, H::SDllComponents>) return std::pair<Concern&, bool&>(hooks.dllComponents, flags.dllComponents);
  else if constexpr (std::is_same_v<Concern, H::SEditor>) return std::pair<Concern&, bool&>(hooks.editor, flags.editor);
  else {
    static_assert(std::is_same_v<Concern, H::SHost>);
    return std::pair<Concern&, bool&>(hooks.host, flags.host);
  }
}

}  // namespace

void ApplyStateWithoutUndo(CSynth*, CInst* inst, CStateData* state) {
  if (inst && state) inst->SetStateData(state);
  delete state;
}

const SEngineHooks& EngineHooks() { return s_hooks; }

template <typename Concern>
bool FillEngineHooks(const Concern& slots) {
  std::lock_guard<std::mutex> hold(s_fillLock);
  auto [current, filled] = Members<Concern>(s_hooks, s_filled);
  if (filled) return current == slots;
  current = slots;
  filled = true;
  return true;
}

template <typename Concern>
Concern CEngineHooksOverride<Concern>::Exchange(const Concern& slots) {
  std::lock_guard<std::mutex> hold(s_fillLock);
  Concern& current = Members<Concern>(s_hooks, s_filled).first;
  Concern previous = current;
  current = slots;
  return previous;
}

#define TW_ENGINE_HOOK_CONCERN(C)                          \
  template bool FillEngineHooks<C>(const C&);              \
  template class CEngineHooksOverride<C>;
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SSequencer)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SMidiDevices)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SAudioDevices)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SPolySections)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SScriptHost)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SDllComponents)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SEditor)
TW_ENGINE_HOOK_CONCERN(SEngineHooks::SHost)
#undef TW_ENGINE_HOOK_CONCERN
