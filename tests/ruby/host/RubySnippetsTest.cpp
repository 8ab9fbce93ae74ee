// Snippets of the Ruby component on a temporary XDG tree: the default code read once per process,
// the application's snippets copied once, the list and menu (sub-folders, "{default}.txt" left
// out, a folder without snippets greyed so ids stay with their texts), inserting a snippet (line
// breaks, the code-edit notice, the caret on the snippet's first line), and the three commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/PrimitiveFactory.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ShellOpen.h"
#include "platform/ui/window/UiLoop.h"
#include "ruby/host/RubyFiles.h"
#include "ruby/component/RubySnippets.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/ruby/RubyRequestsTestKit.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

using namespace rubyedit;
namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RubySnippetsTest : public RubyEditTest {
 protected:
  RubySnippetsTest() { mode = ERunMode::Editor; }
  void SetUp() override {
    RubyEditTest::SetUp();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    engine->SetSchematicWindow(&window);
    folder = RubySnippetsFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(folder.rfind(twtest::TempDir(), 0), 0u) << folder;  // inside the test's own tree
  }
  void TearDown() override {
    engine->SetSchematicWindow(nullptr);
    RubyEditTest::TearDown();
    UiLoop::Instance().Stop();
  }
  // Empties the user's snippets folder.
  void ClearFolder() {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  std::string Menu(CInstRubyEdit* c) {
    ::Menu menu;
    c->Snippets().BuildMenu(menu);
    return rubyrequests::DescribeMenu(menu);
  }

  rubyrequests::CFakeSchematicWindow window;
  std::string folder;
};

// The default code and the copy of the shipped snippets happen once per process: the test runs in
// a fresh process of its own, whatever ran before it.
class RubySnippetsFirstRead : public RubySnippetsTest {
 public:
  void Run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }
  void TestBody() override;
};

TW_CHILD_TEST(RubySnippetsChild, DefaultCodeIsReadOnceAndTheApplicationsSnippetsAreCopiedOnce) {
  RubySnippetsFirstRead().Run();
}

// The child runs from a link to the program in this test's own tree, so the application's snippets
// it places beside the program reach no other test process of the same program.
TEST(RubySnippetsFirstRead, DefaultCodeIsReadOnceAndTheApplicationsSnippetsAreCopiedOnce) {
  twtest::RunChildTest("RubySnippetsChild", "DefaultCodeIsReadOnceAndTheApplicationsSnippetsAreCopiedOnce",
                       twtest::ProgramCopyIn(twtest::TempDir() + "/application"));
}

void RubySnippetsFirstRead::TestBody() {
  ClearFolder();
  Write(folder + "/{default}.txt", "# start here\r\n");
  const std::string shipped = rubyfiles::ApplicationFolder() + "/Snippets";
  ASSERT_NE(shipped.find("/application/Snippets"), std::string::npos) << shipped;  // the test's own link
  ASSERT_FALSE(fs::exists(shipped)) << shipped;
  Write(shipped + "/Shipped/hello.txt", "watch 'hello', 1");
  Write(folder + "/Shipped/hello.txt", "mine");  // an existing file is kept

  // Placed in the editing application: the default code; loaded: the stored code.
  const auto place = [this] {
    CInst* inst = CreatePrimitive(CInstRubyEdit::kTypeId, engine.get(), root, 1, 1);
    Add(root, inst);
    return static_cast<CInstRubyEdit*>(inst);
  };
  CInstRubyEdit* first = place();
  EXPECT_EQ(first->GetCodeText(), "# start here\r\n");
  Write(folder + "/{default}.txt", "changed");
  EXPECT_EQ(place()->GetCodeText(), "# start here\r\n");  // still the first read
  SRecord loaded;
  loaded.code = "kept";
  EXPECT_EQ(Make(loaded)->GetCodeText(), "kept");

  first->LoadSnippets();
  EXPECT_EQ(Menu(first), "[Shipped[hello#64000] - Set Default#64001 Save Snippet...#64002 Open Snippets Folder...#64003]");
  EXPECT_EQ(first->Snippets().Texts().at(0), "mine");
  Write(shipped + "/Later/new.txt", "x");
  first->LoadSnippets();
  EXPECT_FALSE(fs::exists(folder + "/Later"));
  fs::remove_all(shipped);
}

TEST_F(RubySnippetsTest, ListAndMenuKeepIdsWithTheirTexts) {
  ClearFolder();
  CInstRubyEdit* c = Make(SRecord{});
  c->LoadSnippets();
  EXPECT_EQ(Menu(c), "[- Set Default#64000 Save Snippet...#64001 Open Snippets Folder...#64002]");

  Write(folder + "/{default}.txt", "d");
  Write(folder + "/top.txt", "T");
  Write(folder + "/notes.md", "not a snippet");
  Write(folder + "/Alpha/a1.txt", "A1");
  Write(folder + "/Alpha/{default}.txt", "d");
  Write(folder + "/Alpha/Deep/d.txt", "D");
  fs::create_directories(folder + "/Empty");
  Write(folder + "/Zed/z.txt", "Z");
  c->LoadSnippets();
  EXPECT_EQ(Menu(c), "[top#64000 Alpha[a1#64001 Deep[d#64002]] Empty~ Zed[z#64003] - Set Default#64004 "
                     "Save Snippet...#64005 Open Snippets Folder...#64006]");
  const std::vector<CString>& texts = c->Snippets().Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[3], "Z");

  // The menu at the snippets button: the chosen id picks the text with that index.
  c->SetCodeText("");
  rubyrequests::CMenuTreeRecorder menus;
  menus.QueueCommand(64003);
  c->ShowSnippetsMenu();
  ASSERT_EQ(menus.trees.size(), 1u);
  EXPECT_EQ(menus.trees[0].rfind("[Add Code Snippets", 0), 0u) << menus.trees[0];
  EXPECT_EQ(c->GetCodeText(), "Z");
  // x + width - 2.1 and y + 1.6 at the root's zoom (8): (10 + 40 - 2.1) * 8, (10 + 1.6) * 8.
  ASSERT_FALSE(window.menuPoints.empty());
  EXPECT_EQ(window.menuPoints.back(), CPoint(383, 93));
}

