// Dropping onto the schematic window headless: files from the desktop (the window layer's file
// drags) and text from a drag inside the process. Text files and plain text become multi-line text
// components of 70 x 30, each its own undoable step; other files are skipped; a component whose GUI
// accepts files takes them instead, in every run mode.
#include <cstdio>
#include <fstream>

#include "editor/input/SchematicDrops.h"
#include "tests/editor/window/WindowTestKit.h"
#include "views/text/InstMultiLineEdit.h"

namespace {

constexpr int kFilesOver = 11, kFilesLeft = 12, kFilesDropped = 13;

// A module that answers every file drag as taken and notes the kinds and files reaching it.
class FileTakingModule : public CInstCustom {
 public:
  FileTakingModule(CInstCustom* parent, int x, int y) : CInstCustom(1, parent->GetSynth(), parent, x, y) {}
  int HitTestGui(Gdiplus::PointF) override { return 7; }
  void OnMouseEvent(CGuiMouseEvent* event) override {
    if (event->kind < kFilesOver) return;
    kinds.push_back(event->kind);
    event->handled = true;
  }
  std::vector<int> kinds;
};

class SchematicDropsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    char pattern[] = "/tmp/tw-drops-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    WindowTest::TearDown();
    for (const std::string& f : made) std::remove(f.c_str());
    std::remove(folder.c_str());
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    made.push_back(path);
    return path;
  }
  std::vector<CInstMultiLineEdit*> Texts() const {
    std::vector<CInstMultiLineEdit*> out;
    for (CInst* child : root->GetContents()->GetChildren())
      if (auto* t = dynamic_cast<CInstMultiLineEdit*>(child)) out.push_back(t);
    return out;
  }
  CPoint Centre(CInst* inst) {
    const Gdiplus::RectF r =
        wnd->GetView().SchematicRectToClient(CInstHandle(inst).GetScaledRect(wnd->GetView().GetGridSize()));
    return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  }
  std::string folder;
  std::vector<std::string> made;
};

TEST(SchematicDropsNames, ExtensionsAndTextBlocks) {
  struct Case {
    const char* path;
    const char* ext;
  };
  for (const Case& c : {Case{"a.rmo", ".rmo"}, Case{"/x/b.TXT", ".txt"}, Case{"C:\\y\\Pic.JPeG", ".jpeg"},
                        Case{"/dir.d/noext", ""}, Case{"c:\\dir.d\\noext", ""}, Case{"two.tar.GZ", ".gz"}})
    EXPECT_EQ(SchematicDrops::LowerExtension(c.path), c.ext) << c.path;
  using Block = std::vector<uint8_t>;
  EXPECT_EQ(SchematicDrops::TextOfBlock(Block{'a', 'b', 0, 'c', 'd'}), "ab");
  // A block without a zero byte ends where the block ends.
  EXPECT_EQ(SchematicDrops::TextOfBlock(Block{'a', 'b', 'c'}), "abc");
  EXPECT_EQ(SchematicDrops::TextOfBlock(Block{}), "");
}

// a.rmo, b.TXT and c.doc dropped on empty space: the text file becomes a 70 x 30 text component
// at the drop point holding its text, one undoable step; the module file (whose loader is not
// here) and the unknown file are skipped. Two text files are two steps.
TEST_F(SchematicDropsTest, TextFilesBecomeTextComponentsEachItsOwnStep) {
  const std::string rmo = File("a.rmo", "not a module"), txt = File("b.TXT", "first line\r\nsecond"),
                    doc = File("c.doc", "words");
  Open();
  HeadlessInput::FileDragOver(W(), CPoint(200, 160), {rmo, txt, doc});
  HeadlessInput::FileDrop(W(), CPoint(200, 160), {rmo, txt, doc});
  std::vector<CInstMultiLineEdit*> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(texts[0]->GetState().text, "first line\r\nsecond");
  // The component's whole box is 70 x 30 grid units.
  EXPECT_EQ(CInstHandle(texts[0]).GetScaledRect(1.0f).Width, 70.0f);
  EXPECT_EQ(CInstHandle(texts[0]).GetScaledRect(1.0f).Height, 30.0f);
  // Placed at the drop point (grid units).
  EXPECT_NEAR(texts[0]->GetX(), 200 / 8, 1);
  EXPECT_NEAR(texts[0]->GetY(), 160 / 8, 1);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  EXPECT_EQ(wnd->GetView().GetSelection(), HandleList{CInstHandle(texts[0])});

  const std::string second = File("d.txt", "more");
  HeadlessInput::FileDrop(W(), CPoint(400, 300), {txt, second});
  EXPECT_EQ(Texts().size(), 3u);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 3u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(Texts().size(), 2u);
}

