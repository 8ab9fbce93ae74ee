/*
 * Runs the payload tool as a separate process and judges it by exit status, printed listing and
 * the files it leaves. Each test gets its own folder holding a dummy template, onto which payloads
 * are packed or beside which a payload file is made by hand. Python scripts build inputs and check
 * results, so the tool is not measured only against itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

std::string Oracle(const char* name) { return twtest::SourceDir() + "/tests/plugin/payload/" + name; }

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class Twpayload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The template's odd size shows up as the first payload's offset in the listing.
    twtest::WriteFileBytes(dir + "/template.so", std::vector<uint8_t>(777, 0x42));
  }
  int Run(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), TW_TWPAYLOAD);
    return twtest::RunCommand(args, out);
  }
  std::string dir;
};

}  // namespace

TEST_F(Twpayload, PacksListsAndUnpacks) {
  // The schematic travels as a zipped container, as exports write it.
  std::string schematic(50000, 'S');
  twtest::WriteFileBytes(dir + "/plain.bin", Bytes(schematic));
  ASSERT_EQ(twtest::RunCommand({"python3", Oracle("zip_oracle.py"), "write", dir + "/mod.twq", dir + "/plain.bin",
                                "schematic.clv", "deflated"}),
            0);
  std::string lib = dir + "/user.so";
  // The copy fixes the base name, user.so, that unpack must give the file later.
  std::filesystem::copy_file(TW_TEST_MEMORY_LIB, lib);
  std::string out;
  ASSERT_EQ(Run({"pack", dir + "/template.so", dir + "/export.so", dir + "/mod.twq", lib}, &out), 0);
  std::string zipSize = std::to_string(std::filesystem::file_size(dir + "/mod.twq"));
  std::string libSize = std::to_string(std::filesystem::file_size(lib));
  // Each line is name, offset and size. Payloads lie back to back from the template's end: with a
  // 300-byte zip the library would start at 777 + 300 = 1077. The zip is listed by base name, the
  // library by its full path.
  std::string expected = "mod.twq\t777\t" + zipSize + "\n" + lib + "\t" + std::to_string(777 + std::stoi(zipSize)) +
                         "\t" + libSize + "\n";
  EXPECT_EQ(out, expected);

  std::string report;
  EXPECT_EQ(twtest::RunCommand({"python3", Oracle("payload_oracle.py"), "check", dir + "/export.so", dir + "/template.so",
                                "stream:mod.twq=" + dir + "/mod.twq", "file:" + lib + "=" + lib},
                               &report),
            0)
      << report;

  ASSERT_EQ(Run({"list", dir + "/export.so"}, &out), 0);
  EXPECT_EQ(out, expected);

  ASSERT_EQ(Run({"unpack", dir + "/export.so", dir + "/out"}, &out), 0) << out;
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/out/mod.twq"), Bytes(schematic));  // unscrambled and unzipped
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/out/user.so"), twtest::ReadFileBytes(lib));
}

TEST_F(Twpayload, UnpackKeepsEveryFileInsideTheFolder) {
  twtest::WriteFileBytes(dir + "/x.bin", Bytes("library bytes"));
  // In entry order the names become evil.dll, win.dll, item2 (nothing usable in "..", so its index
  // counted from 0) and evil.dll.2, as evil.dll is already taken.
  ASSERT_EQ(twtest::RunCommand({"python3", Oracle("payload_oracle.py"), "build", dir + "/p.so", dir + "/template.so",
                                "file:../../evil.dll=" + dir + "/x.bin", "file:C:\\Users\\me\\win.dll=" + dir + "/x.bin",
                                "file:..=" + dir + "/x.bin", "file:evil.dll=" + dir + "/x.bin"}),
            0);
  std::string out;
  ASSERT_EQ(Run({"unpack", dir + "/p.so", dir + "/out"}, &out), 0) << out;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/out")) names.push_back(e.path().filename().string());
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"evil.dll", "evil.dll.2", "item2", "win.dll"}));
  // Where ../../evil.dll would land if followed from out.
  EXPECT_FALSE(std::filesystem::exists(dir + "/../evil.dll"));
}

TEST_F(Twpayload, BadFilesAreReported) {
  std::string out;
  EXPECT_EQ(Run({"list", dir + "/template.so"}), 1);
  EXPECT_EQ(Run({"list", dir + "/missing.so"}), 1);
  std::vector<uint8_t> bytes(100, 0);
  // The last hex escape ends at T, which is no hex digit, so eight bytes follow the 100 zeros.
  for (char c : std::string("\xff\xff\xff\x0fTWVK")) bytes.push_back(static_cast<uint8_t>(c));
  twtest::WriteFileBytes(dir + "/bad.so", bytes);
  EXPECT_EQ(Run({"list", dir + "/bad.so"}), 1);
  EXPECT_EQ(Run({"unpack", dir + "/bad.so", dir + "/out"}), 1);
  EXPECT_EQ(Run({"pack", dir + "/template.so", dir + "/o.so", dir + "/missing.dll"}), 1);
  // A failed pack must leave no output behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/o.so"));
  // An unknown command gives 2, apart from the 1 for files that fail.
  EXPECT_EQ(Run({"frobnicate"}), 2);
}