TEST_F(RubySnippetsTest, InsertingASnippetAddsTwoLineBreaksAndPutsTheCaretOnItsFirstLine) {
  ClearFolder();
  Write(folder + "/s.txt", "S1\r\nS2");
  CInstRubyEdit* c = Make(SRecord{});
  c->SetCodeText("");
  c->LoadSnippets();
  c->Snippets().OnCommand(0);
  EXPECT_EQ(c->GetCodeText(), "S1\r\nS2");  // into empty code: no blank lines first
  ASSERT_EQ(window.notices.size(), 1u);
  EXPECT_EQ(window.notices[0].id, 99001u);
  EXPECT_EQ(window.notices[0].flag, 0);
  EXPECT_EQ(window.notices[0].component, c);
  EXPECT_EQ(window.notices[0].before, "");
  EXPECT_EQ(window.notices[0].after, "S1\r\nS2");
  c->EditorOwner().InPlaceEditor().DestroyWindow();

  c->SetCodeText("a\r\nb\r\nc");
  c->Snippets().OnCommand(0);
  EXPECT_EQ(c->GetCodeText(), "a\r\nb\r\nc\r\n\r\nS1\r\nS2");
  EXPECT_EQ(window.notices.back().before, "a\r\nb\r\nc");
  ASSERT_TRUE(c->EditorOwner().IsInPlaceOpen());
  // The caret stands at the start of line 5 counted from 1, after "a\r\nb\r\nc\r\n\r\n".
  EXPECT_EQ(c->EditorOwner().InPlaceEditor().GetCaretTextPos(), CPoint(0, 4));
  // No choice, and indices past the three commands, do nothing.
  c->Snippets().OnCommand(-1);
  c->Snippets().OnCommand(7);
  EXPECT_EQ(c->GetCodeText(), "a\r\nb\r\nc\r\n\r\nS1\r\nS2");
}

TEST_F(RubySnippetsTest, SetDefaultSaveSnippetAndOpenTheFolder) {
  ClearFolder();
  CInstRubyEdit* c = Make(SRecord{});
  c->SetCodeText("puts 'x'");
  c->LoadSnippets();
  MessageBoxRecorder boxes;
  c->Snippets().OnCommand(0);  // n = 0: Set Default
  EXPECT_EQ(Read(folder + "/{default}.txt"), "puts 'x'");
  fs::remove(folder + "/{default}.txt");
  fs::create_directories(folder + "/{default}.txt");  // a folder in its place: writing fails
  c->Snippets().OnCommand(0);
  UiLoop::Instance().RunPending();
  const std::vector<MessageBoxRequest> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Default code for Ruby Components has been updated");
  EXPECT_EQ(shown[0].type, 0u);
  EXPECT_EQ(shown[1].text, "There was a problem updating the default code file");
  EXPECT_EQ(shown[1].type, 0x30u);

  const std::string saved = twtest::MakeTempSubdir("saved");
  FileDialogRecorder dialogs;
  dialogs.QueueAnswer(saved + "/mine");
  dialogs.QueueAnswer(std::nullopt);
  c->Snippets().OnCommand(1);
  c->Snippets().OnCommand(1);
  EXPECT_EQ(Read(saved + "/mine.txt"), "puts 'x'");
  const std::vector<FileDialogRequest> asked = dialogs.Requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, FileDialogKind::Save);
  EXPECT_EQ(asked[0].title, "Save Code Snippet");
  EXPECT_EQ(asked[0].filter, "Snippet Files (*.txt)|*.txt|");
  EXPECT_EQ(asked[0].fileName, "New Snippet");
  EXPECT_EQ(asked[0].defaultExtension, "txt");
  EXPECT_EQ(asked[0].flags, unsigned{OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY});
  EXPECT_EQ(asked[0].initialFolder, folder);
  EXPECT_EQ(asked[1].initialFolder, saved);  // the last folder is remembered

  // The folder opens through the desktop's opener, given as one argument.
  const std::string dir = twtest::MakeTempSubdir("opener");
  const std::string script = dir + "/opener";
  std::ofstream(script) << "#!/usr/bin/python3\nimport sys\nopen('" << dir << "/log', 'w').write(repr(sys.argv[1:]))\n";
  chmod(script.c_str(), 0755);
  SetShellOpenProgram(script);
  c->Snippets().OnCommand(2);
  SetShellOpenProgram(std::string());
  EXPECT_EQ(Read(dir + "/log"), "['" + folder + "']");
}

}  // namespace
