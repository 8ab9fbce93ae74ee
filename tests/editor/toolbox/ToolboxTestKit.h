#pragma once
// The toolbox's fixture: a toolbox window beside a schematic window in the headless host, items
// made from modules built in code and from primitive types, and the settings it reads put back.
#include <memory>
#include <string>
#include <vector>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/SchematicContents.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/window/WindowTestKit.h"

class ToolboxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    saved = std::make_unique<SavedToolboxSettings>();
    toolbox = std::make_unique<CToolbox>();
    ASSERT_TRUE(toolbox->Create(host, CRect(0, 0, 300, 600)));
    toolbox->SetAddModulesWait(0);
  }
  void TearDown() override {
    toolbox.reset();
    saved.reset();
    WindowTest::TearDown();
  }

  // A module item named so (not from a file), with tags, optionally with a front panel and inputs
  // of the given connector types.
  CGOToolboxItem* ModuleItem(const char* name, std::vector<CString> tags = {}, bool panel = false,
                             std::vector<int> inputTypes = {}) {
    CInstCustom* m = Module(root);
    if (panel) Add(m, new CInstModuleGui(1191, engine.get(), m, 0, 0));
    std::vector<CInstAllIn*> inputs;
    for (size_t k = 0; k < inputTypes.size(); ++k) inputs.push_back(AddInput(m, 0, static_cast<int>(2 * k)));
    m->SortBoundaryPrimitives();
    for (size_t k = 0; k < inputs.size(); ++k) inputs[k]->SetOutputDataType(0, inputTypes[k]);
    m->SyncInputTypes();
    auto* module = new CModule(name, m);
    module->Tags() = tags;
    module->UpdateInfo(true);
    return new CGOToolboxItem(toolbox.get(), module);
  }
  CGOToolboxItem* AddModuleItem(const char* name, std::vector<CString> tags = {}, bool panel = false,
                                std::vector<int> inputTypes = {}) {
    CGOToolboxItem* item = ModuleItem(name, std::move(tags), panel, std::move(inputTypes));
    toolbox->AppendCatalogueItem(item);
    return item;
  }
  CGOToolboxItem* AddPrimitiveItem(int typeId) {
    CInst* instance = CreateDetachedPrimitive(typeId);
    if (!instance) return nullptr;
    auto* item = new CGOToolboxItem(toolbox.get(), instance);
    toolbox->AppendCatalogueItem(item);
    return item;
  }
  // The names the list shows, joined with '|'.
  std::string Shown() const {
    std::string text;
    for (CGOToolboxItem* item : toolbox->GetList()->GetItems()) text += (text.empty() ? "" : "|") + item->GetName().str();
    return text;
  }
  std::string Search(const char* text) {
    toolbox->SetSearchText(text);
    toolbox->RebuildList(true);
    return Shown();
  }

  // The toolbox settings as the test found them.
  struct SavedToolboxSettings {
    CAppSettings& s = CAppSettings::Instance();
    bool experimental = s.m_showExperimentalComponents, tagBar = s.m_showTagBar, hidden = s.m_tagBarHiddenForNow;
    int32_t recent = s.m_recentToolboxItemsSize;
    ~SavedToolboxSettings() {
      s.m_showExperimentalComponents = experimental;
      s.m_showTagBar = tagBar;
      s.m_tagBarHiddenForNow = hidden;
      s.m_recentToolboxItemsSize = recent;
    }
  };
  std::unique_ptr<SavedToolboxSettings> saved;
  std::unique_ptr<CToolbox> toolbox;
};
