// The toolbox's window layout and panes: the filter pane's cells and zoom slider, the tag bar's
// button heights, separators and columns, the animated arrangement (which stops when the toolbox
// goes meanwhile), and typing, tag, kind and type buttons filtering the list.
#include <functional>

#include "editor/toolbox/ToolboxPanes.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"

using Gdiplus::RectF;

namespace {

class ToolboxPanesTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    settings.m_showTagBar = true;
    settings.m_showFilterPane = true;
  }
  void TearDown() override {
    settings.m_showFilterPane = filterPane;
    ToolboxTest::TearDown();
  }
  static void Click(Window* w, const RectF& r) {
    const int x = static_cast<int>(r.X + r.Width / 2), y = static_cast<int>(r.Y + r.Height / 2);
    w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static std::string RectText(const RectF& r) {
    char text[80];
    snprintf(text, sizeof text, "%g,%g,%g,%g", r.X, r.Y, r.Width, r.Height);
    return text;
  }
  CAppSettings& settings = CAppSettings::Instance();
  bool filterPane = CAppSettings::Instance().m_showFilterPane;
};

TEST_F(ToolboxPanesTest, FilterPaneCellsAndSlider) {
  CToolboxFilterPane* pane = toolbox->GetFilterPane();
  struct Case {
    int width;
    float lastButtonWidth;  // the third kind button's width (cells stay 22 apart)
    const char* firstCell;  // the first kind button
    const char* slider;
    int height;
  };
  const Case cases[] = {
      // Margin 12: cells from x 12, a row takes cells while x + 12 + 18 stays within 188.
      {200, 18, "12,5,18,16", "94,7,94,18", 88},
      // Margin 18, usable right edge 282: the last kind button ends at 100, so 162 are free.
      {300, 38, "18,5,18,16", "132,7,150,18", 88},
      // It ends at 200: 62 free is below 80, so the slider takes a row of its own.
      {300, 138, "18,5,18,16", "23,81,259,18", 111},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    pane->Upper()[2]->SetRect(RectF(0, 0, k.lastButtonWidth, 16));
    pane->Layout(k.width);
    EXPECT_EQ(RectText(pane->Upper()[0]->GetRect()), k.firstCell);
    EXPECT_EQ(RectText(pane->Slider().GetRect()), k.slider);
    EXPECT_EQ(pane->GetHeight(), k.height);
  }
  // The slider's parts follow the same layout as the zoom panel's.
  EXPECT_EQ(RectText(pane->Slider().GetTrack()), "39,81,227,18");
  // Hidden buttons take no cell.
  pane->Upper()[0]->SetVisible(false);
  pane->Layout(200);
  EXPECT_EQ(RectText(pane->Upper()[1]->GetRect()), "12,5,18,16");
  // Width 0 or less, or no window: nothing.
  pane->Layout(0);
  EXPECT_EQ(RectText(pane->Upper()[1]->GetRect()), "12,5,18,16");
}

TEST_F(ToolboxPanesTest, TagBarButtonHeights) {
  struct Case {
    float height;
    int buttons;
    float rowHeight;
  };
  // n = buttons + 2; columns = ceil(16 n / H), rows = ceil(n / columns), trunc(H / rows) within 16..24.
  const Case cases[] = {{400, 22, 16}, {100, 22, 16}, {50, 22, 16}, {200, 4, 24}, {90, 1, 24}, {0, 3, 16}};
  for (const Case& k : cases)
    EXPECT_EQ(CToolboxTagBar::ButtonHeightFor(k.height, k.buttons), k.rowHeight) << k.height << " " << k.buttons;
}

TEST_F(ToolboxPanesTest, TagBarSeparatorsAndColumns) {
  CToolboxTagBar* bar = toolbox->GetTagBar();
  auto& buttons = bar->Buttons();
  for (const char* text : {"audio", "---", "--- Audio", "fx"})
    buttons.push_back(std::make_unique<CGOToolboxTextButton>(text, 0, 0, 0));
  bar->SetColumnWidth(60);
  bar->Layout(false, true);
  // 561 high below the search bar: 6 buttons, one column of 24-pixel rows.
  EXPECT_EQ(RectText(buttons[0]->GetRect()), "2,0,60,24");
  EXPECT_EQ(RectText(buttons[1]->GetRect()), "2,24,60,10");  // "---" alone: 10 high
  EXPECT_EQ(RectText(buttons[2]->GetRect()), "2,34,60,24");  // a labelled separator: a full row
  EXPECT_TRUE(buttons[2]->IsSeparator());
  EXPECT_STREQ(buttons[2]->GetLabel(), "Audio");
  EXPECT_EQ(RectText(bar->Extra().GetRect()), "2,82,60,24");
  EXPECT_EQ(bar->Width(), 62);
  // The special button keeps a full row even as an empty separator.
  bar->SetSpecialButton(buttons[1].get());
  bar->Layout(false, true);
  EXPECT_EQ(RectText(buttons[1]->GetRect()), "2,24,60,24");
  // In a short toolbox the buttons wrap into columns 2 apart.
  toolbox->GetWindow()->Move(CRect(0, 0, 300, 39 + 50));
  bar->Layout(false, true);
  EXPECT_EQ(RectText(buttons[0]->GetRect()), "2,0,60,16");
  EXPECT_EQ(RectText(buttons[3]->GetRect()), "64,0,60,16");
  EXPECT_EQ(bar->Width(), 124);
  // Off: no width.
  settings.m_showTagBar = false;
  EXPECT_EQ(bar->Width(), 0);
}

