/*
 * These tests cover path texts, the folders of the application and the user, the module libraries
 * on disk, and the file and process helpers. Most work on real files below temporary folders made
 * for the test, with Touch laying out the tree a case needs. The fixture points the application
 * folder at such a folder, from which the module paths are then built. Run mode, application
 * folder, plug-in path and wait pump are settings of the whole process, so whatever a test changes
 * is put back before the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"
#include "plugin/base/ModuleLibraries.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Missing parent folders are created first, since ofstream creates files but not folders. An
// existing file is replaced, and binary mode writes the bytes as given.
void Touch(const std::string& path, const std::string& content = "") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Run mode 0 with the application folder in a fresh temporary folder.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(ERunMode::Editor);
    m_app = twtest::MakeTempSubdir("app");
    SetApplicationFolder(m_app.c_str());
  }
  void TearDown() override {
    SetApplicationFolder("");
    SetRunMode(ERunMode::Editor);
  }
  std::string m_app;
};

}  // namespace

TEST(PathTexts, SplitOnBothSeparators) {
  EXPECT_EQ(GetPathFolder("C:\\a\\b.txt"), "C:\\a");
  EXPECT_EQ(GetPathFolder("/a/b.txt"), "/a");
  // The last separator of either kind counts, even when both occur in one path.
  EXPECT_EQ(GetPathFolder("/a\\b/c"), "/a\\b");
  EXPECT_EQ(GetPathFolder("b.txt"), "");
  EXPECT_EQ(GetPathFolder(""), "");
  EXPECT_EQ(GetPathFileName("C:\\a\\"), "");
  EXPECT_EQ(GetPathFileName("/x/y.dav"), "y.dav");
  EXPECT_EQ(GetPathFileName("y.dav"), "y.dav");
  CString path = "C:\\Data.old\\readme";
  // The search for the dot does not stop at a separator, so a dot in a folder name counts too:
  // "C:\Data.old\readme" is split within the folder. The argument keeps the front part.
  EXPECT_EQ(SplitOffExtension(path), ".old\\readme");
  EXPECT_EQ(path, "C:\\Data");
  CString plain = "/a/b";
  EXPECT_EQ(SplitOffExtension(plain), "");
  EXPECT_EQ(plain, "/a/b");
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  // An empty folder gives an empty path rather than "/b" or "b", so a missing folder carries
  // through to the result.
  EXPECT_EQ(JoinPath("", "b"), "");
}

// Device names get the prefix "fn_" in any case, with or without an extension. "com10" passes
// because the reserved names end at COM9, and "con.tar.gz" is left alone too. Each forbidden or
// control character becomes one underscore.
TEST(FileNames, MakeValidFileName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"CON.txt", "fn_CON.txt"}, {"lpt9", "fn_lpt9"},   {"com10", "com10"},       {"a:b?.txt", "a_b_.txt"},
      {"Nul", "fn_Nul"},         {"x\ty\n", "x_y_"},    {"con.tar.gz", "con.tar.gz"}, {"a/b\\c", "a_b_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeValidFileName(c.in), c.out) << c.in;
}

TEST_F(FoldersTest, FoldersFollowXdgAndRunMode) {
  // The variable must be set, as a std::string cannot be built from a null pointer.
  std::string data = getenv("XDG_DATA_HOME");
  EXPECT_EQ(GetAppDataFolder(), data + "/Tarnwick");
  EXPECT_TRUE(fs::is_directory(data + "/Tarnwick"));
  EXPECT_EQ(GetUserModulesFolder(), data + "/Tarnwick/Modules");
  EXPECT_EQ(GetUserAppDataFolder(), data);
  EXPECT_EQ(GetModulesFolder(), m_app + "/Modules");
  EXPECT_EQ(GetIconFilePath(), m_app + "/icon.ico");
  EXPECT_EQ(GetVst2TemplatePath(true), m_app + "/libtarnwick_vst2.so");
  EXPECT_EQ(GetShellFolderPath(CSIDL_PROGRAM_FILES), "");
  SetPluginFilePath("/opt/tw/libtarnwick_vst2.so");
  EXPECT_EQ(GetPluginFolder(), "/opt/tw");
  SetPluginFilePath("");

  // Documents: the XDG user dirs file, else the home folder.
  EXPECT_EQ(GetDocumentsFolder(), CString(getenv("HOME")));
  std::string userDirs = std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  // The comment line is skipped and $HOME is replaced by its value. Asking for the folder also
  // creates it, which the check on the disk shows.
  Touch(userDirs, "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(GetDocumentsFolder(), CString(getenv("HOME")) + "/Docs");
  EXPECT_TRUE(fs::is_directory(std::string(getenv("HOME")) + "/Docs"));
  // Left in place, this file would move the documents folder for later tests that expect the home
  // folder.
  fs::remove(userDirs);

  // The exported run times have no application folder, and nothing is built on it.
  SetRunMode(ERunMode::Vst2Plugin);
  // The application folder is still set from SetUp; the run mode alone makes the answer empty.
  EXPECT_EQ(GetApplicationFolder(), "");
  EXPECT_EQ(GetModulesFolder(), "");
  EXPECT_EQ(GetIconFilePath(), "");
  EXPECT_EQ(GetUpxPath(), "");
}

TEST_F(FoldersTest, UniqueNamesAndModuleFilePaths) {
  std::string folder = twtest::MakeTempSubdir("unique");
  Touch(folder + "/drum.dav");
  Touch(folder + "/drum-1.dav");
  CString name = "drum";
  // The name is changed in place: "drum" and "drum-1" are taken, so it becomes "drum-2". A free
  // name still loses its separators, as "a/b" shows.
  MakeUniqueFilePath(folder.c_str(), name, ".dav");
  EXPECT_EQ(name, "drum-2");
  name = "a/b";
  MakeUniqueFilePath(folder.c_str(), name, ".dav");
  EXPECT_EQ(name, "ab");

  std::string user = std::string(GetUserModulesFolder()) + "/User";
  // The user folder is not renewed by SetUp, so files from an earlier run would change the
  // numbering.
  fs::remove_all(user);
  EXPECT_EQ(GetModuleLibraryFilePath("", "User"), CString(user + "/noname.dav"));
  Touch(user + "/noname.dav");
  EXPECT_EQ(GetModuleLibraryFilePath("", "User"), CString(user + "/noname-1.dav"));
  // The path is returned although Modules/System does not exist yet.
  EXPECT_EQ(GetModuleLibraryFilePath("Gate", "System"), CString(m_app + "/Modules/System/Gate.dav"));
  fs::create_directories(m_app + "/Modules/(1) Lib/(3) Filters");
  // "Filters" is found in any library and without its order prefix, so the result leads through
  // "(1) Lib/(3) Filters". An unknown category falls back to the Modules folder itself.
  EXPECT_EQ(GetModuleLibraryFilePath("Lo", "Filters"), CString(m_app + "/Modules/(1) Lib/(3) Filters/Lo.dav"));
  EXPECT_EQ(GetModuleLibraryFilePath("Lo", "Unknown"), CString(m_app + "/Modules/Lo.dav"));
  SetRunMode(ERunMode::Vst2Plugin);
  EXPECT_EQ(GetModuleLibraryFilePath("Lo", "System"), "");
}

// The number in brackets is the sort order, and 9999 stands for none, which puts such names last.
// Text that is no number gives 0, the space after the bracket is optional, and "(x)" with nothing
// behind it stays a plain name.
TEST(ModuleLibraries, OrderPrefix) {
  const struct {
    const char* in;
    const char* name;
    int order;
  } cases[] = {{"(12) Filters", "Filters", 12}, {"(x)", "(x)", 9999}, {"(ab) Misc", "Misc", 0},
               {"Effects", "Effects", 9999}, {"(7)Tight", "Tight", 7}};
  for (const auto& c : cases) {
    CString name = c.in;
    // Starting at -1 exposes a call that leaves the order unset.
    int32_t order = -1;
    ParseOrderPrefix(name, order);
    EXPECT_EQ(name, c.name) << c.in;
    EXPECT_EQ(order, c.order) << c.in;
  }
}

TEST_F(FoldersTest, LibrariesAndCategoriesSortByOrderThenName) {
  for (const char* dir : {"(2) B/Z", "(2) B/(1) Y", "A/x", "(2) A", "Deleted Modules/q"})
    fs::create_directories(m_app + "/Modules/" + dir);
  Touch(m_app + "/Modules/file.dav");
  // Both folders of order 2 come first, sorted by name, then the plain "A" with 9999. The file and
  // "Deleted Modules" are left out, and the category "q" inside the latter cannot be found either.
  std::vector<ModuleLibrary> libraries = EnumerateModuleLibraries();
  ASSERT_EQ(libraries.size(), 3u);
  EXPECT_EQ(libraries[0].m_name, "A");
  EXPECT_EQ(libraries[0].m_order, 2);
  EXPECT_EQ(libraries[1].m_name, "B");
  EXPECT_EQ(libraries[2].m_name, "A");
  EXPECT_EQ(libraries[2].m_order, 9999);
  ASSERT_EQ(libraries[1].m_categories.size(), 2u);
  // "(1) Y" precedes "Z", which has no prefix. The name loses the prefix while the path keeps it,
  // as it must match the disk.
  EXPECT_EQ(libraries[1].m_categories[0].m_name, "Y");
  EXPECT_EQ(libraries[1].m_categories[0].m_path, CString(m_app + "/Modules/(2) B/(1) Y"));
  EXPECT_EQ(FindModuleCategoryFolder("Z"), CString(m_app + "/Modules/(2) B/Z"));
  EXPECT_EQ(FindModuleCategoryFolder("q"), "");
}

TEST(FileOperations, FolderTestsCreationAndCopy) {
  std::string root = twtest::MakeTempSubdir("ops");
  // The result tells whether the folder was there before, so false is no failure here. The
  // backslash separates folders as well.
  EXPECT_FALSE(CreateFolderPath((root + "/a/b\\c").c_str()));  // had to be created
  EXPECT_TRUE(fs::is_directory(root + "/a/b"));
  EXPECT_TRUE(CreateFolderPath((root + "/a").c_str()));
  EXPECT_TRUE(FolderExists((root + "/a").c_str()));
  EXPECT_FALSE(FileExists((root + "/a").c_str()));
  EXPECT_FALSE(CreateFolderPath(""));

  Touch(root + "/src/one.txt", "1");
  Touch(root + "/src/sub/two.txt", "2");
  fs::create_directories(root + "/dst");
  Touch(root + "/dst/one.txt", "old");
  // Without overwriting, files already there keep their content and only missing ones are added.
  // The same call with true replaces "old" by "1".
  CopyFolderTree((root + "/src").c_str(), (root + "/dst").c_str(), false);
  EXPECT_EQ(twtest::ReadFileBytes(root + "/dst/one.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(twtest::ReadFileBytes(root + "/dst/sub/two.txt"), (std::vector<uint8_t>{'2'}));
  CopyFolderTree((root + "/src").c_str(), (root + "/dst").c_str(), true);
  EXPECT_EQ(twtest::ReadFileBytes(root + "/dst/one.txt"), (std::vector<uint8_t>{'1'}));

  // Copying a folder into a folder inside it does nothing rather than recursing without end.
  fs::create_directories(root + "/src/inner");
  CopyFolderTree((root + "/src").c_str(), (root + "/src/inner").c_str(), true);
  EXPECT_TRUE(fs::is_empty(root + "/src/inner"));
  // Links to folders are not followed.
  fs::create_directory_symlink(root + "/dst", root + "/dst/sub/loop");

  std::vector<CString> paths;
  std::vector<int> depths;
  int counter = 0;
  fs::create_directories(root + "/dst/sub/deeper");
  // The two lists run in parallel, with depth 1 for the folders directly inside. The link "loop"
  // leads back to dst and is not listed; following it would never end. The counter is back at 0
  // afterwards.
  EnumerateSubfolders((root + "/dst").c_str(), paths, depths, counter);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], CString(root + "/dst/sub"));
  EXPECT_EQ(paths[1], CString(root + "/dst/sub/deeper"));
  EXPECT_EQ(depths, (std::vector<int>{1, 2}));
  EXPECT_EQ(counter, 0);

  EXPECT_TRUE(CanOpenFile((root + "/dst/one.txt").c_str()));
  // A file that cannot be opened is reported by an exception, not by false, and a folder counts as
  // such.
  EXPECT_THROW(CanOpenFile((root + "/missing").c_str()), CTextException);
  EXPECT_THROW(CanOpenFile((root + "/dst").c_str()), CTextException);
}

TEST(FileOperations, ReadingFiles) {
  std::string root = twtest::MakeTempSubdir("read");
  Touch(root + "/four", "abcd");
  char buffer[10];
  // The length goes in as the buffer's capacity and comes out as the bytes read: 4 of 10, or 2
  // when only 2 fit. A missing file or a capacity of 0 gives -1.
  int length = 10;
  ReadFileIntoBuffer((root + "/four").c_str(), buffer, length);
  EXPECT_EQ(length, 4);
  length = 2;
  ReadFileIntoBuffer((root + "/four").c_str(), buffer, length);
  EXPECT_EQ(length, 2);
  length = 10;
  ReadFileIntoBuffer((root + "/missing").c_str(), buffer, length);
  EXPECT_EQ(length, -1);
  length = 0;
  ReadFileIntoBuffer((root + "/four").c_str(), buffer, length);
  EXPECT_EQ(length, -1);

  Touch(root + "/200", std::string(200, 'x'));
  CString text = "front:";
  EXPECT_TRUE(ReadTextFile((root + "/200").c_str(), text));
  // The file is appended to the text already there: 6 + 200 characters.
  EXPECT_EQ(text.GetLength(), 206);
  // The zero is added as a single character, because a string literal would end at it.
  std::string withZero = std::string(50, 'a') + '\0' + std::string(60, 'b');
  Touch(root + "/zero", withZero);
  CString cut;
  EXPECT_TRUE(ReadTextFile((root + "/zero").c_str(), cut));
  EXPECT_EQ(cut, CString(std::string(50, 'a')));  // the text ends at the first zero
  std::string lateZero = std::string(150, 'c') + '\0' + std::string(60, 'd');  // the zero in the second piece
  Touch(root + "/latezero", lateZero);
  CString late;
  EXPECT_TRUE(ReadTextFile((root + "/latezero").c_str(), late));
  EXPECT_EQ(late, CString(std::string(150, 'c')));
  EXPECT_FALSE(ReadTextFile((root + "/missing").c_str(), cut));
}

TEST(FileOperations, DiskFreeSpace) {
  int kb = 0, mb = 0;
  float gb = 0;
  // 5 TB are 5368709120 KB, more than an int holds, so KB stop at 2147483647. The other figures
  // follow from that limit: 2147483647 / 1024 is 2097151 MB, and about 2048 GB.
  DiskFreeSpaceFromBytes(5ull << 40, kb, mb, gb);
  EXPECT_EQ(kb, 2147483647);
  EXPECT_EQ(mb, 2097151);
  EXPECT_NEAR(gb, 2048.0f, 0.01f);
  DiskFreeSpaceFromBytes(3ull << 30, kb, mb, gb);
  EXPECT_EQ(kb, 3 * 1048576);
  EXPECT_EQ(mb, 3072);
  EXPECT_FLOAT_EQ(gb, 3.0f);
  kb = -5;
  // On failure the outputs are not touched, so kb keeps its -5.
  EXPECT_FALSE(GetDiskFreeSpaceKB("/no/such/folder", kb, mb, gb));
  EXPECT_EQ(kb, -5);
  EXPECT_TRUE(GetDiskFreeSpaceKB(twtest::TempDir().c_str(), kb, mb, gb));
  EXPECT_GT(kb, 0);
}

TEST(FileOperations, RunProcessPassesArgumentsUnchanged) {
  // Arguments reach the program as given: no shell splits or interprets them.
  CString out = RunProcessCaptureOutput("/usr/bin/printf", {"%s|", "a b", "c;d", "$(x) `y`"}, "", false);
  EXPECT_EQ(out, "a b|c;d|$(x) `y`|");
  std::string folder = twtest::MakeTempSubdir("cwd");
  EXPECT_EQ(RunProcessCaptureOutput("/bin/pwd", {}, folder.c_str(), false), CString(folder + "\n"));
  CString both = RunProcessCaptureOutput("/bin/sh", {"-c", "echo out; echo err >&2"}, "", false);
  // Both output streams are captured, but their order is not relied on, so each text is searched
  // for separately.
  EXPECT_NE(both.Find("out\n"), -1);
  EXPECT_NE(both.Find("err\n"), -1);
  EXPECT_EQ(RunProcessCaptureOutput("/no/such/program", {}, "", false), "");
  EXPECT_EQ(RunProcessCaptureOutput("", {"x"}, "", false), "");
  int pumped = 0;
  SetProcessWaitPump([&] { ++pumped; });
  // With the last argument true the pump is called while waiting; the sleep keeps the process
  // alive long enough for that.
  RunProcessCaptureOutput("/bin/sleep", {"0.2"}, "", true);
  // The pump refers to the local counter, so it must be removed before this function returns.
  SetProcessWaitPump(nullptr);
  EXPECT_GT(pumped, 0);
}
