// Retired primitive types: which module replaces each, and how the old primitive's stored state is
// consumed so that the records after it read correctly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/RetiredPrimitives.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Little-endian bytes of int32 values, then raw filler bytes.
std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values, size_t filler = 0) {
  std::vector<uint8_t> bytes;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  bytes.insert(bytes.end(), filler, 0xAB);
  return bytes;
}

constexpr int32_t kNextRecord = 0x1234567;

// Loads the state of a retired id from state bytes followed by the next record's int32; returns
// the bytes consumed by the state and checks that the next record then reads intact.
size_t Consumed(int retiredId, int version, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> bytes = state;
  const std::vector<uint8_t> next = Int32s({kNextRecord});
  bytes.insert(bytes.end(), next.begin(), next.end());
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  LoadRetiredPrimitiveState(ar, retiredId, version, [](int) { return true; });
  const size_t consumed = static_cast<size_t>(ar.GetPosition());
  int32_t following = 0;
  ar >> following;
  EXPECT_EQ(following, kNextRecord) << "retired id " << retiredId;
  return consumed;
}

void ExpectCorrupted(int retiredId, int version, const std::vector<uint8_t>& bytes,
                     const std::function<bool(int)>& readState = [](int) { return true; }) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  try {
    LoadRetiredPrimitiveState(ar, retiredId, version, readState);
    ADD_FAILURE() << "retired id " << retiredId << " loaded";
  } catch (const CTextException& e) {
    EXPECT_STREQ(e.what(), "File corrupted!");
  }
}

TEST(RetiredPrimitives, EveryRetiredIdHasAReplacementModule) {
  std::set<int> resources;
  int retired = 0, listed = 0;
  for (int id = 1; id < 1200; ++id) {
    const int resource = GetRetiredModuleResourceId(id);
    if (resource != kDefaultRetiredModuleResource) {
      ++listed;
      EXPECT_TRUE(IsRetiredPrimitiveId(id)) << "id " << id << " is listed but not retired";
    }
    if (!IsRetiredPrimitiveId(id)) continue;
    ++retired;
    resources.insert(resource);
    EXPECT_NE(GetRetiredModuleLabel(resource), nullptr) << id;
  }
  EXPECT_EQ(retired, 91);
  EXPECT_EQ(listed, 89);
  // Every resource 4500..4582 replaces at least one retired id.
  EXPECT_EQ(resources.size(), 83u);
  EXPECT_EQ(*resources.begin(), 4500);
  EXPECT_EQ(*resources.rbegin(), 4582);
}

TEST(RetiredPrimitives, ResourcesAndLabels) {
  struct Case {
    int retiredId, resource;
    const char* label;
  };
  const Case cases[] = {
      {31, 4500, "Dummy"},   {201, 4500, "Dummy"},         {48, 4553, "FFT Display"}, {26, 4553, "FFT Display"},
      {7, 4549, ""},         {120, 4537, "Dead Primitive"}, {124, 4537, "Dead Primitive"},
      {146, 4556, "GUI (deprecated)"}, {1190, 4555, "XBox360"}, {443, 4582, "Fonts"},
      {442, 4551, "Block (depcrated)"}, {3, 4500, "Dummy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetRetiredModuleResourceId(c.retiredId), c.resource) << c.retiredId;
    EXPECT_STREQ(GetRetiredModuleLabel(c.resource), c.label) << c.retiredId;
  }
  EXPECT_EQ(GetRetiredModuleLabel(4499), nullptr);
  EXPECT_EQ(GetRetiredModuleLabel(4583), nullptr);
}

TEST(RetiredPrimitives, OldStateIsConsumed) {
  struct Case {
    int retiredId, version;
    std::vector<uint8_t> state;
  };
  const Case cases[] = {
      {48, 161, Int32s({}, 8)},       {26, 161, Int32s({}, 8)},        {51, 150, Int32s({}, 8)},
      {50, 161, Int32s({}, 24)},      {71, 161, Int32s({}, 12)},       {538, 161, Int32s({}, 4)},
      {120, 161, Int32s({3, 1, 2, 3, 0})},                              // n = 3, m = 0: 4 + 12 + 4
      {120, 161, Int32s({0, 2, 7, 8})},                                 // n = 0, m = 2
      {156, 161, Int32s({2}, 16)},    {156, 161, Int32s({0})},          {156, 161, Int32s({-5})},
      {526, 114, {}},                 {526, 115, {0x01}},               {13, 161, {}},
      {31, 161, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Consumed(c.retiredId, c.version, c.state), c.state.size()) << c.retiredId;
}

// A negative count, a block past the end of the archive: the load fails instead of misreading the
// records that follow.
TEST(RetiredPrimitives, CorruptStateFailsTheLoad) {
  ExpectCorrupted(120, 161, Int32s({-1, 0}));
  ExpectCorrupted(120, 161, Int32s({0, -3}));
  ExpectCorrupted(120, 161, Int32s({1000, 0}, 8));
  ExpectCorrupted(120, 161, Int32s({0x40000000}));  // 4 GiB announced
  ExpectCorrupted(156, 161, Int32s({3}, 16));
  ExpectCorrupted(48, 161, Int32s({}, 7));
  ExpectCorrupted(526, 120, {});
}

TEST(RetiredPrimitives, StateReadByAComponentOfTheModule) {
  struct Case {
    int retiredId, readerType;
  };
  const Case cases[] = {{87, 350}, {182, 350}, {146, 1191}, {479, 1195}, {480, 1196}, {503, 1197}, {504, 1198}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetRetiredStateReaderType(c.retiredId), c.readerType);
    const std::vector<uint8_t> bytes = Int32s({5, kNextRecord});
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::vector<int> asked;
    LoadRetiredPrimitiveState(ar, c.retiredId, 161, [&](int type) {
      asked.push_back(type);
      int32_t value = 0;
      ar >> value;  // the component reads its own state from the same archive
      return true;
    });
    EXPECT_EQ(asked, std::vector<int>{c.readerType});
    int32_t following = 0;
    ar >> following;
    EXPECT_EQ(following, kNextRecord);
    // A module without that component cannot tell the state from the next record.
    ExpectCorrupted(c.retiredId, 161, bytes, [](int) { return false; });
  }
  EXPECT_EQ(GetRetiredStateReaderType(48), 0);
  EXPECT_EQ(GetRetiredStateReaderType(178), 0);
}

TEST(RetiredPrimitives, RelinkAfterLoad) {
  EXPECT_TRUE(RetiredPrimitiveNeedsRelink(146));
  EXPECT_TRUE(RetiredPrimitiveNeedsRelink(178));
  EXPECT_FALSE(RetiredPrimitiveNeedsRelink(179));
  EXPECT_FALSE(RetiredPrimitiveNeedsRelink(48));
}

}  // namespace
