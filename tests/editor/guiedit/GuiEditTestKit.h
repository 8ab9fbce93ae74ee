#pragma once
// The front-panel item editor's fixture: a real engine whose root shows a module M with a front
// panel in editing mode; M holds sub-modules whose own front panels are linked below M's panel
// (through each sub-module's boundary input), so that they are M's panel items.
#include <string>
#include <vector>

#include "editor/guiedit/GuiEditor.h"
#include "engine/component/Link.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/EditorTestKit.h"

inline CInstModuleGui* AddFrontPanel(CInstCustom* m) {
  return Add(m, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, m->GetSynth(), m, 2, 2));
}

// A sub-module of `parent` whose front panel sits at `area` in the parent's panel, linked below
// the parent's front panel (or below `from`, a View source in `parent`).
inline CInstCustom* AddPanelItem(CInstCustom* parent, const Gdiplus::RectF& area, const char* label = "",
                                 CInst* from = nullptr) {
  CInstCustom* sub = AddModule(parent, 2 + 10 * parent->GetContents()->GetChildCount(), 40);
  sub->SetLabel(label);
  CInstAllIn* in = AddInput(sub, 0, 0);
  CInstModuleGui* panel = AddFrontPanel(sub);
  sub->LinkChildren(in, 0, panel, 0);
  parent->LinkChildren(from ? from : parent->GetFrontPanel(), 0, sub, 0);
  panel->SetViewRect(false, area);
  return sub;
}

class GuiEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    root->SetZoom(8.0f);
    engine->SetCurrentModule(root);
    shown = Module(root, 10, 10);
    shownPanel = AddPanel(shown);
    shownPanel->SetViewRect(false, Gdiplus::RectF(0, 0, 40, 30));
    shown->SetPanelEditMode(true);
  }
  static CInstModuleGui* AddPanel(CInstCustom* m) { return AddFrontPanel(m); }
  CInstCustom* AddItem(CInstCustom* parent, float x, float y, float w, float h, const char* label = "",
                       CInst* from = nullptr) {
    return AddPanelItem(parent, Gdiplus::RectF(x, y, w, h), label, from);
  }
  // The shown panel feeds a wireless output; its receiver, in a sub-module without a panel, is a
  // group over the items hung below it (AddItem(receiver->GetParent(), ..., receiver)). The
  // caller updates the engine's wireless receivers once the items stand.
  CInstWirelessIn* AddGroupReceiver() {
    sender = Add(shown, new CInstWirelessOut(401, engine.get(), shown, 2, 20));
    sender->SetLabel("g");
    sender->SetInputDataType(0, CT_View);
    shown->LinkChildren(shownPanel, 0, sender, 0);
    CInstCustom* holder = Module(shown, 30, 30);
    auto* receiver = Add(holder, new CInstWirelessIn(402, engine.get(), holder, 2, 2));
    receiver->SetLabel("g");
    receiver->SetOutputDataType(0, CT_View);
    return receiver;
  }
  // Takes an item's sub-module off the panel: the link into its boundary input goes.
  static void Unlink(CInstCustom* sub) { delete CInstHandle(sub).DisconnectLastInputLink(0); }
  static CInstModuleGui* PanelOf(CInstCustom* m) { return m->GetFrontPanel(); }
  // Window pixels of a point given in grid units of the shown panel.
  Gdiplus::PointF At(float gx, float gy, float scale) const {
    const Gdiplus::PointF o = editor.PanelOrigin(scale);
    return Gdiplus::PointF(o.X + gx * scale, o.Y + gy * scale);
  }
  std::vector<CInstModuleGui*> Selected() const {
    std::vector<CInstModuleGui*> out;
    for (const SGuiItemRef& item : editor.GetSelection()) out.push_back(item.panel);
    return out;
  }
  CInstCustom* shown = nullptr;
  CInstModuleGui* shownPanel = nullptr;
  CInstWirelessOut* sender = nullptr;
  CGuiEditor editor;
};
