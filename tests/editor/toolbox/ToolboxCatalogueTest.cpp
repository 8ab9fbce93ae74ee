// Filling the catalogue from the module libraries, "User" and the listed types, at once or step by
// step from a timer, and following module files that others add, change or remove.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/toolbox/ToolboxCatalogue.h"
#include "editor/toolbox/ToolboxFiles.h"
#include "plugin/base/Folders.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

// Checks how a toolbox fills its catalogue from module files on disk and from the primitive types
// that can be created. The fixture builds a small library tree and a user folder before each test,
// and the tests then fill the toolbox in one call or by advancing time. Results are read back
// through the catalogue, the list's progress and the recent items. The last test changes files
// after the fill and applies what the folder monitor saw.
class ToolboxCatalogueTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    app = twtest::MakeTempSubdir("ToolboxCatalogueApp");
    SetApplicationFolder(app.c_str());
    user = GetUserModulesFolder().str() + "/User";
    fs::remove_all(user);
    // The recent file lies outside the temporary folder, so one left by another test would
    // otherwise be read here.
    fs::remove(GetToolboxRecentFilePath().str());
    fs::create_directories(app + "/Modules/(1) Lib/(2) Cat");
    fs::create_directories(user);
    Save("Lib Module", app + "/Modules/(1) Lib/(2) Cat/lib.dav");
    // The upper-case extension checks that module files are found whatever their letter case.
    Save("User Module", user + "/mine.DAV");
    // Neither this file nor the text file may add an item: the first has the right extension but
    // no module in it.
    std::ofstream(user + "/broken.dav") << "not a module";
    std::ofstream(user + "/notes.txt") << "x";
  }
  void TearDown() override {
    // The toolbox goes first, while the folders it was filled from are still set.
    toolbox.reset();
    SetApplicationFolder("");
    ToolboxTest::TearDown();
  }
  void Save(const char* name, const std::string& path) {
    // A failed assertion returns from this helper only; the caller goes on.
    CModule module(name, Module(root));
    ASSERT_TRUE(module.SaveAs(path.c_str()));
  }
  static int ListedTypeCount() {
    int count = 0;
    // Each instance is made only to see whether the type yields one, and is deleted at once.
    for (int id = 1; id < kPrimitiveTypeSlots; ++id)
      if (std::unique_ptr<CInst>(CreateDetachedPrimitive(id))) ++count;
    return count;
  }
  std::vector<std::string> ModuleNames() const {
    std::vector<std::string> names;
    // Names keep catalogue order, so comparing them checks the order too.
    for (CGOToolboxItem* item : toolbox->GetCatalogue())
      if (item->IsModuleItem()) names.push_back(item->GetName().str());
    return names;
  }
  std::string app, user;
};

TEST_F(ToolboxCatalogueTest, FillsFromLibrariesUserAndListedTypes) {
  toolbox->FillCatalogue(false);
  EXPECT_FALSE(toolbox->IsFilling());
  EXPECT_EQ(ModuleNames(), (std::vector<std::string>{"Lib Module", "User Module"}));
  EXPECT_EQ(toolbox->GetCatalogue().size(), 2u + ListedTypeCount());
  size_t experimental = 0;
  for (CGOToolboxItem* item : toolbox->GetCatalogue()) {
    if (item->IsModuleItem()) {
      EXPECT_EQ(item->GetModule()->GetInstance(), nullptr);  // read again when shown
    }
    if (item->IsExperimental()) ++experimental;
  }
  // Experimental items are in the catalogue but not shown in the list.
  EXPECT_EQ(toolbox->GetList()->GetItems().size(), toolbox->GetCatalogue().size() - experimental);
  EXPECT_EQ(toolbox->GetList()->GetProgress(), 1.0f);
}

TEST_F(ToolboxCatalogueTest, BackgroundFillShowsProgressAndReadsTheRecentListBack) {
  // A recent list from an earlier run: the user module, then a type.
  const int type = [] {
    for (int id = 2; id < kPrimitiveTypeSlots; ++id)
      if (std::unique_ptr<CInst>(CreateDetachedPrimitive(id))) return id;
    return 0;
  }();
  std::string expected;
  // The 5 and 0 are stored positions; the items are found by path and type id instead.
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/editor/toolbox/toolbox_files.py", "recent",
                                GetToolboxRecentFilePath().str(), "m,5," + user + "/mine.DAV",
                                "p,0," + std::to_string(type)}),
            0);
  toolbox->FillCatalogue(true);
  EXPECT_TRUE(toolbox->IsFilling());
  EXPECT_LT(toolbox->GetList()->GetProgress(), 1.0f);
  Advance(CToolbox::kFillPeriodMs);
  const float early = toolbox->GetList()->GetProgress();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 1.0f);
  // The limit of 200 periods makes a fill that never ends fail below instead of hanging.
  for (int n = 0; n < 200 && toolbox->IsFilling(); ++n) Advance(CToolbox::kFillPeriodMs);
  ASSERT_FALSE(toolbox->IsFilling());
  EXPECT_EQ(toolbox->GetList()->GetProgress(), 1.0f);
  ASSERT_EQ(toolbox->GetRecentItems().size(), 2u);
  EXPECT_EQ(toolbox->GetRecentItems()[0]->GetName(), CString("User Module"));
  EXPECT_EQ(toolbox->GetRecentItems()[1]->GetTypeId(), type);
}

TEST_F(ToolboxCatalogueTest, FollowsModuleFilesOthersChange) {
  toolbox->FillCatalogue(false);
  ASSERT_NE(toolbox->GetFolderMonitor(), nullptr);
  Save("Added Elsewhere", user + "/added.dav");
  fs::remove(app + "/Modules/(1) Lib/(2) Cat/lib.dav");
  // The removed module drops out and the new one comes after those already there.
  EXPECT_TRUE(twtest::WaitUntil(
      [&] { return ModuleNames() == std::vector<std::string>{"User Module", "Added Elsewhere"}; },
      twtest::kWaitDeadline, [&] { toolbox->ApplyFolderChanges(); }));
  // The toolbox's own writes are not reported back as changes.
  toolbox->AddModules({CInstHandle(Module(root))});
  // Leaves time for a wrongly reported change to arrive, without which the next check would prove
  // little.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(toolbox->ApplyFolderChanges());
  EXPECT_EQ(ModuleNames().size(), 3u);
}