TEST_F(ToolboxPanesTest, LayoutAnimatesTheTagBar) {
  CToolboxTagBar* bar = toolbox->GetTagBar();
  bar->Buttons().push_back(std::make_unique<CGOToolboxTextButton>("audio", 0, 0, 0));
  bar->SetColumnWidth(98);  // the bar's right edge at 100
  // Record the bar's width while the passes let other work run: a task that posts itself again.
  std::vector<int> widths;
  int budget = 2000;
  std::function<void()> watch = [&] {
    const int w = bar->GetWindow()->GetRect().Width();
    if (widths.empty() || widths.back() != w) widths.push_back(w);
    if (--budget > 0) UiLoop::Instance().Post(watch);
  };
  UiLoop::Instance().Post(watch);
  toolbox->Layout();
  budget = 0;
  UiLoop::Instance().RunPending();
  EXPECT_EQ(widths, (std::vector<int>{75, 93, 98, 99, 100}));
  // The windows: search bar on top, the tag bar at the left, the pane and the list beside it.
  const CRect pane = toolbox->GetFilterPane()->GetWindow()->GetRect();
  EXPECT_EQ(toolbox->GetSearchBar()->GetWindow()->GetRect(), CRect(0, 0, 300, 39));
  EXPECT_EQ(bar->GetWindow()->GetRect(), CRect(0, 39, 100, 600));
  EXPECT_EQ(pane, CRect(100, 39, 300, 39 + toolbox->GetFilterPane()->GetHeight()));
  EXPECT_EQ(toolbox->GetList()->GetWindow()->GetRect(), CRect(100, pane.bottom, 300, 600));
  // Hiding the filter pane gives its band to the list, with the same animation.
  settings.m_showFilterPane = false;
  toolbox->Layout();
  EXPECT_FALSE(toolbox->GetFilterPane()->GetWindow()->IsShown());
  EXPECT_EQ(toolbox->GetList()->GetWindow()->GetRect(), CRect(100, 39, 300, 600));
}

TEST_F(ToolboxPanesTest, LayoutStopsWhenTheToolboxGoesMeanwhile) {
  CToolboxTagBar* bar = toolbox->GetTagBar();
  bar->Buttons().push_back(std::make_unique<CGOToolboxTextButton>("audio", 0, 0, 0));
  bar->SetColumnWidth(98);
  CToolbox* raw = toolbox.get();
  UiLoop::Instance().Post([&] { toolbox.reset(); });
  raw->Layout();  // the first pass pumps the work that destroys it: no pass touches it after
  EXPECT_FALSE(CToolbox::IsAlive(raw));
}

TEST_F(ToolboxPanesTest, TypingInTheSearchBarRebuildsTheList) {
  AddModuleItem("oscillator");
  AddModuleItem("sine osc");
  AddModuleItem("filter");
  toolbox->RebuildList(true);
  EXPECT_EQ(Shown(), "filter|oscillator|sine osc");
  CToolboxSearchBar* bar = toolbox->GetSearchBar();
  Click(bar->GetWindow(), RectF(40, 10, 20, 20));
  ASSERT_TRUE(bar->IsEditActive());
  ASSERT_NE(bar->GetEdit(), nullptr);
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), bar->GetEdit()->GetWindow());
  for (char c : std::string("osc")) WindowSystem::Instance().DispatchChar(static_cast<UINT>(c));
  EXPECT_EQ(toolbox->GetSearchText(), CString("osc"));
  EXPECT_EQ(Shown(), "oscillator|sine osc");
  EXPECT_TRUE(bar->GetClearButton().IsVisible());
  // The clear button empties the search.
  toolbox->GetWindow()->UpdateWindow();
  Click(bar->GetWindow(), bar->GetClearButton().GetRect());
  EXPECT_EQ(Shown(), "filter|oscillator|sine osc");
  EXPECT_FALSE(bar->IsEditActive());
  EXPECT_EQ(bar->GetEdit()->GetText(), "");
  EXPECT_EQ(bar->GetState(), 1);
}

TEST_F(ToolboxPanesTest, TagKindAndTypeButtonsFilter) {
  AddModuleItem("plain", {"fx"});
  AddModuleItem("panel", {"audio"}, true);
  AddModuleItem("typed", {"audio", "fx"}, false, {2});
  toolbox->RebuildList(true);
  CToolboxTagBar* tags = toolbox->GetTagBar();
  tags->RebuildButtons();
  ASSERT_EQ(tags->Buttons().size(), 2u);
  EXPECT_STREQ(tags->Buttons()[0]->GetText(), "audio");
  Click(tags->GetWindow(), tags->Buttons()[0]->GetRect());
  EXPECT_EQ(Shown(), "panel|typed");
  Click(tags->GetWindow(), tags->Extra().GetRect());  // every tag unselected
  EXPECT_EQ(Shown(), "panel|plain|typed");
  EXPECT_FALSE(tags->Buttons()[0]->IsActive());

  CToolboxFilterPane* pane = toolbox->GetFilterPane();
  Window* w = pane->GetWindow();
  Click(w, pane->Upper()[2]->GetRect());  // modules with a front panel
  EXPECT_EQ(toolbox->Filter().m_kindMask, 4);
  EXPECT_EQ(Shown(), "panel");
  Click(w, pane->Upper()[1]->GetRect());  // and modules without
  EXPECT_EQ(Shown(), "panel|plain|typed");
  Click(w, pane->Lower()[0]->GetRect());  // Float connectors
  EXPECT_EQ(toolbox->Filter().m_connectorTypes, (std::vector<int32_t>{2}));
  EXPECT_EQ(Shown(), "typed");
  Click(w, pane->Trailing().GetRect());  // the type buttons cleared
  EXPECT_EQ(Shown(), "panel|plain|typed");
  toolbox->ClearFilters();
  EXPECT_FALSE(pane->Upper()[2]->IsActive());
  EXPECT_EQ(toolbox->Filter().m_kindMask, 0);
}

}  // namespace
