// The recent file and the tag files: written as python3 writes the format's tables, replaced whole,
// stale tag files deleted, and the recent list read back by identity.
#include <filesystem>
#include <fstream>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/toolbox/ToolboxFiles.h"
#include "plugin/base/Folders.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string FilesScript() { return twtest::SourceDir() + "/tests/editor/toolbox/toolbox_files.py"; }

// The bytes python3 writes for each command ("recent" or "tag" and its arguments), in one run.
std::vector<std::vector<uint8_t>> PythonFiles(const std::vector<std::vector<std::string>>& commands) {
  const std::string dir = twtest::MakeTempSubdir("ToolboxFilesPython");
  std::vector<std::string> argv = {"python3", FilesScript()};
  for (size_t k = 0; k < commands.size(); ++k) {
    argv.push_back(commands[k][0]);
    argv.push_back(dir + "/" + std::to_string(k));
    argv.insert(argv.end(), commands[k].begin() + 1, commands[k].end());
    argv.push_back("--");
  }
  EXPECT_EQ(twtest::RunCommand(argv), 0);
  std::vector<std::vector<uint8_t>> files;
  for (size_t k = 0; k < commands.size(); ++k) files.push_back(twtest::ReadFileBytes(dir + "/" + std::to_string(k)));
  return files;
}

// A listed type that carries no tags of its own.
int PlainListedType(int after = 0) {
  for (int id = after + 1; id < kPrimitiveTypeSlots; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (s && (s->m_flags & PSF_ListedInToolbox) && (s->m_flags & PSF_Flag4) == 0 && !s->m_inputs.empty() &&
        s->m_tags.empty() && std::unique_ptr<CInst>(CreateDetachedPrimitive(id)))
      return id;
  }
  return 0;
}

// Symbol tags set for the test's length.
class SymbolTagsScope {
 public:
  SymbolTagsScope(int id, std::vector<CString> tags) : m_symbol(GetPrimitiveSymbol(id)), m_old(m_symbol->m_tags) {
    m_symbol->m_tags = std::move(tags);
  }
  ~SymbolTagsScope() { m_symbol->m_tags = m_old; }

 private:
  CPrimitiveSymbol* m_symbol;
  std::vector<CString> m_old;
};

}  // namespace

class ToolboxFilesTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    fs::remove_all(GetToolboxTagFolder().str());
    fs::remove(GetToolboxRecentFilePath().str());
    modules = twtest::MakeTempSubdir("ToolboxFilesModules");
  }
  // A module item with a file of its own.
  CGOToolboxItem* FileModuleItem(const char* name, std::vector<CString> tags = {}) {
    CGOToolboxItem* item = AddModuleItem(name, std::move(tags));
    EXPECT_TRUE(item->GetModule()->SaveAs(CString((modules + "/" + name + ".dav").c_str())));
    return item;
  }
  std::vector<uint8_t> RecentBytes() { return twtest::ReadFileBytes(GetToolboxRecentFilePath().str()); }
  std::string TagPath(const std::string& file) { return GetToolboxTagFolder().str() + "/" + file; }
  std::string modules;
};

TEST_F(ToolboxFilesTest, RecentFileHoldsResolvedRecordsMostRecentFirst) {
  const int type = PlainListedType();
  ASSERT_NE(type, 0);
  CGOToolboxItem* primitive = AddPrimitiveItem(type);  // position 0
  CGOToolboxItem* second = AddPrimitiveItem(type);     // the same type at 1
  AddModuleItem("unsaved");                            // 2
  CGOToolboxItem* module = FileModuleItem("a");        // 3
  const std::string path = module->GetModule()->GetPath().str(), p = "p,0," + std::to_string(type);
  const auto expected = PythonFiles({{"recent"}, {"recent", "m,3," + path, p}, {"recent", p, "m,3," + path, p}});

  ASSERT_TRUE(toolbox->SaveRecent());
  EXPECT_EQ(RecentBytes(), expected[0]);
  EXPECT_EQ(RecentBytes().size(), 6u);
  toolbox->AddRecentItems({primitive});
  toolbox->AddRecentItems({module});
  EXPECT_EQ(RecentBytes(), expected[1]);
  // Two items of one type both resolve to the first of them: two equal records.
  toolbox->AddRecentItems({second});
  EXPECT_EQ(RecentBytes(), expected[2]);
  // A module item without a file has nothing to be found by and is left out.
  toolbox->AddRecentItems({toolbox->GetCatalogue()[2]});
  EXPECT_EQ(RecentBytes(), expected[2]);
}

