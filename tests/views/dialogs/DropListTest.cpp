// Drop-list items and the drop-list component: the item grammar, numbering and FindItem; the
// menu tree, column breaks, check mark and command ids as the menu service sees them; choosing,
// cancelling, the stored index and the rules that re-read it.
#include <memory>

#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/menus/Menu.h"
#include "tests/views/DialogTestKit.h"
#include "views/dialogs/DropListItems.h"
#include "views/dialogs/InstDropList.h"

namespace {

struct DropListExpect {
  const char* text;
  int level;
  int index;
  bool header;
};

void ExpectItems(const CString& text, const std::vector<DropListExpect>& expected) {
  const CDropListItems items(text);
  ASSERT_EQ(items.GetCount(), static_cast<int>(expected.size())) << text.GetString();
  for (size_t k = 0; k < expected.size(); ++k) {
    const DropListItem& item = items.Items()[k];
    EXPECT_EQ(item.text, expected[k].text) << text.GetString() << " item " << k;
    EXPECT_EQ(item.level, expected[k].level) << text.GetString() << " item " << k;
    EXPECT_EQ(item.index, expected[k].index) << text.GetString() << " item " << k;
    EXPECT_EQ(item.isPopup, expected[k].header) << text.GetString() << " item " << k;
  }
}

TEST(DropListItems, Grammar) {
  ExpectItems("Red,Green,<<,Light,Dark,>>,-----,Blue",
              {{"Red", 0, 0, false}, {"Green", 0, -1, true}, {"Light", 1, 1, false}, {"Dark", 1, 2, false},
               {"-----", 0, 3, false}, {"Blue", 0, 4, false}});
  ExpectItems("A,,B", {{"A", 0, 0, false}, {"B", 0, 1, false}});
  ExpectItems("A, B,", {{"A", 0, 0, false}, {"B", 0, 1, false}});
  ExpectItems("One\r\nTwo,\r\nThree", {{"One", 0, 0, false}, {"Two", 0, 1, false}, {"Three", 0, 2, false}});
  ExpectItems(">>,A", {{"A", 0, 0, false}});
  ExpectItems("<<,A,B", {{"A", 1, 0, false}, {"B", 1, 1, false}});
  ExpectItems("A,<<,<<,B,>>,C", {{"A", 0, -1, true}, {"B", 2, 0, false}, {"C", 1, 1, false}});
  ExpectItems("<<<,x<<, << ,y", {{"<<<", 0, 0, false}, {"x<<", 0, -1, true}, {"y", 1, 1, false}});
  ExpectItems("", {});
  ExpectItems("<<,>>", {});

  const CDropListItems withSeparator("A,-----,B");
  EXPECT_EQ(withSeparator.Items()[2].index, 2);
  EXPECT_EQ(withSeparator.FindItem(1, true), nullptr);
  ASSERT_NE(withSeparator.FindItem(1, false), nullptr);
  ASSERT_NE(withSeparator.FindItem(2, true), nullptr);
  EXPECT_EQ(CDropListItems("A,<<,B").FindItem(-1, true), nullptr);  // a header is not a choice
  EXPECT_EQ(withSeparator.FindItem(2, true)->text, "B");
}

// A menu tree as text: items of a level in brackets, "|" before a column break, "*" after a
// checked item, "-" for separators, ids after '#'.
std::string DescribeMenu(const Menu& menu) {
  std::string out = "[";
  bool first = true;
  for (const Menu::Item& item : menu.Items()) {
    if (!first) out += ' ';
    first = false;
    if (item.flags & MF_MENUBARBREAK) out += '|';
    if (item.flags & MF_SEPARATOR) {
      out += "-#" + std::to_string(item.id);
    } else if (item.popup) {
      out += item.text + DescribeMenu(*item.popup);
    } else {
      out += item.text + "#" + std::to_string(item.id) + (item.flags & MF_CHECKED ? "*" : "");
    }
  }
  return out + "]";
}

TEST(DropListMenu, TreeAndColumns) {
  struct Case {
    const char* text;
    int perColumn;
    const char* tree;
  };
  const Case cases[] = {
      {"Red,Green,<<,Light,Dark,>>,-----,Blue", 0, "[Red#64000 Green[Light#64001 Dark#64002] -#64003 Blue#64004]"},
      {"A,<<,<<,B,>>,C", 0, "[A[B#64000] C#64001]"},
      {"<<,A,B", 0, "[A#64000 B#64001]"},
      {"a,b,c,d,e", 2, "[a#64000 b#64001 |c#64002 d#64003 |e#64004]"},
      // A header carries no break; the item that closes a sub-menu counts in the menu it returns to.
      {"a,b,<<,c,d,e,>>,f", 2, "[a#64000 b[c#64001 d#64002 |e#64003] f#64004]"},
      {"a,-----,b,c", 2, "[a#64000 -#64001 |b#64002 c#64003]"},
  };
  for (const Case& c : cases) {
    const CDropListItems items(c.text);
    Menu root;
    BuildDropListMenu(items.Items(), c.perColumn, root);
    EXPECT_EQ(DescribeMenu(root), c.tree) << c.text;
  }
}

TEST(DropListMenu, ItemsPerColumn) {
  // Rows of 19 pixels: 1080 / 19 - 1 = 55 items per column once the items do not fit.
  EXPECT_EQ(DropListItemsPerColumn("", 55, 1080), 0);
  EXPECT_EQ(DropListItemsPerColumn("", 56, 1080), 55);
  EXPECT_EQ(DropListItemsPerColumn("AutoCol", 56, 1080), 55);
  EXPECT_EQ(DropListItemsPerColumn("Scroll", 500, 1080), 0);
  EXPECT_EQ(DropListItemsPerColumn("12", 30, 1080), 12);
  EXPECT_EQ(DropListItemsPerColumn(" +7 rows", 3, 1080), 7);
  EXPECT_EQ(DropListItemsPerColumn("-4", 3, 1080), 0);
  EXPECT_EQ(DropListItemsPerColumn("0", 100, 1080), 55);
  EXPECT_EQ(DropListItemsPerColumn("many", 3, 1080), 0);
  EXPECT_EQ(DropListItemsPerColumn("scroll", 100, 1080), 55);  // options are case-sensitive
}

// The control parent of the window area: tracks through the menu service and keeps the point.
class TestControlParent : public ISchematicControlParent {
 public:
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override {
    points.push_back(clientPoint);
    return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, clientPoint, nullptr);
  }
  Window* GetWnd() override { return nullptr; }
  std::vector<CPoint> points;
};

