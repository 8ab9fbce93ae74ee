/*
 * Checks the bytes CArchive reads and writes against a file made by a separate python script, then
 * the input it must refuse, and finally CMemFile seeking and ReadWholeFile. The reads in the first
 * test, WriteAll and the script have to list the same values in the same order, because the stored
 * result is compared byte for byte. Pattern supplies the text for both the archive strings and the
 * whole-file test, so a change to it must be made in the script too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <thread>

#include "platform/mfc/CArchive.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives n repeatable bytes from 1 to 251, never zero: index 0 gives 4, index 1 gives 11, and index
// 36 wraps to 5. The sequence repeats after 251 bytes, which divides no power of two, so a block
// lost or read twice at a buffer edge shows up.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) % 251 + 1);
  return s;
}

// Lengths on both sides of the points where the length prefix grows. 255 is 0xFF, the byte that
// announces a longer prefix, and 65534 is 0xFFFE, the mark of a wide string, so neither can stand
// for itself at that width.
const size_t kLengths[] = {0, 254, 255, 65534, 65535, 70000};

// Several values fit only their own type: 4000000000 is beyond int32_t and 18000000000000000000
// beyond int64_t, so a mix-up of signs or widths changes the result. The counts 12 and 70000 lie
// on either side of 16 bits.
void WriteAll(CArchive& ar) {
  ar << true << int8_t(-5) << uint8_t(250) << int16_t(-12345) << uint16_t(54321) << int32_t(-123456789)
     << uint32_t(4000000000u) << int64_t(-1234567890123456789LL) << uint64_t(18000000000000000000ULL) << 0.1f
     << -2.5e-300;
  for (size_t n : kLengths) ar << CString(Pattern(n));
  ar.WriteCount(12);
  ar.WriteCount(70000);
}

}  // namespace

TEST(CArchive, ReadsAndWritesTheBytesAnIndependentWriterMakes) {
  std::string path = twtest::TempDir() + "/python.bin";
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::FixturePath("archive/make_archive.py"), path}), 0);
  std::vector<uint8_t> expected = twtest::ReadFileBytes(path);

  CFile file(path, CFile::modeRead);
  CArchive in(&file, CArchive::load);
  bool b; int8_t i8; uint8_t u8; int16_t i16; uint16_t u16; int32_t i32; uint32_t u32; int64_t i64; uint64_t u64;
  float f; double d;
  in >> b >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> d;
  EXPECT_TRUE(b);
  EXPECT_EQ(i8, -5);
  EXPECT_EQ(u8, 250);
  EXPECT_EQ(i16, -12345);
  EXPECT_EQ(u16, 54321);
  EXPECT_EQ(i32, -123456789);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(i64, -1234567890123456789LL);
  EXPECT_EQ(u64, 18000000000000000000ULL);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(d, -2.5e-300);
  for (size_t n : kLengths) {
    CString s;
    in >> s;
    EXPECT_EQ(s.str(), Pattern(n)) << "length " << n;
  }
  EXPECT_EQ(in.ReadCount(), 12u);
  EXPECT_EQ(in.ReadCount(), 70000u);
  // Nothing may be left over, or the script wrote something that the reads above missed.
  EXPECT_EQ(in.GetBytesLeft(), 0u);

  CMemFile mem;
  {
    CArchive out(&mem, CArchive::store);
    WriteAll(out);
  }
  EXPECT_EQ(mem.Bytes(), expected);
}

TEST(CArchive, ShortReadsAndWrongDirectionsThrow) {
  CMemFile mem;
  CArchive out(&mem, CArchive::store);
  out << uint16_t(7);
  int32_t v = 0;
  try {
    out >> v;
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }

  // Writing left the position at 2, so the file is rewound for the loading archive. An int32_t
  // then finds two of its four bytes.
  mem.SeekToBegin();
  CArchive in(&mem, CArchive::load);
  try {
    in >> v;  // only two bytes there
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
  EXPECT_THROW(in << uint8_t(1), CArchiveException);
}

TEST(CArchive, AStringLongerThanTheDataLeftIsRefusedBeforeAllocating) {
  // The prefix 0xFF, 0xFFFF announces a 32-bit length, here 0x7FFFFFF0 in little-endian order,
  // while just two bytes of text follow.
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  CMemFile mem(bytes, sizeof bytes);
  CArchive in(&mem, CArchive::load);
  CString s;
  EXPECT_THROW(in >> s, CArchiveException);
}

TEST(CArchive, CheckAvailableGuardsCountsReadFromTheFile) {
  std::vector<uint8_t> bytes(16, 0);
  CMemFile mem(bytes.data(), bytes.size());
  CArchive in(&mem, CArchive::load);
  // With 16 bytes left, 4 items of 4 bytes just fit and 5 need 20. The last count times 8 does not
  // fit in 64 bits and must be refused as well.
  EXPECT_NO_THROW(in.CheckAvailable(4, 4));
  EXPECT_THROW(in.CheckAvailable(5, 4), CTextException);
  EXPECT_THROW(in.CheckAvailable(0xFFFFFFFFFFFFFFFFull, 8), CTextException);
  try {
    in.CheckAvailable(17);
  } catch (const CTextException& e) {
    EXPECT_STREQ(e.what(), "File corrupted!");
  }
}

TEST(CArchive, WideStringsAreReadAsAnsi) {
  // 0xFF 0xFFFE marks a wide string; "Aé€" in UTF-16.
  const uint8_t bytes[] = {0xFF, 0xFE, 0xFF, 3, 'A', 0, 0xE9, 0, 0xAC, 0x20};
  CMemFile mem(bytes, sizeof bytes);
  CArchive in(&mem, CArchive::load);
  CString s;
  in >> s;
  EXPECT_EQ(s.str(), std::string("A\xE9\x80"));
}

TEST(CMemFile, SeekAndPositionWork) {
  CMemFile mem;
  CArchive out(&mem, CArchive::store);
  out << uint32_t(0x11223344) << uint32_t(0x55667788);
  EXPECT_EQ(out.GetPosition(), 8u);
  // The first value is stored as 44 33 22 11, so offset 2 holds 0x22. Writing there replaces that
  // byte and leaves the length at 8.
  out.Seek(2, CFile::begin);
  out << uint8_t(0xAA);
  EXPECT_EQ(mem.GetLength(), 8u);
  EXPECT_EQ(mem.GetData()[2], 0xAA);
  EXPECT_EQ(mem.GetData()[0], 0x44);
  EXPECT_THROW(mem.Seek(-1, CFile::begin), CFileException);
}

// Whole files of sizes around the reader's buffer, a stream whose size is unknown (a pipe fed by
// python3) and a missing file.
TEST(ReadWholeFile, ReadsEveryByteOfFilesAndStreamsAndRefusesAMissingFile) {
  const std::string dir = twtest::MakeTempSubdir("ReadWholeFile");
  for (size_t n : {size_t{0}, size_t{1}, size_t{262143}, size_t{262144}, size_t{262145}, size_t{3000001}}) {
    const std::string path = dir + "/file.bin";
    const std::string text = Pattern(n);
    twtest::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    std::vector<uint8_t> bytes{1, 2, 3};  // replaced, not appended to
    ASSERT_TRUE(ReadWholeFile(path, bytes)) << n;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << n;
  }
  const std::string fifo = dir + "/stream";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe blocks until its other end is open too, so the writer needs a thread of its
  // own.
  std::thread writer([&] {
    twtest::RunCommand({"python3", "-c",
                        "import sys\nwith open(sys.argv[1], 'wb') as f:\n"
                        "    for k in range(40): f.write(bytes([k]) * 9973); f.flush()\n",
                        fifo});
  });
  std::vector<uint8_t> streamed;
  const bool read = ReadWholeFile(fifo, streamed);
  // Join before any ASSERT: a failed one returns from the test, and destroying a thread that was
  // not joined ends the whole program.
  writer.join();
  ASSERT_TRUE(read);
  ASSERT_EQ(streamed.size(), 40u * 9973u);
  // Looks at the last byte of each block of 9973, which holds the block's number, so lost or
  // reordered data is noticed.
  for (size_t k = 0; k < 40; ++k) EXPECT_EQ(streamed[k * 9973 + 9972], k) << k;
  std::vector<uint8_t> none;
  EXPECT_FALSE(ReadWholeFile(dir + "/missing.bin", none));
}
