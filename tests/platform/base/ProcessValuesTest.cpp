/*
 * Checks the process-wide product name, format versions and plugin path, and the test for zip
 * files by their first bytes.
 */
#include <gtest/gtest.h>

#include "platform/base/ProcessValues.h"
#include "platform/mfc/CFile.h"
#include "tests/support/TestSupport.h"

TEST(ProcessValues, DefaultsAndVersions) {
  EXPECT_STREQ(GetProductName(), "Tarnwick");
  EXPECT_EQ(GetMinFileFormatVersion(), 78);
  EXPECT_EQ(GetFileFormatVersion(), 161);
  SetPluginFilePath("/x/y.so");
  EXPECT_EQ(GetPluginFilePath(), "/x/y.so");
}

TEST(ProcessValues, ZipFileTest) {
  std::string dir = twtest::MakeTempSubdir("zip");
  twtest::WriteFileBytes(dir + "/p", {'P'});
  twtest::WriteFileBytes(dir + "/pk", {'P', 'K', 3, 4});
  EXPECT_FALSE(IsZipFilePath(dir + "/p"));
  EXPECT_TRUE(IsZipFilePath(dir + "/pk"));
  EXPECT_FALSE(IsZipFilePath(dir + "/missing"));
  EXPECT_FALSE(IsZipFile(nullptr));
  CFile f(dir + "/pk", CFile::modeRead);
  // Starting at offset 3 shows that IsZipFile looks at the start of the file wherever the position
  // was, and leaves the position at 0.
  f.Seek(3, CFile::begin);
  EXPECT_TRUE(IsZipFile(&f));
  EXPECT_EQ(f.GetPosition(), 0u);
}
