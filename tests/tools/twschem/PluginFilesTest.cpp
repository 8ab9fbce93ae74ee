// twschem on what an exported plug-in stores: the demo plug-in of twmkplugin, its payload and its
// schematic stream (taken out by an independent python reader), and damaged versions of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

class PluginFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--id", "Abcd", "--version", "77", "--instrument"}), 0);
  }
  static int Twschem(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), TW_TWSCHEM);
    return twtest::RunCommand(args, out);
  }
  // Runs python3 plugin_files.py with the arguments.
  static void Python(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", twtest::SourceDir() + "/tests/tools/twschem/plugin_files.py"});
    ASSERT_EQ(twtest::RunCommand(args), 0) << args[2];
  }
  // The demo's pieces: its zip stream, plain stream and payload (with one more item stored plain).
  void ExtractPieces() {
    Python({"stream", plugin, dir + "/zip.twq"});
    Python({"unzip", dir + "/zip.twq", dir + "/plain.twq"});
    twtest::WriteFileBytes(dir + "/extra.bin", {0x00, 0x01, 0xFE, 0xFF, 'x'});
    Python({"payload", plugin, dir + "/payload.bin", "extra.so", dir + "/extra.bin"});
  }
  std::string dir;
  std::string plugin;
};

// The position of the first byte in which the files differ ("none" when equal).
std::string FirstDifference(const std::string& a, const std::string& b) {
  const std::vector<uint8_t> x = twtest::ReadFileBytes(a);
  const std::vector<uint8_t> y = twtest::ReadFileBytes(b);
  const auto d = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
  if (d.first == x.end() && d.second == y.end()) return "none";
  return "byte " + std::to_string(d.first - x.begin()) + " of " + std::to_string(x.size()) + " and " +
         std::to_string(y.size());
}

// Everything from the plug-in header on: the same for every kind of file holding the demo.
std::string AfterFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

std::map<std::string, std::string> OracleHeader(const std::string& stream) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/tools/twmkplugin/header_oracle.py", stream},
                               &out),
            0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.find('=') != std::string::npos) fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return fields;
}

TEST_F(PluginFiles, DemoPluginDumpsItsHeaderThenEveryComponentByName) {
  ExtractPieces();
  std::string out;
  ASSERT_EQ(Twschem({"dump", plugin}, &out), 0);
  const size_t templateSize = twtest::ReadFileBytes(TW_VST2_LIBRARY).size();
  EXPECT_EQ(out.rfind("exported plug-in: template of " + std::to_string(templateSize) + " bytes", 0), 0u) << out;

  // The header fields as the independent reader of the twmkplugin tests sees them.
  auto f = OracleHeader(dir + "/plain.twq");
  const std::vector<std::string> headerLines = {
      "  name: \"" + f["name"] + "\"",
      "  vendor: \"" + f["vendor"] + "\"",
      "  id: \"Abcd\" (unique id 0x41626364)",
      "  version: " + f["version"],
      "  programs: " + f["programs"],
      "  parameters: " + f["params"],
      "  instrument: yes",
      "  export date: " + f["date"],
      "  file version: " + f["fileversion"],
      "  maximum code size: " + f["maxcode"],
      "  Ruby timeout: " + f["ruby"] + " ms",
      "  trigger-limit mode: " + f["trigger"],
      "bitmap pool: 0 bitmap(s)",
  };
  for (const std::string& line : headerLines) EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << line << out;
  EXPECT_NE(out.find("preset manager: path 6 -> 190 CInstPresetManager \"Presets\""), std::string::npos) << out;
  EXPECT_NE(out.find("delay compensation: path 17 -> 453 CInstVSTDelayCompensation \"Latency\""), std::string::npos);

  // The root module, then its 19 children, each with a class name and the title its symbol shows,
  // then its links.
  EXPECT_NE(out.find("schematic:\n1 CInstCustom \"Tarnwick Demo\" at 10,10 in[Mono,Mono,Midi] out[Mono,Mono,Midi]\n"),
            std::string::npos)
      << out;
  const std::regex child(R"re(^    \[(\d+)\] (\d+) (\S+) "([^"]*)")re");
  int children = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, child)) continue;
    EXPECT_EQ(m[1].str(), std::to_string(children)) << line;
    EXPECT_EQ(m[3].str().rfind("CInst", 0), 0u) << line;
    EXPECT_FALSE(m[4].str().empty()) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(R"re( title "[^"]+"$)re"))) << line;
    ++children;
  }
  EXPECT_EQ(children, 19);
  EXPECT_NE(out.find("    [2] 138 CInstAllIn \"MIDI In\" at 1,10 out[Midi] title \"In\"\n"), std::string::npos);
  EXPECT_NE(out.find("    [16] 536 CInstPresetString \"Mix unit\""), std::string::npos);
  EXPECT_NE(out.find("    link 2.0 -> 5.0\n"), std::string::npos);

  // The payload and both stream forms hold the same header and schematic.
  for (const std::string& piece : {dir + "/payload.bin", dir + "/zip.twq", dir + "/plain.twq"}) {
    std::string again;
    ASSERT_EQ(Twschem({"dump", piece}, &again), 0) << piece;
    EXPECT_EQ(AfterFirstLine(again), AfterFirstLine(out)) << piece;
  }
}

