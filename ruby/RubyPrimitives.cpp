#include "ruby/RubyPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/ForwardingHooks.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/InstRubyStreamBridges.h"
#include "ruby/component/RubyGuiRequests.h"
#include "ruby/component/RubyClassSet.h"
#include "ruby/component/RubyComponentItems.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyWorkItems.h"

namespace {

class CRubyEngineHooks : public CForwardingEngineHooks {
 public:
  using CForwardingEngineHooks::CForwardingEngineHooks;
  bool HaltScriptComponent(CInst* c) override {
    if (auto* script = dynamic_cast<CInstRubyEdit*>(c)) {
      script->SetHalted(true, true);
      return true;
    }
    return Next().HaltScriptComponent(c);
  }
  bool ShutdownScriptComponent(CInst* c) override {
    if (auto* script = dynamic_cast<CInstRubyEdit*>(c)) {
      script->Shutdown();
      return true;
    }
    return Next().ShutdownScriptComponent(c);
  }
  CTimedEventBase* MakePlayStateEvent(CInst* c, bool playing) override {
    if (dynamic_cast<CInstRubyEdit*>(c)) return MakeRubyPlayStateEvent(c, playing);
    return Next().MakePlayStateEvent(c, playing);
  }
};

}  // namespace

void RegisterRubyPrimitives() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetEngineHooks(new CRubyEngineHooks(&GetEngineHooks()));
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
