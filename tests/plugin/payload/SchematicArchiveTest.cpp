/*
 * Stores serialised data through CSchematicArchive and loads it back, over a memory stream or a
 * file path, and inspects the ZIP container in between. Storing is finished by the archive's
 * destructor, so the result may be looked at only after the archive has gone out of scope. Loading
 * happens in the constructor, which reports trouble through LoadFailed instead of throwing. Python
 * and unzip judge the written containers, and the lower-level ZIP functions are also tested
 * directly.
 */
#include <gtest/gtest.h>

#include "plugin/payload/SchematicArchive.h"
#include "plugin/payload/ZipContainer.h"
#include "tests/plugin/payload/PayloadTestHelpers.h"

using payloadtest::Pattern;

namespace {

// A compressible serialised archive of about the given size.
std::vector<uint8_t> CompressibleBytes(size_t size) {
  std::vector<uint8_t> bytes;
  // Whole lines are appended until the size is reached or passed, and the resize below cuts the
  // excess. The text repeats after 97 lines, which gives the compressor plenty to work with.
  for (size_t i = 0; bytes.size() < size; ++i) {
    std::string line = "component " + std::to_string(i % 97) + " at 120,340 label \"Knob\";";
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  bytes.resize(size);
  return bytes;
}

// Stores bytes through a storing container into a memory stream.
std::vector<uint8_t> Store(const std::vector<uint8_t>& bytes, bool scrambled = false) {
  CMemFile stream;
  {
    // The inner block ends the archive's life before the stream is examined, because its
    // destructor writes the container. The second argument is false for storing and true for
    // loading.
    CSchematicArchive container(&stream, false, scrambled);
    container.GetArchive().Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());  // left at its end
  return stream.Bytes();
}

// Reads back as many bytes as the archive says it loaded; a caller who expects trouble can pass a
// flag to receive the load state.
std::vector<uint8_t> Load(const std::vector<uint8_t>& container, bool scrambled = false, bool* failed = nullptr) {
  CMemFile stream(container.data(), container.size());
  CSchematicArchive archive(&stream, true, scrambled);
  if (failed) *failed = archive.LoadFailed();
  std::vector<uint8_t> out(static_cast<size_t>(archive.GetLoadedLength()));
  archive.GetArchive().ReadExact(out.data(), out.size());
  return out;
}

class Container : public ::testing::Test {
 protected:
  void SetUp() override { dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  std::string dir;
};

}  // namespace

TEST_F(Container, StoredContainerIsAStandardZipWithReproducibleBytes) {
  std::vector<uint8_t> schematic = CompressibleBytes(100000);
  std::vector<uint8_t> zip = Store(schematic);
  ASSERT_GE(zip.size(), 2u);
  EXPECT_EQ(zip[0], 'P');
  EXPECT_EQ(zip[1], 'K');
  EXPECT_LT(zip.size(), schematic.size());
  // Two separate stores are compared, so nothing that varies between runs may enter the container.
  EXPECT_EQ(Store(schematic), zip);  // fixed time stamp: same data, same bytes

  twtest::WriteFileBytes(dir + "/c.zip", zip);
  twtest::WriteFileBytes(dir + "/plain.bin", schematic);
  std::string report;
  EXPECT_EQ(twtest::RunCommand({"python3", payloadtest::Script("zip_oracle.py"), "check", dir + "/c.zip",
                                dir + "/plain.bin"},
                               &report),
            0)
      << report;
  // unzip -t unpacks the entry and verifies its CRC without writing a file.
  EXPECT_EQ(twtest::RunCommand({"unzip", "-tq", dir + "/c.zip"}, &report), 0) << report;
  EXPECT_EQ(Load(zip), schematic);
}

TEST_F(Container, DataThatDoesNotShrinkIsStoredPlain) {
  std::vector<uint8_t> noise = Pattern(1000, 11);
  // Noise doesn't compress and a container would add its headers, so the bytes are written as they
  // are. Equality proves that there is no wrapper.
  EXPECT_EQ(Store(noise), noise);
  EXPECT_TRUE(Store({}).empty());
  std::vector<uint8_t> scrambledPlain = Store(noise, true);
  EXPECT_EQ(scrambledPlain, noise);  // the plain form is never scrambled
}

TEST_F(Container, ScrambledContainerRoundTrip) {
  std::vector<uint8_t> schematic = CompressibleBytes(5000);
  std::vector<uint8_t> stored = Store(schematic, true);
  // The scrambling covers the signature too, so the stored form no longer starts with PK and must
  // be loaded with the same flag.
  ASSERT_FALSE(stored.size() >= 2 && stored[0] == 'P' && stored[1] == 'K');
  EXPECT_EQ(Load(stored, true), schematic);
}

TEST_F(Container, ContainersWrittenByPythonAreRead) {
  std::vector<uint8_t> schematic = CompressibleBytes(300000);
  twtest::WriteFileBytes(dir + "/data.bin", schematic);
  for (const char* method : {"deflated", "stored"}) {
    std::string zip = dir + "/" + method + ".zip";
    // The entry's name differs from the one written by this code, which shows that the reader
    // accepts the first entry whatever it is called.
    ASSERT_EQ(twtest::RunCommand({"python3", payloadtest::Script("zip_oracle.py"), "write", zip, dir + "/data.bin",
                                  "another/name.dat", method}),
              0);
    // Starts as true so that a false afterwards must have been set by Load.
    bool failed = true;
    EXPECT_EQ(Load(twtest::ReadFileBytes(zip), false, &failed), schematic) << method;
    EXPECT_FALSE(failed) << method;
    CSchematicArchive byPath(zip, true);
    EXPECT_FALSE(byPath.LoadFailed()) << method;
    EXPECT_EQ(byPath.GetLoadedLength(), schematic.size()) << method;
  }
}

TEST_F(Container, PathFormWritesAZipFile) {
  std::vector<uint8_t> schematic = CompressibleBytes(20000);
  std::string path = dir + "/schematic.zip";
  {
    // As with streams, the file is complete only when this block ends and the archive is
    // destroyed.
    CSchematicArchive container(path, false);
    container.GetArchive().Write(schematic.data(), static_cast<unsigned>(schematic.size()));
  }
  twtest::WriteFileBytes(dir + "/plain.bin", schematic);
  std::string report;
  EXPECT_EQ(twtest::RunCommand({"python3", payloadtest::Script("zip_oracle.py"), "check", path, dir + "/plain.bin"},
                               &report),
            0)
      << report;
}

TEST(ZipReader, InflatesInMillionBytePieces) {
  std::vector<uint8_t> data = CompressibleBytes(2500000);
  std::vector<uint8_t> zip;
  ASSERT_TRUE(payload::WriteSingleEntryZip("schematic.clv", data.data(), data.size(), SIZE_MAX, zip));
  std::vector<size_t> pieces;
  std::vector<uint8_t> joined;
  payload::ZipReadResult r = payload::ReadFirstZipEntry(zip.data(), zip.size(), [&](const uint8_t* p, size_t n) {
    pieces.push_back(n);
    joined.insert(joined.end(), p, p + n);
  });
  ASSERT_TRUE(r.ok) << r.error;
  // 2,500,000 bytes arrive as two full pieces of 1,000,000 and a rest of 500,000.
  EXPECT_EQ(pieces, (std::vector<size_t>{1000000, 1000000, 500000}));
  EXPECT_EQ(joined, data);
  EXPECT_EQ(r.entryName, "schematic.clv");
}

TEST_F(Container, DamagedContainersFailTheLoad) {
  std::vector<uint8_t> schematic = CompressibleBytes(50000);
  const std::vector<uint8_t> zip = Store(schematic);
  // Counted back from the end: 22 bytes of end record, then a central header of 46 fixed bytes
  // plus the 13 letters of schematic.clv.
  const size_t central = zip.size() - 22 - (46 + 13);  // central header of the single entry
  // Offsets are relative to the central header: CRC-32 at 16, uncompressed size at 24, local
  // header offset at 42. The size 50000 is stored as 50 C3 00 00, so flipping the lowest bit
  // declares 50001, and clearing the middle bytes leaves 80. The truncation removes data from byte
  // 200 on but keeps the last 81 bytes, so the directory is still found.
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  } damages[] = {
      {"CRC-32", [&](std::vector<uint8_t>& z) { z[central + 16] ^= 0x55; }},
      {"declared size too large", [&](std::vector<uint8_t>& z) { z[central + 24] ^= 0x01; }},
      {"declared size too small", [&](std::vector<uint8_t>& z) { z[central + 26] = 0; z[central + 25] = 0; }},
      {"compressed data", [&](std::vector<uint8_t>& z) { for (size_t i = 40; i < 60; ++i) z[i] = 0xFF; }},
      {"truncated", [&](std::vector<uint8_t>& z) { z.erase(z.begin() + 200, z.end() - 22 - 59); }},
      {"local header offset outside", [&](std::vector<uint8_t>& z) { z[central + 45] = 0x7F; }},
      {"not a zip", [&](std::vector<uint8_t>& z) { z.assign({'P', 'K', 1, 2, 3}); }},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = zip;
    d.apply(bad);
    CMemFile stream(bad.data(), bad.size());
    CSchematicArchive archive(&stream, true, false);
    EXPECT_TRUE(archive.LoadFailed()) << d.what;
    EXPECT_EQ(archive.GetLoadedLength(), 0u) << d.what;
    int32_t value = 0;
    // Construction survives the damage; the error reaches the caller with the first read, because
    // nothing was loaded.
    EXPECT_THROW(archive.GetArchive() >> value, CArchiveException) << d.what;
  }
}
