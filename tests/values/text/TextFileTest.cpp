// The text-file components in a temporary schematic folder: bytes kept as they are, relative
// names, folders created, and saves that fail without harming the old file or firing.
#include <cerrno>
#include <dirent.h>
#include <string>

#include "engine/component/RuntimeContext.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/text/InstTextFile.h"
#include "values/support/TextFileAccess.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// Fails every write after the first `allowed` bytes.
class FailingLayer : public ITextFileLayer {
 public:
  explicit FailingLayer(size_t allowed) : m_allowed(allowed) {}
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (m_allowed == 0) return errno = ENOSPC, -1;
    const ssize_t n = ITextFileLayer::Write(fd, data, std::min(size, m_allowed));
    if (n > 0) m_allowed -= static_cast<size_t>(n);
    return n;
  }

 private:
  size_t m_allowed;
};

class TextFileTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    folder = twtest::MakeTempSubdir("text_files");
    synth->GetRuntimeContext()->SetSchematicFolder(folder.c_str());
  }
  void TearDown() override { SetTextFileLayer(nullptr); }

  // Loads the named file; answers the outputs that fired.
  std::vector<int> Load(const CString& name) {
    if (!loader) {
      loader = Make<CInstTextLoad>(288);
      loadName = FeedString(loader, 0, "");
      loadSink = Watch(loader);
    }
    loadName->text = name;
    loadSink->fired.clear();
    Fire(loader, 1);
    return loadSink->FiredInputs();
  }
  std::vector<int> Save(const CString& text, const CString& name) {
    if (!saver) {
      saver = Make<CInstTextSave>(287);
      saveText = FeedString(saver, 0, "");
      saveName = FeedString(saver, 1, "");
      saveSink = Watch(saver);
    }
    saveText->text = text, saveName->text = name;
    saveSink->fired.clear();
    Fire(saver, 2);
    return saveSink->FiredInputs();
  }

  std::string folder;
  CInstTextLoad* loader = nullptr;
  CInstTextSave* saver = nullptr;
  Probe *loadName = nullptr, *loadSink = nullptr, *saveText = nullptr, *saveName = nullptr, *saveSink = nullptr;
};

using Fired = std::vector<int>;

TEST_F(TextFileTest, LoadKeepsTheBytesBeforeTheFirstZeroAndLineEndsAsTheyAre) {
  const std::string crlf = "one\r\ntwo\nthree\r\n\xE9\xFF";
  twtest::WriteFileBytes(folder + "/lines.txt", FileBytes(crlf));
  EXPECT_EQ(Load("lines.txt"), (Fired{0, 1}));
  EXPECT_EQ(loader->GetText().str(), crlf);
  EXPECT_EQ(loader->R2L_GetString(NewId(), 0).str(), crlf);
  // A zero byte ends the text wherever it falls, also past the first hundred bytes.
  twtest::WriteFileBytes(folder + "/zero.bin", FileBytes(std::string(150, 'a') + '\0' + std::string(80, 'b')));
  Load("zero.bin");
  EXPECT_EQ(loader->GetText().str(), std::string(150, 'a'));
  twtest::WriteFileBytes(folder + "/empty.txt", {});
  EXPECT_EQ(Load("empty.txt"), (Fired{0, 1}));
  EXPECT_EQ(loader->GetText(), "");
  Load("lines.txt");
  EXPECT_EQ(Load("missing.txt"), Fired{});
  EXPECT_EQ(loader->GetText(), "");
  EXPECT_EQ(Load(CString(folder.c_str()) + "/sub/../lines.txt"), (Fired{0, 1}));  // absolute, with ".."
  EXPECT_EQ(Load("."), Fired{});  // a folder is no text file
  // The two outputs fire with two new ids.
  Load("lines.txt");
  EXPECT_NE(loadSink->fired[0].second, loadSink->fired[1].second);
  // A trigger on the name input does nothing.
  loadSink->fired.clear();
  Fire(loader, 0);
  EXPECT_TRUE(loadSink->fired.empty());
}

TEST_F(TextFileTest, SaveWritesBytesCreatesFoldersAndReplacesTheWholeFile) {
  EXPECT_EQ(Save("a\r\nb\nc", "out.txt"), Fired{0});
  EXPECT_EQ(twtest::ReadFileBytes(folder + "/out.txt"), FileBytes("a\r\nb\nc"));
  EXPECT_EQ(Save("short", "out.txt"), Fired{0});
  EXPECT_EQ(twtest::ReadFileBytes(folder + "/out.txt"), FileBytes("short"));
  EXPECT_EQ(Save("deep", "new\\sub/deeper.txt"), Fired{0});  // stored Windows separators split too
  EXPECT_EQ(twtest::ReadFileBytes(folder + "/new/sub/deeper.txt"), FileBytes("deep"));
  EXPECT_EQ(Save("up", "new/../up.txt"), Fired{0});
  EXPECT_EQ(twtest::ReadFileBytes(folder + "/up.txt"), FileBytes("up"));
  EXPECT_EQ(Save("", "empty.txt"), Fired{0});
  EXPECT_TRUE(twtest::ReadFileBytes(folder + "/empty.txt").empty());
  // No temporary file is left behind.
  for (const std::string& name : FolderEntries(folder)) EXPECT_EQ(name.find(".saving"), std::string::npos) << name;
}

TEST_F(TextFileTest, FailedSavesLeaveTheOldFileAndFireNothing) {
  ASSERT_EQ(Save("old content", "keep.txt"), Fired{0});
  // A path component that is a file.
  EXPECT_EQ(Save("x", "keep.txt/inside.txt"), Fired{});
  // A write error part way, and one on the first byte.
  for (size_t allowed : {3u, 0u}) {
    FailingLayer failing(allowed);
    SetTextFileLayer(&failing);
    EXPECT_EQ(Save("new content that fails", "keep.txt"), Fired{}) << allowed;
    SetTextFileLayer(nullptr);
    EXPECT_EQ(twtest::ReadFileBytes(folder + "/keep.txt"), FileBytes("old content"));
  }
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"keep.txt"});
  // A relative name without a schematic folder names no file: nothing is read or written.
  synth->GetRuntimeContext()->SetSchematicFolder("");
  EXPECT_EQ(Save("x", "nowhere.txt"), Fired{});
  EXPECT_EQ(Load("keep.txt"), Fired{});
  EXPECT_EQ(Save("x", ""), Fired{});
}

TEST(TextFilePaths, NamesResolveAgainstTheBaseFolder) {
  struct Row { const char* name; const char* base; const char* want; } rows[] = {
      {"a.txt", "/base", "/base/a.txt"},
      {"sub\\a.txt", "/base", "/base/sub/a.txt"},
      {"./x/../a.txt", "/base/", "/base/a.txt"},
      {"../../../a.txt", "/base", "/a.txt"},
      {"/abs/a.txt", "/base", "/abs/a.txt"},
      {"/abs/a.txt", "", "/abs/a.txt"},
      {"a.txt", "", ""},
      {"", "/base", ""},
      {"folder/", "/base", ""},
      {"..", "/", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(ResolveTextFilePath(r.name, r.base), r.want) << r.name << " in " << r.base;
}

}  // namespace
