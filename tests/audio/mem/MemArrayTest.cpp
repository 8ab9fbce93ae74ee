// The MemArray producers: the editable wave array (conversions, resizing, record), the slicer
// (views into the source, dropped when the source is released) and the mip-map builder (level
// count in single precision, FFT band limits), with block lifetimes checked under sanitizers.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "audio/mem/InstMemCreate.h"
#include "audio/mem/InstMemToMemArray.h"
#include "tests/values/ValuesTestKit.h"
#include "values/support/FloatArrayFFT.h"

namespace mem_array_test {

class MemSource : public Probe {
 public:
  using Probe::Probe;
  CMemBlock* R2L_GetMem(TriggerId, int) override { return block; }
  CMemBlock* block = nullptr;
};

class MemArrayTest : public ValuesTest {
 protected:
  MemSource* FeedMem(CInst* target, int i, CMemBlock* block) {
    auto* source = Adopt(new MemSource(root));
    source->block = block;
    Connect(source->AddOut(CT_Mem), target->GetInput(i));
    return source;
  }
  static std::vector<float> Floats(const CMemBlock* b) {
    const auto* f = static_cast<const float*>(b->GetData());
    return std::vector<float>(f, f + b->GetSize() / 4);
  }
};

TEST_F(MemArrayTest, WaveArrayConvertsEntriesToItsChannelMode) {
  float pairs[16];
  for (int k = 0; k < 16; ++k) pairs[k] = static_cast<float>(k);
  CMemBlock stereo(pairs, 64, 2);
  CMemBlock mono(pairs, 32, 1);
  auto* array = Make(537);
  Probe* count = FeedInt(array, 0, 4);
  Probe* index = FeedInt(array, 3, 0);
  MemSource* source = FeedMem(array, 4, &stereo);
  Probe* monoFlag = FeedBool(array, 6, true);
  Probe* sink = Watch(array);
  EXPECT_EQ(array->R2L_GetString(0, 0), CString("Empty wave array"));
  Fire(array, 1);
  EXPECT_EQ(array->R2L_GetMemArray(0, 0)->size(), 4u);
  Fire(array, 6);  // mono: from now on entries are averaged pairs
  EXPECT_EQ(array->R2L_GetInt(0, 2), 1);
  sink->fired.clear();
  Fire(array, 5);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  const CMemBlock* entry = (*array->R2L_GetMemArray(0, 0))[0];
  EXPECT_EQ(Floats(entry), (std::vector<float>{0.5f, 2.5f, 4.5f, 6.5f, 8.5f, 10.5f, 12.5f, 14.5f}));
  EXPECT_EQ(*array->R2L_GetIntArray(0, 1), (IntArray{8, 0, 0, 0}));
  // Back to stereo: both sides carry the mean.
  monoFlag->flag = false;
  Fire(array, 6);
  entry = (*array->R2L_GetMemArray(0, 0))[0];
  EXPECT_EQ(entry->GetKind(), 2);
  EXPECT_EQ(Floats(entry)[2], 2.5f);
  EXPECT_EQ(Floats(entry)[3], 2.5f);
  // A mono block into the stereo array: each sample twice.
  source->block = &mono;
  index->number = 2;
  Fire(array, 5);
  EXPECT_EQ(Floats((*array->R2L_GetMemArray(0, 0))[2]).size(), 16u);
  EXPECT_EQ(array->R2L_GetIntArray(0, 1)->at(2), 8);
  EXPECT_EQ(array->R2L_GetString(0, 0),
            CString("4 Waves\r\nindex\tbytes\tsamples\tchannels\r\n0\t\t64\t8\t2\r\n1\t\t<empty>\r\n"
                    "2\t\t64\t8\t2\r\n3\t\t<empty>\r\n"));
  // Out of range: unchanged. Clearing an entry; resizing to 2, then to a negative count.
  index->number = 4;
  Fire(array, 5);
  index->number = 0;
  Fire(array, 2);
  EXPECT_EQ((*array->R2L_GetMemArray(0, 0))[0], nullptr);
  EXPECT_EQ(array->R2L_GetIntArray(0, 1)->at(0), 0);
  count->number = 2;
  Fire(array, 1);
  EXPECT_EQ(array->R2L_GetIntArray(0, 1)->size(), 2u);
  count->number = -1;
  Fire(array, 1);
  EXPECT_TRUE(array->R2L_GetMemArray(0, 0)->empty());
}

TEST_F(MemArrayTest, WaveArrayRecordsRoundTripAndRefuseDamage) {
  float pairs[4] = {1, 2, 3, 4};
  CMemBlock stereo(pairs, 16, 2);
  auto* array = Make(537);
  FeedInt(array, 0, 2);
  FeedInt(array, 3, 1);
  FeedMem(array, 4, &stereo);
  Fire(array, 1);
  Fire(array, 5);
  ExpectRoundTrip(array, 537);
  const std::vector<uint8_t> good = StateBytes(array);
  // Mode, count 2, entry 0: n = 0 and frames; entry 1: n = 4, data, frames.
  const size_t header = good.size() - (4 + 4 + 4 + 4 + 4 + 16 + 4);
  ExpectDamagedRecordsFail(537, good, {header + 4, header + 16});
  // Before version 88 no frames are stored: n / mode; before 85 no mode (stereo).
  std::vector<uint8_t> old(good.begin(), good.begin() + static_cast<long>(header));
  for (int32_t v : {2, 0, 4}) PutI32(old, v);
  for (float f : pairs) PutF32(old, f);
  auto* older = Make(537);
  EXPECT_EQ(LoadStateBytes(older, old, 84), 0u);
  EXPECT_EQ(*older->R2L_GetIntArray(0, 1), (IntArray{0, 2}));
  EXPECT_EQ((*older->R2L_GetMemArray(0, 0))[1]->GetKind(), 2);
}

TEST_F(MemArrayTest, SlicesAreViewsDroppedWithTheirSource) {
  auto* create = Make(344);
  FeedInt(create, 0, 40);
  Fire(create, 1);
  auto* slicer = Make(362);
  auto* mipmap = Make(448);
  Connect(create, 0, slicer, 0);
  Connect(create, 0, mipmap, 0);
  Probe* length = FeedInt(slicer, 1, 3);
  FeedInt(mipmap, 1, 4);
  FeedFloat(mipmap, 3, 1.0f);
  FeedInt(mipmap, 4, 2);
  FeedFloat(mipmap, 2, 5000.0f);
  Fire(create, 1);  // the new block reaches both
  CMemBlock* source = create->R2L_GetMem(0, 0);
  MemArray* slices = slicer->R2L_GetMemArray(0, 0);
  ASSERT_NE(slices, nullptr);
  ASSERT_EQ(slices->size(), 3u);  // 40 bytes / 12: 4 bytes left over
  EXPECT_EQ((*slices)[1]->GetData(), static_cast<uint8_t*>(source->GetData()) + 12);
  EXPECT_EQ((*slices)[1]->GetKind(), 0);
  ASSERT_NE(mipmap->R2L_GetMemArray(0, 0), nullptr);
  for (int32_t n : {0, 100}) {
    length->number = n;
    Fire(slicer, 1);
    EXPECT_EQ(slicer->R2L_GetMemArray(0, 0), nullptr) << n;
  }
  EXPECT_EQ(source->GetUsers().size(), 2u);  // still registered
  length->number = 5;
  Fire(slicer, 1);
  // The producer replaces its block: both follow the trigger to the new (empty) value.
  Fire(create, 2);
  EXPECT_EQ(slicer->R2L_GetMemArray(0, 0), nullptr);
  EXPECT_EQ(mipmap->R2L_GetMemArray(0, 0), nullptr);
  Fire(create, 1);
  Fire(slicer, 1);
  ASSERT_NE(slicer->R2L_GetMemArray(0, 0), nullptr);
  EXPECT_EQ(slicer->R2L_GetMemArray(0, 0)->size(), 2u);

  // A block released without a trigger: the slicer drops its slices, the mip-map keeps its own
  // levels and never touches the block again.
  auto bytes = std::make_unique<float[]>(8);
  auto released = std::make_unique<CMemBlock>(bytes.get(), 32, 1);
  auto* otherSlicer = Make(362);
  auto* otherMipmap = Make(448);
  FeedMem(otherSlicer, 0, released.get());
  FeedInt(otherSlicer, 1, 2);
  MemSource* mipSource = FeedMem(otherMipmap, 0, released.get());
  FeedInt(otherMipmap, 1, 4);
  FeedFloat(otherMipmap, 3, 1.0f);
  Fire(otherSlicer, 0);
  Fire(otherMipmap, 0);
  ASSERT_EQ(otherSlicer->R2L_GetMemArray(0, 0)->size(), 4u);
  ASSERT_EQ(otherMipmap->R2L_GetMemArray(0, 0)->size(), 2u);
  released.reset();
  bytes.reset();
  mipSource->block = nullptr;
  EXPECT_EQ(otherSlicer->R2L_GetMemArray(0, 0), nullptr);
  MemArray* kept = otherMipmap->R2L_GetMemArray(0, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Floats((*kept)[1]), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(MemArrayTest, MipmapLevelCountsFollowSinglePrecision) {
  const struct { int32_t c; float w; int32_t levels; } cases[] = {
      {2048, 1.0f, 9}, {2048, 3.0f, 29}, {1024, 1.0f, 9}, {4096, 1.0f, 10}, {2, 1.0f, 0}, {0, 1.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(CInstMemToMipmap::LevelCount(c.c, c.w), c.levels) << c.c << " " << c.w;

  // Four waves of 2048 samples: 36 entries, level-major, views into the builder's own levels.
  std::vector<float> waves(4 * 2048);
  for (size_t k = 0; k < waves.size(); ++k) waves[k] = std::sin(static_cast<float>(k) * 0.7f);
  CMemBlock block(waves.data(), waves.size() * 4, 1);
  auto* mipmap = Make(448);
  FeedMem(mipmap, 0, &block);
  FeedInt(mipmap, 1, 2048);
  FeedFloat(mipmap, 3, 1.0f);
  Probe* order = FeedInt(mipmap, 4, 7);
  Probe* fft = FeedBool(mipmap, 5, true);
  Fire(mipmap, 5);
  MemArray* array = mipmap->R2L_GetMemArray(0, 0);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->size(), 36u);
  EXPECT_EQ((*array)[4 + 1]->GetData(), static_cast<float*>((*array)[4]->GetData()) + 2048);
  EXPECT_TRUE(mipmap->R2L_GetString(0, 0).Left(12) == "n waves=36\r\n");
  // FFT mode: a partial whose bin or mirror bin N - bin lies in Z..S-1 is removed whole.
  std::vector<double> re0(waves.begin(), waves.begin() + 2048), im0(2048, 0.0);
  ComplexFFT(1, 2048, re0.data(), im0.data());
  for (int level : {0, 1}) {
    const float* wave = static_cast<const float*>((*array)[static_cast<size_t>(4 * level)]->GetData());
    std::vector<double> re(wave, wave + 2048), im(2048, 0.0);
    ComplexFFT(1, 2048, re.data(), im.data());
    const int z = level == 0 ? 513 : 257, s = level == 0 ? 1023 : 1535;
    double worst = 0;
    for (int bin = 1; bin < 1024; ++bin) {
      auto kept = [&](int b) { return b >= z && b < s ? 0.0 : 1.0; };
      const double factor = kept(bin) * kept(2048 - bin);
      worst = std::max(worst, std::hypot(re[bin] - factor * re0[bin], im[bin] - factor * im0[bin]));
    }
    EXPECT_LT(worst, 1e-6) << level;
  }
  // Filter orders past 5 count as 5: same levels as order 5; -1 as 0 (copies).
  fft->flag = false;
  Fire(mipmap, 4);
  const std::vector<float> sevenFiltered = Floats((*mipmap->R2L_GetMemArray(0, 0))[4]);
  order->number = 5;
  Fire(mipmap, 4);
  EXPECT_EQ(Floats((*mipmap->R2L_GetMemArray(0, 0))[4]), sevenFiltered);
  order->number = -1;
  Fire(mipmap, 4);
  EXPECT_EQ(Floats((*mipmap->R2L_GetMemArray(0, 0))[4]), std::vector<float>(waves.begin(), waves.begin() + 2048));
}

TEST_F(MemArrayTest, MipmapLevelsInFftModeDropWholePartials) {
  // One wave of 2048 samples with partials 3, 300 and 600. Level 0 removes partials 513 and up,
  // level 1 those from 257 on: the levels are the sums of the partials kept, sample by sample.
  constexpr int kLength = 2048;
  const double pi = std::acos(-1.0);
  auto partial = [&](int k, int n, double phase) {
    return std::sin(2.0 * pi * k * n / kLength + phase) / k;
  };
  std::vector<float> wave(kLength);
  for (int n = 0; n < kLength; ++n)
    wave[static_cast<size_t>(n)] =
        static_cast<float>(partial(3, n, 0.0) + partial(300, n, 0.5) * 50.0 + partial(600, n, 1.0) * 100.0);
  CMemBlock block(wave.data(), wave.size() * 4, 1);
  auto* mipmap = Make(448);
  FeedMem(mipmap, 0, &block);
  FeedInt(mipmap, 1, kLength);
  FeedFloat(mipmap, 3, 1.0f);
  FeedBool(mipmap, 5, true);
  Fire(mipmap, 5);
  MemArray* array = mipmap->R2L_GetMemArray(0, 0);
  ASSERT_NE(array, nullptr);
  for (int level : {0, 1}) {
    const float* got = static_cast<const float*>((*array)[static_cast<size_t>(level)]->GetData());
    double worst = 0.0;
    for (int n = 0; n < kLength; ++n) {
      const double want = partial(3, n, 0.0) + (level == 0 ? partial(300, n, 0.5) * 50.0 : 0.0);
      worst = std::max(worst, std::fabs(got[n] - want));
    }
    EXPECT_LT(worst, 1e-5) << "level " << level;
  }
}

}  // namespace mem_array_test
