// The VST 2 export: the stream header as an independent reader sees it, the payload item, a
// cancelled export, and user libraries checked by their header.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/export/ModuleExportSource.h"
#include "plugin/export/Vst2Export.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "tests/support/TestSupport.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

// Unpacks the payload of an exported plug-in and has a Python script print the header of its
// mod.twq as key=value lines. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value. After a failure the map may be empty, and looking up a field then yields
// an empty string.
std::map<std::string, std::string> ReadHeaderWithOracle(const std::string& plugin) {
  const std::string dir = twtest::MakeTempSubdir("unpacked");
  EXPECT_EQ(twtest::RunCommand({TW_TWPAYLOAD, "unpack", plugin, dir}), 0);
  std::string out;
  EXPECT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/tools/twmkplugin/header_oracle.py",
                                dir + "/mod.twq"},
                               &out),
            0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Splitting at the first equals sign leaves later ones in the value; lines without one are
    // ignored.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// UTC, not local time, since the expected header date must not depend on the time zone of the
// machine.
std::string TodayUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// The demo module built in this process, as twmkplugin builds it.
struct DemoModule {
  DemoModule() { module = BuildDemoModule(synth, "Demo"); }
  // The export sources below hand the addresses of synth and module to their base class, so each
  // test declares its DemoModule first, which makes it outlive them.
  CSynth synth;
  CInstCustom* module = nullptr;
};

// Goes through the command line tool, so the handling of its options is tested together with the
// stream it writes.
TEST(ExportTest, DemoHeaderAsTabled) {
  const std::string plugin = twtest::MakeTempSubdir("demo") + "/Demo.so";
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--id", "Abcd", "--version", "77", "--instrument"}),
            0);
  auto f = ReadHeaderWithOracle(plugin);
  EXPECT_EQ(f["programs"], "3");
  EXPECT_EQ(f["params"], "3");
  EXPECT_EQ(f["id"], "Abcd");
  EXPECT_EQ(f["type"], "1");
  EXPECT_EQ(f["reserved"], "8.0");
  EXPECT_EQ(f["name"], "Demo");  // from the file name
  EXPECT_EQ(f["vendor"], "Tarnwick");
  EXPECT_EQ(f["version"], "77");
  EXPECT_EQ(f["date"], TodayUtc());
  EXPECT_EQ(f["fileversion"], "161");
  EXPECT_EQ(f["wavetables"], "1");
  EXPECT_EQ(f["pool"], "0");
  // Children: 6 boundaries, the preset manager (6), the program count (7), per parameter the
  // parameter, its name and unit (8 to 16), the delay compensation (17); the effect the parameters
  // steer comes last (18).
  EXPECT_EQ(f["tail"], "1,6,1,17");

  const auto items = CPluginPayloadReader::ReadDirectory(plugin);
  // An assertion, because the next line reads items[0].
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, CString("mod.twq"));
  // The template library comes first, unchanged.
  const auto library = twtest::ReadFileBytes(TW_VST2_LIBRARY);
  const auto exported = twtest::ReadFileBytes(plugin);
  // This has to hold before the comparison: std::equal with three iterators reads as many bytes
  // from the export as the library has, and would run past the end of a shorter file.
  ASSERT_GT(exported.size(), library.size());
  EXPECT_TRUE(std::equal(library.begin(), library.end(), exported.begin()));
}

// Exports without a name or id take both from their file names, so that plug-ins exported to
// different files never share an id in a host; a given name or id wins.
TEST(ExportTest, NameAndIdComeFromTheFileName) {
  const std::string dir = twtest::MakeTempSubdir("default-ids");
  // Gamma shows that choosing another demo leaves the default name alone; Named gives both values,
  // which must win over the file name.
  const struct {
    const char* file;
    std::vector<std::string> options;
    const char* name;
  } rows[] = {
      {"Alpha.so", {}, "Alpha"},
      {"Beta.so", {}, "Beta"},
      {"Gamma.so", {"--demo", "panel"}, "Gamma"},
      {"Named.so", {"--name", "Given Name", "--id", "Gvn1"}, "Given Name"},
  };
  std::vector<std::string> ids;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::vector<std::string> argv = {TW_TWMKPLUGIN, dir + "/" + row.file};
    argv.insert(argv.end(), row.options.begin(), row.options.end());
    ASSERT_EQ(twtest::RunCommand(argv), 0);
    auto f = ReadHeaderWithOracle(dir + "/" + row.file);
    EXPECT_EQ(f["name"], row.name);
    ASSERT_EQ(f["id"].size(), 4u);
    // The cast is needed because isalnum is undefined for negative char values.
    for (char c : f["id"]) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << f["id"];
    // The id is added after this check, so each row is compared with all rows before it.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), f["id"]), 0) << f["id"];
    ids.push_back(f["id"]);
  }
  EXPECT_EQ(ids.back(), "Gvn1");
  // The same file name gives the same id again.
  const std::string again = twtest::MakeTempSubdir("again") + "/Alpha.so";
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, again}), 0);
  // The directory differs from the first export, so an equal id shows that the folder plays no
  // part in it.
  EXPECT_EQ(ReadHeaderWithOracle(again)["id"], ids[0]);
  EXPECT_EQ(DefaultPluginId("/elsewhere/Alpha.so"), CString(ids[0].c_str()));
  // The name ends at the first dot of the file name, not the last, and the dot in the folder "b.c"
  // does not count.
  EXPECT_EQ(DefaultPluginName("/a/b.c/Beta.v2.so"), CString("Beta"));
}