// Keeps a copy of every menu tree shown and answers from a queue of command ids.
class MenuTreeRecorder : public MenuRecorder {
 public:
  UINT Track(const Menu& menu, CPoint screen, HWND owner) override {
    trees.push_back(DescribeMenu(menu));
    return MenuRecorder::Track(menu, screen, owner);
  }
  std::vector<std::string> trees;
};

// A View source that answers window areas in window pixels at 8 pixels per unit plus (3.4, 5.6).
class WindowAreaProbe : public ViewProbe {
 public:
  explicit WindowAreaProbe(CInstCustom* parent) : ViewProbe(parent), area(this) { area.SetParent(&parent_); }
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override {
    ViewProbe::R2L_GetWndArea(id, rect, scale, i);
    if (!answer) return nullptr;
    area.SetRect(Gdiplus::RectF(rect->X * 8 + 3.4f, rect->Y * 8 + 5.6f, rect->Width * 8, rect->Height * 8));
    return &area;
  }
  CSchematicControlArea area;
  TestControlParent parent_;
  bool answer = true;
};

class DropListTest : public ViewsTest {
 protected:
  DropListTest() {
    synth->SetSchematicWindow(&window);
    list = Make<CInstGuiDropList>(237);
    view = new WindowAreaProbe(module);
    module->GetContents()->AddChild(view);
    Connect(view->AddOut(), list->GetInput(DropListPins::In::kView));
    FeedFloat(list, DropListPins::In::kX, 2.0f);
    FeedFloat(list, DropListPins::In::kY, 3.0f);
    items = FeedString(list, DropListPins::In::kItems, "Red,Green,<<,Light,Dark,>>,-----,Blue");
    outputs = std::make_unique<OutputRecorder>(*this, list);
  }
  ~DropListTest() override { synth->SetSchematicWindow(nullptr); }
  void Show() { list->L2R_TriggerId(NewId(), DropListPins::In::kShow); }

  TestSchematicWindow window;
  MenuTreeRecorder menus;
  CInstGuiDropList* list = nullptr;
  WindowAreaProbe* view = nullptr;
  ViewProbe* items = nullptr;
  std::unique_ptr<OutputRecorder> outputs;
};

