// The file copy of the payload writer: its zero-separated path lists, copies that keep bytes and
// permissions, and the failures that leave nothing half done behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "plugin/payload/FileCopyOperation.h"
#include "tests/plugin/payload/PayloadTestHelpers.h"

namespace {

TEST(FileCopyOperation, PathsAreSeparatedByOneZeroAndTheListEndsWithTwo) {
  CFileCopyOperation copy;
  EXPECT_TRUE(copy.GetList(CFileCopyOperation::kSources).empty());
  copy.AddPath(CFileCopyOperation::kSources, "/a/b");
  copy.AddPath(CFileCopyOperation::kSources, "cd");
  const std::vector<char>& list = copy.GetList(CFileCopyOperation::kSources);
  // The explicit length is needed because a plain literal would stop at its first zero: 4 + 1 + 2
  // characters and two closing zeros make 9. An empty list has no zeros at all.
  EXPECT_EQ(std::string(list.begin(), list.end()), std::string("/a/b\0cd\0\0", 9));
  // Sources and targets are kept apart, so adding to one leaves the other empty.
  EXPECT_TRUE(copy.GetList(CFileCopyOperation::kTargets).empty());
}

TEST(FileCopyOperation, CopiesBytesAndPermissionsOverAnExistingTarget) {
  const std::string dir = twtest::MakeTempSubdir("filecopy");
  const std::vector<uint8_t> bytes = payloadtest::Pattern(200000, 7);
  twtest::WriteFileBytes(dir + "/source", bytes);
  // Mode 0751 has execute bits that an ordinarily created file would lack, so a match at the end
  // shows the mode was copied.
  chmod((dir + "/source").c_str(), 0751);
  twtest::WriteFileBytes(dir + "/target", payloadtest::Text("older and longer than nothing"));
  CFileCopyOperation copy;
  copy.m_flags = CFileCopyOperation::FOF_FILESONLY | CFileCopyOperation::FOF_NOCONFIRMATION;
  // Set beforehand to show that a successful Run clears the flag.
  copy.m_aborted = true;
  copy.AddPath(CFileCopyOperation::kSources, CString((dir + "/source").c_str()));
  copy.AddPath(CFileCopyOperation::kTargets, CString((dir + "/target").c_str()));
  EXPECT_EQ(copy.Run(), 0);
  EXPECT_FALSE(copy.m_aborted);
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/target"), bytes);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/target").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permission bits to compare.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

TEST(FileCopyOperation, RefusesWhatItCannotCopy) {
  const std::string dir = twtest::MakeTempSubdir("filecopy-bad");
  std::filesystem::create_directory(dir + "/folder");
  twtest::WriteFileBytes(dir + "/file", payloadtest::Text("x"));
  // The link dangles, since "elsewhere" is never created; a copy that followed it would make that
  // file appear.
  std::filesystem::create_symlink(dir + "/elsewhere", dir + "/link");
  struct Row {
    std::string source, target;
  };
  const std::vector<Row> rows = {
      {dir + "/missing", dir + "/t1"},     // no source
      {dir + "/folder", dir + "/t2"},      // files only
      {dir + "/file", dir + "/link"},      // a link where the target goes is not followed
      {dir + "/file", dir + "/no/such/t"}, // no target folder
  };
  for (const Row& row : rows) {
    // Each row gets a fresh operation, because added paths accumulate in the lists and earlier
    // rows would otherwise be copied again.
    CFileCopyOperation copy;
    copy.m_flags = CFileCopyOperation::FOF_FILESONLY | CFileCopyOperation::FOF_NOCONFIRMATION;
    copy.AddPath(CFileCopyOperation::kSources, CString(row.source.c_str()));
    copy.AddPath(CFileCopyOperation::kTargets, CString(row.target.c_str()));
    // Run returns 0 only for success, so a refusal is any other value; the exact code is not fixed
    // here.
    EXPECT_NE(copy.Run(), 0) << row.source << " -> " << row.target;
  }
  // A refused copy must leave no trace, neither behind the link nor at the target meant for the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/t2"));
  // Unmatched lists copy nothing.
  CFileCopyOperation unmatched;
  // One source with no target: sources and targets are matched in pairs, so the counts must agree.
  unmatched.AddPath(CFileCopyOperation::kSources, CString((dir + "/file").c_str()));
  EXPECT_NE(unmatched.Run(), 0);
}

}  // namespace
