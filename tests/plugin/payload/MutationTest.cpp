// Damaged inputs in bulk: every mutation of a valid container, payload or library image is either
// read correctly or refused, never read outside its bytes (run under AddressSanitizer to see).
#include <gtest/gtest.h>

#include "platform/mfc/Exceptions.h"
#include "platform/base/MemoryDll.h"
#include "plugin/payload/PluginPayload.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "plugin/payload/ZipContainer.h"
#include "tests/plugin/payload/PayloadTestHelpers.h"

namespace {

// Changes a few bytes, or cuts the data short, depending on the round.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& original, uint32_t round) {
  std::vector<uint8_t> bytes = original;
  uint32_t x = round * 2654435761u + 1;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  if (round % 5 == 0) {
    bytes.resize(next() % bytes.size());
    return bytes;
  }
  for (uint32_t k = 0, n = 1 + next() % 4; k < n; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
  return bytes;
}

}  // namespace

TEST(Mutations, ZipReaderNeverFailsUnsafely) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i % 17) + "\n";
  std::vector<uint8_t> zip;
  ASSERT_TRUE(payload::WriteSingleEntryZip("schematic.clv", reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                           SIZE_MAX, zip));
  int accepted = 0;
  for (uint32_t round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = Mutate(zip, round);
    std::vector<uint8_t> out;
    payload::ZipReadResult r = payload::ReadFirstZipEntry(
        bytes.data(), bytes.size(), [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    if (r.ok) {
      ++accepted;
      EXPECT_EQ(out.size(), text.size()) << round;  // size and CRC-32 were checked
    }
  }
  EXPECT_LT(accepted, 3000);
}

TEST(Mutations, PayloadReaderNeverFailsUnsafely) {
  std::string dir = twtest::MakeTempSubdir("payload-mutations");
  twtest::WriteFileBytes(dir + "/template.so", payloadtest::Pattern(200, 5));
  std::vector<uint8_t> a = payloadtest::Text("schematic one"), b = payloadtest::Text("notes");
  CMemFile sa(a.data(), a.size()), sb(b.data(), b.size());
  CPluginPayload writer{CString(dir + "/template.so"), CString(dir)};
  writer.AddItem(&sa, "mod.twq");
  writer.AddItem(&sb, "about.inf");
  ASSERT_EQ(writer.WriteToFile(CString(dir + "/good.so")), CPluginPayload::kWritten);
  const std::vector<uint8_t> good = twtest::ReadFileBytes(dir + "/good.so");
  std::vector<uint8_t> tail(good.end() - 60, good.end());  // mutate the directory end only
  for (uint32_t round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(good.begin(), good.end() - 60);
    std::vector<uint8_t> mutated = Mutate(tail, round);
    bytes.insert(bytes.end(), mutated.begin(), mutated.end());
    twtest::WriteFileBytes(dir + "/bad.so", bytes);
    try {
      CPluginPayloadReader reader{CString(dir + "/bad.so")};
      EXPECT_LE(reader.GetStreamCount(), 2u);
    } catch (const CTextException&) {
    }
  }
}

TEST(Mutations, LibraryValidationNeverReadsOutside) {
  const std::vector<uint8_t> elf = payloadtest::MemoryLibBytes();
  // The headers at the start and the section table at the end hold every range the check uses.
  for (uint32_t round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = elf;
    uint32_t x = round * 40503u + 7;
    size_t region = round % 2 ? bytes.size() - 1024 : 0;
    for (int k = 0; k < 3; ++k) {
      x = x * 1103515245u + 12345u;
      bytes[region + (x >> 8) % 1024] = static_cast<uint8_t>(x >> 3);
    }
    CMemoryDll::ValidateImage(bytes.data(), bytes.size());
  }
  SUCCEED();
}
