/*
 * Exports payload files, reads them back, and damages them to see them refused. The writer appends
 * its items and a directory to a copy of a template; the reader opens the result and sorts the
 * items into schematic streams and a map of loaded libraries. A Python script acts as the second
 * opinion in both directions, checking files written here and building files for the reader. Tests
 * based on the fixture work in a folder of their own, with a patterned template instead of a real
 * library.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/mfc/Exceptions.h"
#include "plugin/payload/PayloadScramble.h"
#include "plugin/payload/PluginPayload.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "tests/plugin/payload/PayloadTestHelpers.h"

using payloadtest::Pattern;
using payloadtest::Text;

namespace {

class Payload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    templatePath = dir + "/template.so";
    // The template's length matters: the first item starts right behind it, which is why a later
    // test expects offset 3000.
    twtest::WriteFileBytes(templatePath, Pattern(3000, 7));
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Sorted because directory_iterator promises no order and the result is compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir;
  std::string templatePath;
};

std::vector<uint8_t> StreamBytes(CMemFile& f) { return f.Bytes(); }

}  // namespace

TEST(PayloadScramble, ChangesBytesAndRestoresThemInPieces) {
  std::vector<uint8_t> plain = Pattern(1000, 3);
  std::vector<uint8_t> data = plain;
  payload::ScrambleBytes(data.data(), data.size());
  EXPECT_NE(data, plain);
  payload::UnscrambleBytes(data.data(), 400);
  // The last argument is the piece's position in the whole buffer. The second piece covers bytes
  // 400 to 999 and has to continue where the first stopped.
  payload::UnscrambleBytes(data.data() + 400, 600, 400);
  EXPECT_EQ(data, plain);
}

TEST_F(Payload, WrittenLayoutMatchesTheIndependentReader) {
  std::vector<uint8_t> schematic = Text("a serialised schematic, scrambled on its way into the payload");
  std::string dllPath = dir + "/user.dll";
  twtest::WriteFileBytes(dllPath, payloadtest::MemoryLibBytes());
  // An unscrambled copy on disk, for the script to compare with the item it extracts.
  twtest::WriteFileBytes(dir + "/schematic.bin", schematic);

  CMemFile stream(schematic.data(), schematic.size());
  CPluginPayload writer{CString(templatePath), CString(dir)};
  ASSERT_TRUE(writer.AddItem(&stream, "mod.twq"));
  ASSERT_TRUE(writer.AddFileItem(CString(dllPath)));
  // A null stream and a missing file are turned down when added, and the writer remains usable:
  // the export below holds just the two good items.
  EXPECT_FALSE(writer.AddItem(nullptr, "x.twq"));
  EXPECT_FALSE(writer.AddFileItem(CString(dir + "/missing.dll")));
  std::string out = dir + "/exported.so";
  ASSERT_EQ(writer.WriteToFile(CString(out)), CPluginPayload::kWritten);

  std::string report;
  // Each argument pairs an item's kind and stored name with the file holding its expected content.
  // A file item is stored under the full path it was added with. Exit code 0 means agreement;
  // otherwise the report becomes the failure text.
  EXPECT_EQ(twtest::RunCommand({"python3", payloadtest::Script("payload_oracle.py"), "check", out, templatePath,
                                "stream:mod.twq=" + dir + "/schematic.bin", "file:" + dllPath + "=" + dllPath},
                               &report),
            0)
      << report;
  // The export takes over the template's file mode.
  EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::status(templatePath).permissions());

  // The reader sees the library first, the schematic second.
  CPluginPayloadReader reader{CString(out)};
  auto streams = reader.TakeStreams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(StreamBytes(*streams[0]), schematic);
  // The stream is handed over rewound, ready to be read from its first byte.
  EXPECT_EQ(streams[0]->GetPosition(), 0u);
  const EmbeddedDllMap& dlls = reader.GetDllMap();
  ASSERT_EQ(dlls.size(), 1u);
  // The key is the whole path, since that is the name AddFileItem stored.
  ASSERT_NE(dlls.at(CString(dllPath)), nullptr);
  auto bump = reinterpret_cast<int (*)()>(CMemoryDll::GetProcAddress(dlls.at(CString(dllPath)), "BumpCounter"));
  ASSERT_NE(bump, nullptr);
  // A count of 1 shows that the embedded library was loaded as a fresh image and can be called.
  EXPECT_EQ(bump(), 1);
}

TEST_F(Payload, PythonBuiltPayloadIsRead) {
  twtest::WriteFileBytes(dir + "/a.bin", Text("first schematic"));
  twtest::WriteFileBytes(dir + "/b.bin", Text("second schematic"));
  twtest::WriteFileBytes(dir + "/pe.bin", twtest::ReadFileBytes(twtest::FixturePath("payload/tiny_pe.dll")));
  twtest::WriteFileBytes(dir + "/lib.bin", payloadtest::MemoryLibBytes());
  std::string out = dir + "/py.so";
  // The directory order is deliberate: two streams, then two items sharing the name same.dll (a
  // loadable library followed by a PE image), then a PE image alone, and last an item that yields
  // neither stream nor library.
  ASSERT_EQ(twtest::RunCommand({"python3", payloadtest::Script("payload_oracle.py"), "build", out, templatePath,
                                "stream:a.twq=" + dir + "/a.bin", "stream:b.twq=" + dir + "/b.bin",
                                "file:same.dll=" + dir + "/lib.bin", "file:same.dll=" + dir + "/pe.bin",
                                "file:win.dll=" + dir + "/pe.bin", "stream:notes.inf=" + dir + "/a.bin"}),
            0);
  CPluginPayloadReader reader{CString(out)};
  auto streams = reader.TakeStreams();
  ASSERT_EQ(streams.size(), 2u);  // last directory item first
  EXPECT_EQ(StreamBytes(*streams[0]), Text("second schematic"));
  EXPECT_EQ(StreamBytes(*streams[1]), Text("first schematic"));
  const EmbeddedDllMap& dlls = reader.GetDllMap();
  ASSERT_EQ(dlls.size(), 2u);
  // Going from the last item to the first, the reader meets the PE image of this name before the
  // library, and the library's handle is the one that remains.
  EXPECT_NE(dlls.at("same.dll"), nullptr);  // the item nearer the start of the directory is kept
  EXPECT_EQ(dlls.at("win.dll"), nullptr);   // a refused image keeps its entry, without a handle

  // The raw directory comes back in stored order with nothing filtered: both same.dll items and
  // notes.inf are among the six.
  std::vector<PayloadItem> items = CPluginPayloadReader::ReadDirectory(out);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].name, "a.twq");
  // Equal to the template's size, as the first item follows it directly.
  EXPECT_EQ(items[0].offset, 3000);
  EXPECT_EQ(items[5].name, "notes.inf");
}

TEST_F(Payload, ItemKindsTheReaderSkips) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t streams;
    size_t dlls;
  };
  // The two numbers are the expected streams and libraries. An empty .twq item is accepted by the
  // writer but produces no stream when read.
  std::vector<Case> cases = {
      {"readme.inf", Text("description"), 0, 0},
      {"USER.DLL", payloadtest::MemoryLibBytes(), 0, 0},  // endings compare case-sensitively
      {"empty.twq", {}, 0, 0},
      {"other.bin", Text("anything"), 0, 0},
      {"libuser.so", payloadtest::MemoryLibBytes(), 0, 1},
      {"mod.twq", Text("x"), 1, 0},
  };
  for (const Case& c : cases) {
    CMemFile stream(c.bytes.data(), c.bytes.size());
    CPluginPayload writer{CString(templatePath), CString(dir)};
    ASSERT_TRUE(writer.AddItem(&stream, c.name));
    // The same path is used for each case, so an export must fully replace the file from the round
    // before.
    std::string out = dir + "/kinds.so";
    ASSERT_EQ(writer.WriteToFile(CString(out)), CPluginPayload::kWritten);
    if (std::string(c.name) == "libuser.so") {
      // Stream items are scrambled, so a library must come in as a file item to load.
      twtest::WriteFileBytes(dir + "/libuser.so", c.bytes);
      CPluginPayload fileWriter{CString(templatePath), CString(dir)};
      // The stored name is now a full path, and its .so ending still marks it as a library.
      ASSERT_TRUE(fileWriter.AddFileItem(CString(dir + "/libuser.so")));
      ASSERT_EQ(fileWriter.WriteToFile(CString(out)), CPluginPayload::kWritten);
    }
    CPluginPayloadReader reader{CString(out)};
    EXPECT_EQ(reader.GetStreamCount(), c.streams) << c.name;
    EXPECT_EQ(reader.GetDllMap().size(), c.dlls) << c.name;
  }
}

TEST_F(Payload, FilesWithoutPayloadGiveNothing) {
  // Neither a file that lacks the magic at its end nor a path that doesn't exist is an error: both
  // give empty results without an exception.
  for (const std::string& path : {templatePath, dir + "/missing.so"}) {
    CPluginPayloadReader reader{CString(path)};
    EXPECT_EQ(reader.GetStreamCount(), 0u);
    EXPECT_TRUE(reader.GetDllMap().empty());
    EXPECT_TRUE(CPluginPayloadReader::ReadDirectory(path).empty());
  }
  // A count of 0 behind the magic.
  std::vector<uint8_t> bytes = Pattern(100, 1);
  // Pushed one by one as eight bytes, a 32-bit count and the four-letter magic; a plain string
  // would stop at the first zero byte.
  for (char b : {'\0', '\0', '\0', '\0', 'T', 'W', 'V', 'K'}) bytes.push_back(static_cast<uint8_t>(b));
  twtest::WriteFileBytes(dir + "/zero.so", bytes);
  EXPECT_TRUE(CPluginPayloadReader::ReadDirectory(dir + "/zero.so").empty());
}

// Overwrites one 32-bit directory field at a time in an otherwise good export and expects both
// ways of reading it to throw.
TEST_F(Payload, DamagedDirectoriesAreRejectedWithoutReadingOutside) {
  std::vector<uint8_t> item = Text("schematic");
  CMemFile stream(item.data(), item.size());
  CPluginPayload writer{CString(templatePath), CString(dir)};
  ASSERT_TRUE(writer.AddItem(&stream, "mod.twq"));
  std::string good = dir + "/good.so";
  ASSERT_EQ(writer.WriteToFile(CString(good)), CPluginPayload::kWritten);
  const std::vector<uint8_t> original = twtest::ReadFileBytes(good);
  // The directory takes 27 bytes: offset 4, size 4, name 7, name length 4, count 4, magic 4. The
  // name's length follows the name, so an entry can only be decoded from its end backwards.
  const size_t L = original.size();
  // Positions from the end: magic L-4, count L-8, name length L-12, name "mod.twq" L-19,
  // size L-23, offset L-27.
  struct Patch {
    const char* what;
    size_t position;
    int32_t value;
  } patches[] = {
      {"huge count", L - 8, 0x7FFFFFFF},
      {"count above the limit", L - 8, 268435456},
      {"negative count", L - 8, -1},
      {"more entries than the directory holds", L - 8, 3},
      {"negative name length", L - 12, -5},
      {"name length beyond the file", L - 12, 0x40000000},
      {"negative size", L - 23, -1},
      {"item overlapping the directory", L - 23, 20},
      {"negative offset", L - 27, -100},
      {"offset beyond the file", L - 27, 0x7FFFFFF0},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> bytes = original;
    // Stores the value low byte first, as the format does: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[p.position + static_cast<size_t>(i)] = static_cast<uint8_t>(p.value >> (8 * i));
    std::string path = dir + "/bad.so";
    twtest::WriteFileBytes(path, bytes);
    try {
      CPluginPayloadReader reader{CString(path)};
      // Reached only if the constructor didn't throw. ADD_FAILURE records the case and lets the
      // remaining patches run, where FAIL would end the test.
      ADD_FAILURE() << p.what << ": not rejected";
    } catch (const CTextException& e) {
      EXPECT_STREQ(e.what(), "File corrupted!") << p.what;
    }
    EXPECT_THROW(CPluginPayloadReader::ReadDirectory(path), CTextException) << p.what;
  }
}

// Provokes one failure at each stage of an export, then checks that the earlier target file is
// intact.
TEST_F(Payload, WriterFailuresLeaveTargetAndFolderAsTheyWere) {
  std::string target = dir + "/target.so";
  twtest::WriteFileBytes(target, Text("previous export"));
  std::vector<uint8_t> item = Text("schematic");
  // One stream serves three writers; it is declared before them and so outlives them all.
  CMemFile stream(item.data(), item.size());

  CPluginPayload empty{CString(templatePath), CString(dir)};
  EXPECT_EQ(empty.WriteToFile(CString(target)), CPluginPayload::kNoItems);

  std::string dllPath = dir + "/vanishing.dll";
  twtest::WriteFileBytes(dllPath, Text("library"));
  CPluginPayload vanishing{CString(templatePath), CString(dir)};
  ASSERT_TRUE(vanishing.AddItem(&stream, "mod.twq"));
  ASSERT_TRUE(vanishing.AddFileItem(CString(dllPath)));
  // The file was there when it was added and is gone when the export runs, so the failure shows up
  // in WriteToFile rather than in AddFileItem.
  std::filesystem::remove(dllPath);
  EXPECT_EQ(vanishing.WriteToFile(CString(target)), CPluginPayload::kItemFileFailed);

  CPluginPayload noTemplate{CString(dir + "/no-template.so"), CString(dir)};
  // Adding an item succeeds although the template is missing; the template is needed only once the
  // export starts.
  ASSERT_TRUE(noTemplate.AddItem(&stream, "mod.twq"));
  EXPECT_EQ(noTemplate.WriteToFile(CString(target)), CPluginPayload::kCopyFailed);

  CPluginPayload noFolder{CString(templatePath), CString(dir)};
  ASSERT_TRUE(noFolder.AddItem(&stream, "mod.twq"));
  EXPECT_EQ(noFolder.WriteToFile(CString(dir + "/no/such/folder/out.so")), CPluginPayload::kWriteFailed);

  EXPECT_EQ(twtest::ReadFileBytes(target), Text("previous export"));
  // Writers were given this folder as their second argument, so a leftover working file would
  // appear in the list. The test itself removed vanishing.dll.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"target.so", "template.so"}));
}