TEST_F(DropListTest, ChoosingInASubMenuAndCancelling) {
  menus.QueueCommand(64002);  // Dark, in Green's sub-menu
  Show();
  ASSERT_EQ(menus.trees.size(), 1u);
  EXPECT_EQ(menus.trees[0], "[Red#64000 Green[Light#64001 Dark#64002] -#64003 Blue#64004]");
  ASSERT_EQ(view->wndRects.size(), 1u);
  EXPECT_TRUE(RectIs(view->wndRects[0], 2, 3, 1, 1));
  EXPECT_EQ(view->wndScales[0], 1.0f);
  // The area's left and top, rounded: (2 * 8 + 3.4, 3 * 8 + 5.6) -> (19, 30), in client pixels.
  ASSERT_EQ(view->parent_.points.size(), 1u);
  EXPECT_EQ(view->parent_.points[0], CPoint(19, 30));
  EXPECT_EQ(outputs->Take(), (std::vector<int>{DropListPins::Out::kText, DropListPins::Out::kIndex}));
  EXPECT_EQ(list->R2L_GetString(NewId(), DropListPins::Out::kText), "Dark");
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kIndex), 2);
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kCount), 6);
  EXPECT_EQ(window.repaints, 1);

  // Escape: only output 3; the menu's start re-read the index from the unlinked input 5.
  Show();
  EXPECT_EQ(outputs->Take(), std::vector<int>{DropListPins::Out::kCancelled});
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_EQ(list->R2L_GetString(NewId(), DropListPins::Out::kText), "Red");
}

TEST_F(DropListTest, CheckMarkAndIndexInput) {
  ViewProbe* index = FeedInt(list, DropListPins::In::kSelect, 4);
  Show();
  EXPECT_EQ(menus.trees.at(0), "[Red#64000 Green[Light#64001 Dark#64002] -#64003 Blue#64004*]");
  index->number = 1;
  Show();
  EXPECT_EQ(menus.trees.at(1), "[Red#64000 Green[Light#64001* Dark#64002] -#64003 Blue#64004]");
  index->number = 3;  // the separator: no check, and not selected
  Show();
  EXPECT_EQ(menus.trees.at(2), "[Red#64000 Green[Light#64001 Dark#64002] -#64003 Blue#64004]");
  EXPECT_EQ(list->GetSelected(), 0);

  // A trigger on input 5 selects an existing item only, and fires nothing.
  outputs->Take();
  index->number = 2;
  list->L2R_TriggerId(NewId(), DropListPins::In::kSelect);
  EXPECT_EQ(list->GetSelected(), 2);
  index->number = 3;
  list->L2R_TriggerId(NewId(), DropListPins::In::kSelect);
  index->number = 99;
  list->L2R_TriggerId(NewId(), DropListPins::In::kSelect);
  EXPECT_EQ(list->GetSelected(), 2);
  EXPECT_TRUE(outputs->Take().empty());
}

TEST_F(DropListTest, ColumnBreaksFromTheLayoutOption) {
  CString thirty;
  for (int k = 0; k < 30; ++k) thirty += CString(k ? "," : "") + CString(std::to_string(k).c_str());
  items->text = thirty;
  FeedString(list, DropListPins::In::kLayout, "12");
  Show();
  const std::string& tree = menus.trees.at(0);
  EXPECT_NE(tree.find(" |12#64012 "), std::string::npos) << tree;
  EXPECT_NE(tree.find(" |24#64024 "), std::string::npos) << tree;
  EXPECT_EQ(std::count(tree.begin(), tree.end(), '|'), 2) << tree;
}

TEST_F(DropListTest, NothingWithoutAWindowAreaOrEngine) {
  view->answer = false;
  menus.QueueCommand(64000);
  Show();
  EXPECT_TRUE(menus.trees.empty());
  EXPECT_TRUE(outputs->Take().empty());

  // An empty item text: any close fires output 3, output 0 is empty and the count 0.
  view->answer = true;
  items->text = "<<,>>";
  Show();
  EXPECT_EQ(menus.trees.at(0), "[]");
  EXPECT_EQ(outputs->Take(), std::vector<int>{DropListPins::Out::kCancelled});
  EXPECT_EQ(list->R2L_GetString(NewId(), DropListPins::Out::kText), "");
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kCount), 0);

  CInstGuiDropList loose(237, nullptr, nullptr, 0, 0);
  loose.ShowMenu();
  EXPECT_EQ(menus.trees.size(), 1u);
}

TEST_F(DropListTest, StoredIndexAnswersUntilTheItemsAreReRead) {
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    out << int32_t{4};
  }
  file.SeekToBegin();
  {
    CArchive in(&file, CArchive::load);
    list->LoadState(in, 159);
  }
  EXPECT_EQ(list->R2L_GetString(NewId(), DropListPins::Out::kText), "Blue");
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kIndex), 4);
  list->RefreshLinks();  // the after-load pass: input 5 is unlinked, so 0
  EXPECT_EQ(list->GetSelected(), 0);

  // A short record is the archive's end-of-file error.
  CMemFile empty;
  CArchive in(&empty, CArchive::load);
  EXPECT_ANY_THROW(list->LoadState(in, 159));
}

}  // namespace
