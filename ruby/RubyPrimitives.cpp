#include "ruby/RubyPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/bridges/InstRubyStreamBridges.h"
#include "ruby/component/RubyGuiRequests.h"
#include "ruby/script/RubyClassSet.h"
#include "ruby/component/RubyComponentItems.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyWorkItems.h"

namespace {

// The engine halts, releases and reports play state to script components through its hook slots.
void FillScriptHostHooks() {
  SEngineHooks::SScriptHost slots;
  slots.haltComponent = [](CInst* c) {
    auto* script = dynamic_cast<CInstRubyEdit*>(c);
    if (script) script->SetHalted(true, true);
    return script != nullptr;
  };
  slots.shutdownComponent = [](CInst* c, bool collect) {
    auto* script = dynamic_cast<CInstRubyEdit*>(c);
    if (script) script->Shutdown(collect);
    return script != nullptr;
  };
  slots.makePlayStateEvent = [](CInst* c, bool playing) -> CTimedEventBase* {
    return dynamic_cast<CInstRubyEdit*>(c) ? MakeRubyPlayStateEvent(c, playing) : nullptr;
  };
  FillEngineHooks(slots);
}

}  // namespace

void RegisterRubyPrimitives() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    FillScriptHostHooks();
    // The component's main-thread work (message boxes, drop lists, edits): the same work the
    // interpreter installs when it starts, whichever comes first.
    InstallRubyGuiWork();
    CRubyInterpreter::SetClassDefiner(&DefineRubyClasses);
  }
  RegisterPrimitiveClasses({
      {"CInstRubyEdit", &MakePrimitive<CInstRubyEdit>, kPinsVariable, kPinsVariable},
  });
  RegisterRubyStreamBridges();
}