// Text dragged inside the process is read up to its first zero byte; an empty text adds nothing.
TEST_F(SchematicDropsTest, PlainTextStopsAtItsFirstZeroByte) {
  Open();
  DragData data;
  data.formats[CF_TEXT] = {'h', 'i', 0, 's', 'e', 'c', 'r', 'e', 't'};
  EXPECT_EQ(wnd->OnDragEnter(*W(), data, 0, CPoint(100, 100)), DROPEFFECT_COPY);
  EXPECT_TRUE(wnd->OnDrop(*W(), data, DROPEFFECT_COPY, CPoint(100, 100)));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0]->GetState().text, "hi");
  DragData empty;
  empty.formats[CF_TEXT] = {0, 'x'};
  EXPECT_FALSE(wnd->OnDrop(*W(), empty, DROPEFFECT_COPY, CPoint(300, 100)));
  // Pictures need the toolbox: nothing is added.
  DragData picture;
  picture.formats[CF_BITMAP] = {1, 2, 3};
  EXPECT_EQ(wnd->OnDragOver(*W(), picture, 0, CPoint(300, 100)), DROPEFFECT_COPY);
  EXPECT_FALSE(wnd->OnDrop(*W(), picture, DROPEFFECT_COPY, CPoint(300, 100)));
  DragData other;
  other.formats[CF_UNICODETEXT] = {'a', 0};
  EXPECT_EQ(wnd->OnDragOver(*W(), other, 0, CPoint(300, 100)), DROPEFFECT_NONE);
  EXPECT_EQ(Texts().size(), 1u);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
}

// A component whose GUI accepts files hears the drag pass (11), the drop (13) and the end (12)
// and keeps the files from the schematic; in the plug-in it is the only place files go, and a drag
// over empty space is refused there.
TEST_F(SchematicDropsTest, AcceptingComponentsTakeFilesInEveryRunMode) {
  auto* taker = Add(root, new FileTakingModule(root, 4, 4));
  const std::string txt = File("e.txt", "text");
  for (ERunMode mode : {ERunMode::Editor, ERunMode::Vst2Plugin}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RunModeScope scope(mode);
    Open();
    taker->kinds.clear();
    const SSchematicDropData files = SSchematicDropData::FromFiles({txt});
    EXPECT_EQ(wnd->OnFilesDragEnter(files, Centre(taker)), DROPEFFECT_COPY);
    EXPECT_EQ(wnd->GetDropHoverHandle(), CInstHandle(taker));
    HeadlessInput::FileDrop(W(), Centre(taker), {txt});
    EXPECT_EQ(taker->kinds, (std::vector<int>{kFilesOver, kFilesOver, kFilesDropped, kFilesLeft}));
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(wnd->GetDropHoverHandle().IsEmpty());
    if (mode != ERunMode::Editor) {
      EXPECT_EQ(wnd->OnFilesDragOver(files, CPoint(600, 500)), DROPEFFECT_NONE);
      HeadlessInput::FileDrop(W(), CPoint(600, 500), {txt});
      EXPECT_TRUE(Texts().empty());
    }
    // Leaving the window tells the component the drag has gone.
    taker->kinds.clear();
    HeadlessInput::FileDragOver(W(), Centre(taker), {txt});
    HeadlessInput::FileDragLeave(W());
    EXPECT_EQ(taker->kinds, (std::vector<int>{kFilesOver, kFilesLeft}));
    wnd.reset();
  }
}

}  // namespace
