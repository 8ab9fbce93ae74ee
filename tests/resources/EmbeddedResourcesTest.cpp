// Resources compiled into the library: lookup by type and id, and the layout of the MODULE
// resources that stand in for retired primitive types.
#include <gtest/gtest.h>

#include <cstdint>

#include "catalogue/RetiredPrimitives.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "resources/EmbeddedResources.h"

namespace {

// The replacement modules that hold a component: the one that takes the retired primitive's
// stored state, or (for 178) the one the module drives after loading. The others are empty.
bool HoldsComponents(int resourceId) {
  for (int retiredId : {87, 182, 146, 479, 480, 503, 504, 178})
    if (GetRetiredModuleResourceId(retiredId) == resourceId) return true;
  return false;
}

TEST(EmbeddedResources, LookupByTypeAndId) {
  EmbeddedResource resource{};
  EXPECT_TRUE(FindEmbeddedResource("MODULE", 4500, &resource));
  EXPECT_NE(resource.data, nullptr);
  EXPECT_GT(resource.size, 8u);
  EXPECT_TRUE(FindEmbeddedResource("module", 4582, nullptr));
  EXPECT_FALSE(FindEmbeddedResource("MODULE", 4499, &resource));
  EXPECT_FALSE(FindEmbeddedResource("MODULE", 4583, &resource));
  EXPECT_FALSE(FindEmbeddedResource("BITMAP", 4500, &resource));
  EXPECT_FALSE(FindEmbeddedResource(nullptr, 4500, &resource));
}

// Each replacement module reads as: 32-bit size minus 6, 16-bit version, 16-bit type 1, then a
// module record carrying the module's label; an empty one ends exactly at the end of the resource.
// (The modules with components are read whole by the retired-type tests, through the engine.)
TEST(EmbeddedResources, ReplacementModulesCarryTheirLabels) {
  for (int id = 4500; id <= 4582; ++id) {
    SCOPED_TRACE(id);
    EmbeddedResource resource{};
    ASSERT_TRUE(FindEmbeddedResource("MODULE", static_cast<unsigned>(id), &resource));
    CMemFile file(resource.data, resource.size);
    CArchive ar(&file, CArchive::load);
    uint32_t sizeField = 0;
    uint16_t version = 0, type = 0;
    float zoom = 0, viewX = 1, viewY = 1;
    CString label;
    int16_t x = 1, y = 1;
    uint8_t childCount = 1;
    ar >> sizeField >> version >> type >> zoom >> viewX >> viewY >> label >> x >> y >> childCount;
    EXPECT_EQ(sizeField, resource.size - 6);
    EXPECT_GE(version, 145);
    EXPECT_LE(version, 159);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(zoom, 1.0f);
    EXPECT_EQ(viewX, 0.0f);
    EXPECT_EQ(viewY, 0.0f);
    EXPECT_STREQ(label.GetString(), GetRetiredModuleLabel(id));
    EXPECT_EQ(childCount != 0, HoldsComponents(id));
    if (childCount != 0) continue;
    uint16_t linkCount = 1;
    int32_t width = 0, height = 0;
    ar >> linkCount >> width >> height;
    EXPECT_EQ(linkCount, 0);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // Sync/error byte, panel mode, the two automatic panel sets, field flags, relink: all 0.
    for (int i = 0; i < 6; ++i) {
      uint8_t byte = 1;
      ar >> byte;
      EXPECT_EQ(byte, 0) << "byte " << i;
    }
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
  }
}

}  // namespace