TEST_F(ToolboxFilesTest, RecentListIsReadBackByPathOrTypeNotIndex) {
  const int type = PlainListedType();
  CGOToolboxItem* module = FileModuleItem("back");
  CGOToolboxItem* primitive = AddPrimitiveItem(type);
  const std::string path = module->GetModule()->GetPath().str();
  // Indexes that point elsewhere, a path in other letter case, a type and a path that no item has.
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto files = PythonFiles({{"recent", "p,7," + std::to_string(type), "m,0,/no/such.dav", "m,9," + upper,
                                   "p,0,1199", "p,3," + std::to_string(type)},
                                  {"recent", "m,0," + path},
                                  {"recent", "p,0,1"}});
  twtest::WriteFileBytes(GetToolboxRecentFilePath().str(), files[0]);
  ASSERT_TRUE(toolbox->LoadRecent());
  EXPECT_EQ(toolbox->GetRecentItems(), (std::vector<CGOToolboxItem*>{primitive, module}));

  // A damaged file gives nothing: each of these is refused whole.
  const std::vector<uint8_t>& good = files[1];
  std::vector<std::vector<uint8_t>> damaged;
  damaged.emplace_back(good.begin(), good.end() - 1);  // end mark cut
  damaged.push_back(good);
  damaged.back().push_back(0);  // a byte after the end mark
  damaged.push_back(files[2]);
  damaged.back()[6] = 5;  // kind 5
  damaged.push_back(good);
  damaged.back()[0] = 160;  // another version
  damaged.push_back(good);
  damaged.back()[2 + 8] = 0xFF;  // a string length beyond the bytes left
  damaged.back()[2 + 9] = 0xFF;
  damaged.back()[2 + 10] = 0xFF;
  damaged.push_back(good);
  damaged.back()[2] = 0xFE;  // a negative index: -2
  damaged.back()[3] = damaged.back()[4] = damaged.back()[5] = 0xFF;
  for (const std::vector<uint8_t>& bytes : damaged) {
    twtest::WriteFileBytes(GetToolboxRecentFilePath().str(), bytes);
    EXPECT_FALSE(toolbox->LoadRecent());
    EXPECT_TRUE(toolbox->GetRecentItems().empty() || toolbox->GetRecentItems().size() == 2u);
  }
  std::vector<SToolboxRecentRecord> records;
  for (const std::vector<uint8_t>& bytes : damaged) EXPECT_FALSE(ParseToolboxRecentFile(bytes, records));
  EXPECT_TRUE(records.empty());
}

TEST_F(ToolboxFilesTest, TagFilesNameModulesThenTypesAndStaleOnesGo) {
  const int type = PlainListedType();
  const int type2 = PlainListedType(type);
  SymbolTagsScope t1(type, {"Audio", "prim only"});
  SymbolTagsScope t2(type2, {"prim only"});
  CGOToolboxItem* a = FileModuleItem("m1", {"audio", "a/b", ""});
  CGOToolboxItem* b = FileModuleItem("m2", {"audio"});
  AddModuleItem("no file", {"audio"});
  const std::string pa = a->GetModule()->GetPath().str(), pb = b->GetModule()->GetPath().str();
  fs::create_directories(TagPath(""));
  std::ofstream(TagPath("gone.tag")) << "x";
  std::ofstream(TagPath("AUDIO.TAG")) << "x";  // differs from audio.tag only in case: stays
  std::ofstream(TagPath("notes.txt")) << "x";
  fs::create_directories(TagPath("folder.tag"));

  EXPECT_TRUE(SaveToolboxTagFiles(toolbox->GetCatalogue()));
  const auto expected = PythonFiles({{"tag", "audio", "m," + pa, "m," + pb, "m,"},
                                     {"tag", "Audio", "p," + std::to_string(type)},
                                     {"tag", "a/b", "m," + pa},
                                     {"tag", "prim only", "p," + std::to_string(type), "p," + std::to_string(type2)}});
  EXPECT_EQ(twtest::ReadFileBytes(TagPath("audio.tag")), expected[0]);
  EXPECT_EQ(twtest::ReadFileBytes(TagPath("Audio.tag")), expected[1]);
  EXPECT_EQ(twtest::ReadFileBytes(TagPath("a_b.tag")), expected[2]);
  EXPECT_EQ(twtest::ReadFileBytes(TagPath("prim only.tag")), expected[3]);
  EXPECT_FALSE(fs::exists(TagPath("gone.tag")));
  EXPECT_TRUE(fs::exists(TagPath("AUDIO.TAG")));
  EXPECT_TRUE(fs::exists(TagPath("notes.txt")));
  EXPECT_TRUE(fs::is_directory(TagPath("folder.tag")));
  EXPECT_FALSE(fs::exists(TagPath(".tag")));  // the empty tag has no file
}

TEST_F(ToolboxFilesTest, TagFileNamesStayInsideTheFolderAndWithinNameMax) {
  const std::string longTag(300, 'x');
  FileModuleItem("long", {CString(longTag.c_str()), "../up", "con"});
  // A tag whose file cannot be replaced (a folder stands there) is skipped; the others are written.
  fs::create_directories(TagPath("fn_con.tag"));
  EXPECT_FALSE(SaveToolboxTagFiles(toolbox->GetCatalogue()));
  const std::string cut = std::string(NAME_MAX - 4, 'x') + ".tag";
  EXPECT_EQ(GetToolboxTagFileName(CString(longTag.c_str())).str(), cut);
  ASSERT_TRUE(fs::is_regular_file(TagPath(cut)));
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(TagPath(cut));
  EXPECT_EQ(bytes, PythonFiles({{"tag", longTag, "m," + toolbox->GetCatalogue()[0]->GetModule()->GetPath().str()}})[0]);
  EXPECT_TRUE(fs::is_regular_file(TagPath(".._up.tag")));
  EXPECT_TRUE(fs::is_directory(TagPath("fn_con.tag")));
  EXPECT_FALSE(fs::exists(GetAppDataFolder().str() + "/up.tag"));
}

TEST_F(ToolboxFilesTest, FailedRecentWriteKeepsTheOldFile) {
  const int type = PlainListedType();
  CGOToolboxItem* primitive = AddPrimitiveItem(type);
  toolbox->AddRecentItems({primitive});
  const std::vector<uint8_t> before = RecentBytes();
  ASSERT_EQ(before.size(), 6u + 12u);
  // A folder stands where the file goes: a file cannot be renamed over it.
  fs::remove(GetToolboxRecentFilePath().str());
  fs::create_directories(GetToolboxRecentFilePath().str() + "/keep");
  EXPECT_FALSE(toolbox->SaveRecent());
  EXPECT_TRUE(fs::is_directory(GetToolboxRecentFilePath().str() + "/keep"));
  fs::remove_all(GetToolboxRecentFilePath().str());
  EXPECT_TRUE(toolbox->SaveRecent());
  EXPECT_EQ(RecentBytes(), before);
}