TEST_F(PluginFiles, ResaveWritesEachKindBackByteForByte) {
  ExtractPieces();
  const struct {
    std::string file;
    const char* kind;  // first words of the dump
  } cases[] = {
      {plugin, "exported plug-in: "},
      {dir + "/payload.bin", "payload: template of 0 bytes, 2 payload item(s), schematic item \"mod.twq\""},
      {dir + "/zip.twq", "plug-in schematic stream, in its container\n"},
      {dir + "/plain.twq", "plug-in schematic stream, plain\n"},
  };
  for (const auto& c : cases) {
    const std::string again = c.file + ".again";
    ASSERT_EQ(Twschem({"resave", c.file, again}), 0) << c.file;
    EXPECT_EQ(FirstDifference(again, c.file), "none") << c.file;
    std::string out;
    ASSERT_EQ(Twschem({"dump", again}, &out), 0) << again;
    EXPECT_EQ(out.rfind(c.kind, 0), 0u) << out;
  }
}

// Bytes behind the schematic in the schematic item are left unread by the plug-in, which a host
// opens, and by twschem, whose dump counts them.
TEST_F(PluginFiles, DataAfterTheSchematicIsLeftUnreadByThePluginAndTwschemAlike) {
  ExtractPieces();
  std::vector<uint8_t> padded = twtest::ReadFileBytes(dir + "/plain.twq");
  padded.resize(padded.size() + 65536, 0);
  twtest::WriteFileBytes(dir + "/padded.twq", padded);
  Python({"put-stream", plugin, dir + "/padded.so", dir + "/padded.twq"});
  std::string dump, original;
  ASSERT_EQ(Twschem({"dump", dir + "/padded.so"}, &dump), 0) << dump;
  ASSERT_EQ(Twschem({"dump", plugin}, &original), 0) << original;
  const std::string line = "data after the schematic: 65536 bytes, unread\n";
  const size_t at = dump.find(line);
  ASSERT_NE(at, std::string::npos) << dump;
  EXPECT_EQ(AfterFirstLine(dump.erase(at, line.size())), AfterFirstLine(original));

  const std::string script = dir + "/info.twh";
  const std::string text = "open ${P}\neffectname\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
  std::string hosted;
  EXPECT_EQ(twtest::RunCommand({TW_TWHOST, script, "--var", "P=" + dir + "/padded.so"}, &hosted, true), 0) << hosted;
  EXPECT_NE(hosted.find("effectname: "), std::string::npos) << hosted;
}

TEST_F(PluginFiles, FilesThatDoNotLoadFailWithOneLineNamingWhy) {
  ExtractPieces();
  std::vector<uint8_t> plain = twtest::ReadFileBytes(dir + "/plain.twq");
  twtest::WriteFileBytes(dir + "/cut.twq", std::vector<uint8_t>(plain.begin(), plain.begin() + plain.size() * 2 / 3));
  std::vector<uint8_t> zip = twtest::ReadFileBytes(dir + "/zip.twq");
  twtest::WriteFileBytes(dir + "/cut-zip.twq", std::vector<uint8_t>(zip.begin(), zip.end() - 10));
  Python({"bad-crc", dir + "/zip.twq", dir + "/bad-crc.twq"});
  Python({"file-version", dir + "/plain.twq", dir + "/v160-plain.twq", "160"});
  Python({"zip", dir + "/v160-plain.twq", dir + "/v160.twq"});
  // A payload whose only item is a description: "abc" named "notes.inf".
  std::vector<uint8_t> notes = {'a', 'b', 'c', 0, 0, 0, 0, 3, 0, 0, 0};
  for (char c : std::string("notes.inf")) notes.push_back(static_cast<uint8_t>(c));
  for (uint8_t b : std::vector<uint8_t>{9, 0, 0, 0, 1, 0, 0, 0, 'T', 'W', 'V', 'K'}) notes.push_back(b);
  twtest::WriteFileBytes(dir + "/notes.bin", notes);
  // A plug-in whose one item, "mod.twq", claims 16 MB behind the template: more than the file holds.
  std::vector<uint8_t> far = twtest::ReadFileBytes(TW_VST2_LIBRARY);
  const uint32_t offset = static_cast<uint32_t>(far.size());
  far.push_back('x');
  for (uint32_t v : {offset, uint32_t{1} << 24})
    for (int k = 0; k < 4; ++k) far.push_back(static_cast<uint8_t>(v >> (8 * k)));
  for (char c : std::string("mod.twq")) far.push_back(static_cast<uint8_t>(c));
  for (uint8_t b : std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0, 'T', 'W', 'V', 'K'}) far.push_back(b);
  twtest::WriteFileBytes(dir + "/far.so", far);

  const struct {
    std::string file;
    const char* why;
  } cases[] = {
      {dir + "/cut.twq", "truncated stream: it ends in its root module"},
      {dir + "/cut-zip.twq", "damaged container: not a zip archive"},
      {dir + "/bad-crc.twq", "damaged container: entry CRC-32 mismatch"},
      {dir + "/v160.twq", "wrong file version 160 (this build reads 161)"},
      {TW_VST2_LIBRARY, "no payload"},
      {dir + "/notes.bin", "no schematic in the payload"},
      {dir + "/far.so", "damaged payload directory"},
  };
  for (const auto& c : cases) {
    for (const std::string command : {"dump", "resave"}) {
      // Standard error alone, with the exit status of twschem.
      std::string err;
      const std::string line = std::string(TW_TWSCHEM) + " " + command + " '" + c.file + "' " +
                               (command == "resave" ? "'" + dir + "/out'" : "") + " 2>&1 >/dev/null";
      EXPECT_EQ(twtest::RunCommand({"sh", "-c", line}, &err), 1) << c.file;
      EXPECT_EQ(err, "twschem: " + c.file + " does not load: " + c.why + "\n") << c.file;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/out")) << "written for " << c.file;
  }
}

}  // namespace