// Stands for a user who cancels: WriteModule returns false without writing anything, and the
// export must report that as Cancelled.
class CancellingModule : public CModuleExportSource {
 public:
  explicit CancellingModule(DemoModule& demo) : CModuleExportSource(&demo.synth, demo.module) {}
  bool WriteModule(CArchive&, int) override { return false; }
};

// Records the architecture the exporter asks for and then passes the call on, so the stream is
// written as usual. The initial 0 differs from the expected value, so a call that never came would
// show.
class ArchitectureProbe : public CModuleExportSource {
 public:
  explicit ArchitectureProbe(DemoModule& demo) : CModuleExportSource(&demo.synth, demo.module) {}
  bool WriteModule(CArchive& ar, int codeArchitecture) override {
    lastCodeArchitecture = codeArchitecture;
    return CModuleExportSource::WriteModule(ar, codeArchitecture);
  }
  int lastCodeArchitecture = 0;
};

TEST(ExportTest, CancelledExportWritesNothing) {
  const std::string target = twtest::MakeTempSubdir("cancel") + "/Cancelled.so";
  DemoModule demo;
  CancellingModule module(demo);
  const ExportResult result =
      WriteVst2Plugin(CString(target), module, MakeExportSettings(DemoOptions{}, CString(target.substr(0, target.rfind('/')))),
                      CString(TW_VST2_LIBRARY));
  EXPECT_EQ(result, ExportResult::Cancelled);
  struct stat st {};
  // A stat that fails means there is no file at the target, not even an empty one.
  EXPECT_NE(stat(target.c_str(), &st), 0);
}

TEST(ExportTest, CodeOfTheExportedModuleIsWrittenForX86_64) {
  DemoModule demo;
  ArchitectureProbe module(demo);
  CMemFile stream;
  // Writing to memory is enough here, as the test looks at the argument passed to WriteModule and
  // not at the bytes.
  ASSERT_TRUE(WriteVst2Stream(stream, module, MakeExportSettings(DemoOptions{}, ""), false));
  EXPECT_EQ(module.lastCodeArchitecture, 2);
}

TEST(ExportTest, UserLibrariesAreCheckedByTheirHeader) {
  const std::string dir = twtest::MakeTempSubdir("libs");
  const std::string text = dir + "/notes.so";
  std::ofstream(text) << "not a library";
  // A block of zeros with just the "MZ" signature that Windows executables start with. Together
  // with the text file named .so it shows that the content decides and not the extension.
  std::vector<uint8_t> pe(512, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  const std::string windows = dir + "/old.dll";
  twtest::WriteFileBytes(windows, pe);
  CPluginPayload payload(CString(TW_VST2_LIBRARY), CString(dir));
  const std::vector<CString> refused = AddUserLibrariesToPayload(
      payload, {CString(TW_TEST_USERLIB), CString(text), CString(windows), CString(dir + "/missing.so")});
  // Refused libraries come back as bare file names in the order given; the accepted one is not
  // among them.
  EXPECT_EQ(refused, (std::vector<CString>{"notes.so", "old.dll", "missing.so"}));
  ASSERT_EQ(payload.Items().size(), 1u);
  // The accepted library keeps the name exactly as it was passed in, without being cut to its file
  // name.
  EXPECT_EQ(payload.Items()[0].name, CString(TW_TEST_USERLIB));
}

}  // namespace
