#include "ruby/RubyPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/ForwardingHooks.h"
#include "engine/synth/GuiEvents.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/InstRubyStreamBridges.h"
#include "ruby/RubyComponentItems.h"
#include "ruby/RubyWorkItems.h"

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

// The main-thread work of the component. The dialogs and edit boxes of scripts are not built yet.
class CRubyGuiWork : public IScriptGuiWork {
 public:
  void ShowMessageBox(CInst*, int32_t, const CString&, const CString&, int32_t) override {}
  void ShowDropList(CInst*, int32_t, int32_t, float, float, const CString&, int32_t, const std::vector<int32_t>&,
                    const CString&) override {}
  void ShowEdit(CInst*, int32_t, int32_t, const int32_t[4], const CString&, Gdiplus::Font*, Gdiplus::ARGB,
                Gdiplus::ARGB, uint8_t, uint8_t) override {}
  // A value sent outside an input trigger: the output takes the value kept under the id.
  void SetOutValue(CInst* script, int outputIndex, int32_t, int32_t keptId) override {
    auto* component = dynamic_cast<CInstRubyEdit*>(script);
    if (!component) return;
    auto* item = new CTimedEventRunRubySetOutValue(component);
    item->outputIndex = outputIndex;
    item->keptId = keptId;
    item->lookUp = true;
    component->RunOnRubyThread(item);
  }
  void RefreshEditor(CInst*) override {}
};

}  // namespace

void RegisterRubyPrimitives() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetEngineHooks(new CRubyEngineHooks(&GetEngineHooks()));
    static CRubyGuiWork work;
    SetScriptGuiWork(&work);
  }
  RegisterPrimitiveClasses({
      {"CInstRubyEdit", &MakePrimitive<CInstRubyEdit>, kPinsVariable, kPinsVariable},
  });
  RegisterRubyStreamBridges();
}
