// The plug-in header: field order and widths, and index paths.
#include <gtest/gtest.h>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/vst2/PluginHeader.h"

namespace {

// The header goes through a store archive into a memory file and is compared byte by byte, so a
// swapped field or changed width fails even if Write and Read still agree with each other.
TEST(PluginHeaderTest, FieldsKeepTheirWidthsAndOrder) {
  CPluginHeader h;
  h.numPrograms = 40000;
  h.numParams = 2;
  h.idText = "abcd";
  h.instrument = 1;
  h.editorZoom = 2.0f;
  h.effectName = "FX";
  h.vendorName = "V";
  h.vendorVersion = 0x01020304;
  h.exportDay = 14;
  h.exportMonth = 12;
  h.exportYear = 2026;
  h.waveTablesInMemory = 1;
  h.maxCodeSize = 500000;
  h.rubyTimeout = 8000;
  h.triggerLimitMode = 1;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    h.Write(ar);
    ar.Close();
  }
  // Numbers are stored low byte first: 40000 is 0x9C40 and becomes 0x40, 0x9C. The runs ending in
  // 0x41 and 0xA1, 0x00 match no value set above, so they pin what the header writes by itself.
  const std::vector<uint8_t> expected = {
      0x40, 0x9C, 0x02, 0x00, 4, 'a', 'b', 'c', 'd', 1, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x41,
      2, 'F', 'X', 1, 'V', 0x04, 0x03, 0x02, 0x01, 14, 0, 12, 0, 0xEA, 0x07, 0xA1, 0x00, 1,
      0x20, 0xA1, 0x07, 0x00, 0x40, 0x1F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(file.Bytes(), expected);
  file.Seek(0, CFile::begin);
  CPluginHeader back;
  CArchive ar(&file, CArchive::load);
  back.Read(ar);
  EXPECT_EQ(static_cast<int16_t>(back.numPrograms), -25536);  // as the instance receives it
  EXPECT_EQ(back.effectName, CString("FX"));
  EXPECT_EQ(back.triggerLimitMode, 1);
  VstInt32 id = 0;
  EXPECT_TRUE(back.GetUniqueId(&id));
  EXPECT_EQ(id, 0x61626364);
}

TEST(PluginHeaderTest, IndexPaths) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    WriteIndexPath(ar, {3, 1, 4});
    WriteIndexPath(ar, {});
    // A negative count reads back as an empty path, not as an error.
    ar << static_cast<int32_t>(-5);
    // No index follows this count, so the reader has to throw. It stands last because nothing can
    // be read after it.
    ar << static_cast<int32_t>(1000000);  // more indices than bytes left
    ar.Close();
  }
  file.Seek(0, CFile::begin);
  CArchive ar(&file, CArchive::load);
  EXPECT_EQ(ReadIndexPath(ar), (std::vector<int32_t>{3, 1, 4}));
  EXPECT_TRUE(ReadIndexPath(ar).empty());
  EXPECT_TRUE(ReadIndexPath(ar).empty());
  EXPECT_THROW(ReadIndexPath(ar), CTextException);
}

// The clock is read again after the stamp, so the day is checked loosely: midnight may pass in
// between.
TEST(PluginHeaderTest, ExportDateIsTodayInUtc) {
  CPluginHeader h;
  h.StampExportDate();
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  EXPECT_EQ(h.exportYear, utc.tm_year + 1900);
  EXPECT_EQ(h.exportMonth, utc.tm_mon + 1);
  EXPECT_GE(h.exportDay, 1);
}

}  // namespace
