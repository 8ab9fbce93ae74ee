/*
 * Fires fake device events at the infrared and spatial components and checks the outputs they
 * publish and the library calls they make. An event is fired on the device handle, and Deliver
 * then lets the UI thread work through the queue, so outputs are checked after it. Calls returns
 * what was recorded since the last look and empties the record, so a bare Calls() drops the attach
 * traffic before the step under test. The heading, tilt and averaging code is also tested
 * directly, with no device involved.
 */
#include <cmath>
#include <cstring>

#include "io/phidgets/InstPhidgetsIR.h"
#include "io/phidgets/InstPhidgetsSpatial.h"
#include "io/phidgets/IrCodeText.h"
#include "tests/io/phidgets/PhidgetsKit.h"

namespace {

namespace PP = PhidgetsPins;
namespace IR = PhidgetsIrPins;
namespace SPT = PhidgetsSpatialPins;
using Lines = std::vector<std::string>;

class PhidgetsIrSpatial : public PhidgetsTest {
 public:
  // The base SetUp must run first: it gets the library loaded, and LoadedFakePhidgets only finds a
  // library that is already in the process. Closing the handle drops just this extra reference, so
  // the pointers stay usable while the library remains loaded.
  void SetUp() override {
    PhidgetsTest::SetUp();
    void* fake = LoadedFakePhidgets();
    fireCode = reinterpret_cast<int (*)(void*, const unsigned char*, int, int)>(::dlsym(fake, "fake_phidgets_fire_ir_code"));
    fireLearn = reinterpret_cast<int (*)(void*, const unsigned char*, int, const void*)>(
        ::dlsym(fake, "fake_phidgets_fire_ir_learn"));
    fireSpatial = reinterpret_cast<int (*)(void*, void**, int)>(::dlsym(fake, "fake_phidgets_fire_spatial"));
    ::dlclose(fake);
  }
  int (*fireCode)(void*, const unsigned char*, int, int) = nullptr;
  int (*fireLearn)(void*, const unsigned char*, int, const void*) = nullptr;
  int (*fireSpatial)(void*, void**, int) = nullptr;
};

PhidgetIrCodeInfo SampleInfo(int repeats) {
  PhidgetIrCodeInfo info{};
  for (int k = 0; k < 11; ++k) info.timing[k] = k + 1;
  info.timing[0] = 32;  // bits
  for (int k = 0; k < repeats; ++k) info.repeat[k] = 100 + k;
  info.minRepeat = 3;
  std::memcpy(info.toggleMask, "0f", 2);
  info.carrierFrequency = 38000;
  info.dutyCycle = 33;
  return info;
}

// What the stand-in library records for a transmitted code.
std::string TransmitLine(const std::string& hex, const PhidgetIrCodeInfo& info) {
  std::string line = "transmit " + hex;
  for (int v : info.timing) line += " " + std::to_string(v);
  line += " /";
  // Unused entries are printed too, so a short list must be sent with zeros behind it: two repeats
  // read 100 101 and then only 0.
  for (int v : info.repeat) line += " " + std::to_string(v);
  // The mask field has 16 bytes; c_str() cuts it at the first zero byte, so 0f prints as [0f]
  // without its padding.
  line += " / " + std::to_string(info.minRepeat) + " [" +
          std::string(reinterpret_cast<const char*>(info.toggleMask), 16).c_str() + "] " +
          std::to_string(info.carrierFrequency) + " " + std::to_string(info.dutyCycle);
  return line;
}

}  // namespace

TEST_F(PhidgetsIrSpatial, LearnedCodeTextRoundTrip) {
  auto* ir = Make<CInstPhidgetsIR>(571);
  Probe* sink = Watch(ir);
  ASSERT_TRUE(OpenAndAttach(ir, 77));
  // The learned text feeds the transmit input, as a schematic would wire it.
  Connect(ir, IR::Out::kLearned, ir, IR::In::kLearnedText);
  const unsigned char data[] = {0x12, 0xab, 0x00, 0xff};
  for (int repeats : {2, 26}) {
    const PhidgetIrCodeInfo info = SampleInfo(repeats);
    sink->fired.clear();
    fireLearn(ir->GetDevice(), data, 4, &info);
    Deliver();
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{IR::Out::kCode, IR::Out::kLearned}));
    EXPECT_EQ(ir->R2L_GetString(0, IR::Out::kCode).str(), "12ab00ff");
    std::string repeatsText;
    for (int k = 0; k < repeats; ++k) repeatsText += "," + std::to_string(100 + k);
    // Two repeats end the text with 100,101,|,3,0f,38000,33. The bar closes a short list; a full
    // list of 26 goes without it.
    const std::string expected =
        "12ab00ff,32,2,3,4,5,6,7,8,9,10,11" + repeatsText + (repeats < 26 ? ",|" : "") + ",3,0f,38000,33";
    EXPECT_EQ(ir->R2L_GetString(0, IR::Out::kLearned).str(), expected);
    Calls();
    // Transmit reads the text back through the component's link to itself, so a field lost in
    // writing or in parsing shows up here.
    Fire(ir, IR::In::kTransmit);
    EXPECT_EQ(Calls(), Lines{TransmitLine("12ab00ff", info)}) << repeats;
  }
}

TEST_F(PhidgetsIrSpatial, TransmitTextsThatFail) {
  auto* ir = Make<CInstPhidgetsIR>(571);
  Probe* text = FeedString(ir, IR::In::kLearnedText, "");
  ASSERT_TRUE(OpenAndAttach(ir, 77));
  Calls();
  const char* bad[] = {
      "12ab",                                              // no comma
      "12ab,32,2,3,4,5,6,7,8,9,10,11,|,3,0f,38000",        // a field short
      "12ab,32,2,3,4,5,6,7,8,9,10,11,5,6,7,3,0f,38000,33",  // short repeat list never closed
      "12ab,0,2,3,4,5,6,7,8,9,10,11,|,3,0f,38000,33",      // no bits
      "12ab,129,2,3,4,5,6,7,8,9,10,11,|,3,0f,38000,33",    // more bits than a code holds
  };
  for (const char* t : bad) {
    text->text = t;
    Fire(ir, IR::In::kTransmit);
    EXPECT_EQ(Calls(), Lines{}) << t;
  }
  // Line breaks count as commas; an odd last digit is dropped, a pair without a leading digit is 0.
  text->text = "  1Gz9a\r\n16,2,3,4,5,6,7,8,9,10,11,\r\n|,3,ab,38000,33 ";
  // The code splits into 1G, z9 and a: 1G gives 01 because reading stops at the G, z9 gives 00,
  // and the single a is dropped. That leaves 0100, two bytes for the 16 bits.
  Fire(ir, IR::In::kTransmit);
  PhidgetIrCodeInfo info{};
  info.timing[0] = 16;
  for (int k = 1; k < 11; ++k) info.timing[k] = k + 1;
  info.minRepeat = 3;
  std::memcpy(info.toggleMask, "ab", 2);
  info.carrierFrequency = 38000;
  info.dutyCycle = 33;
  EXPECT_EQ(Calls(), Lines{TransmitLine("0100", info)});
}

TEST_F(PhidgetsIrSpatial, RepeatCounts) {
  auto* ir = Make<CInstPhidgetsIR>(571);
  ASSERT_TRUE(OpenAndAttach(ir, 77));
  const unsigned char code[] = {0xbe, 0xef};
  std::vector<int> counts;
  // A 0 starts the count again and each 1 adds one to it. Delivering inside the loop lets every
  // count be read before the next event overwrites it.
  for (int repeat : {0, 1, 1, 0}) {
    fireCode(ir->GetDevice(), code, 2, repeat);
    Deliver();
    counts.push_back(ir->R2L_GetInt(0, IR::Out::kRepeat));
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(ir->R2L_GetString(0, IR::Out::kCode).str(), "beef");
}

// The expected headings use the component's shortened pi, 3.14159. The exact value differs by
// about 2.65e-6, far more than the 1e-12 allowed, so M_PI would fail here. Turning the device
// upside down mirrors the heading: the field (1, 0, 0) gives 1.570795 when flat and 4.712385 when
// upside down.
TEST_F(PhidgetsIrSpatial, HeadingsOnEveryBranch) {
  const double flat[3] = {0, 0, 1};
  const double upside[3] = {0, 0, -1};
  const double quarter = std::atan(1.0);
  struct Case {
    const double* a;
    double m[3];
    double heading;
  };
  const Case cases[] = {
      {flat, {1, -1, 0}, 3.14159 - quarter}, {flat, {1, 1, 0}, quarter},
      {flat, {-1, 1, 0}, 6.28318 - quarter}, {flat, {0, 1, 0}, 0},
      {flat, {1, 0, 0}, 1.570795},           {flat, {-1, 0, 0}, 4.712385},
      {flat, {0, 0, 0}, 0},                  {upside, {1, 0, 0}, 6.28318 - 1.570795},
  };
  for (const Case& c : cases) {
    const SpatialAngles angles = SpatialAnglesOf(c.a, c.m);
    EXPECT_NEAR(angles.heading, c.heading, 1e-12) << c.m[0] << " " << c.m[1];
    EXPECT_EQ(angles.tilt1, 0.0);
    EXPECT_EQ(angles.tilt2, 0.0);
  }
  // Tilted by 30 degrees about one axis: asin(0.5), published with the truncated factor.
  const double tilted[3] = {0.5, 0, std::sqrt(0.75)};
  const double field[3] = {1, -1, 0};
  CSpatialAverage average;
  average.Add(SpatialAnglesOf(tilted, field));
  EXPECT_NEAR(average.Tilt1Degrees(), std::asin(0.5) * 57.295827908797776, 1e-4);
  EXPECT_NEAR(average.Tilt2Degrees(), 0.0, 1e-6);

  // A heading crossing zero does not swing the average through half a turn.
  CSpatialAverage crossing;
  // 0.05 is lifted by one turn to 6.33318 before averaging, which gives about 360.48 degrees where
  // a plain mean would give about 180.5. The result may therefore lie above 360.
  crossing.Add({0.05, 0, 0});
  crossing.Add({6.25, 0, 0});
  EXPECT_NEAR(crossing.HeadingDegrees(), (6.33318 + 6.25) / 2 * 57.295827908797776, 1e-3);
  // The window holds 20 samples.
  CSpatialAverage window;
  // The five samples of 1.0 have dropped out by the end; averaged over all 25, the heading would
  // be 1.8 instead of 2.0.
  for (int k = 0; k < 25; ++k) window.Add({k < 5 ? 1.0 : 2.0, 0, 0});
  EXPECT_NEAR(window.HeadingDegrees(), 2.0 * 57.295827908797776, 1e-3);
}

TEST_F(PhidgetsIrSpatial, SpatialSamplesRatesAndAxes) {
  auto* spatial = Make<CInstPhidgetsSpatial>(579);
  Probe* sink = Watch(spatial);
  // The axis counts are read at the attach, so they have to be set before it. The gyro count is
  // left alone and reads 0.
  setValue("CPhidgetSpatial_getAccelerationAxisCount", 3);
  setValue("CPhidgetSpatial_getCompassAxisCount", 3);
  ASSERT_TRUE(OpenAndAttach(spatial, 127));
  EXPECT_EQ(spatial->R2L_GetInt(0, SPT::Out::kAccelerationAxes), 3);
  EXPECT_EQ(spatial->R2L_GetInt(0, SPT::Out::kGyroAxes), 0);
  setValue("CPhidgetSpatial_getAccelerationAxisCount", 0);
  setValue("CPhidgetSpatial_getCompassAxisCount", 0);
  Calls();
  // Linking applies the 3 at once, which explains the first of the five rates. Each rate goes up
  // to the next multiple of 8, with 8 as the lowest: 12 becomes 16, 1500 becomes 1504 and -100
  // becomes 8.
  Probe* rate = FeedInt(spatial, SPT::In::kDataRate, 3);
  for (int v : {20, 1500, -100, 12}) {
    rate->number = v;
    Fire(spatial, SPT::In::kDataRate);
  }
  Fire(spatial, SPT::In::kZeroGyro);
  EXPECT_EQ(Calls(), (Lines{"dataRate 8", "dataRate 24", "dataRate 1504", "dataRate 8", "dataRate 16", "zeroGyro"}));

  PhidgetSpatialSample good{{0, 0, 1}, {1, 2, 3}, {1, -1, 0}, 0, 0};
  PhidgetSpatialSample second{{0, 0, 1}, {9, 9, 9}, {5, 5, 5}, 0, 0};
  void* two[] = {&good, &second};
  sink->fired.clear();
  fireSpatial(spatial->GetDevice(), two, 2);  // only the first sample of a call counts
  Deliver();
  EXPECT_EQ(sink->fired.size(), 12u);
  EXPECT_FLOAT_EQ(spatial->R2L_GetFloat(0, SPT::Out::kAngularRate0 + 2), 3.0f);
  // The average holds one sample so far, so this is the flat (1, -1, 0) heading from the test
  // above, about 135 degrees.
  EXPECT_NEAR(spatial->R2L_GetFloat(0, SPT::Out::kHeading), (3.14159 - std::atan(1.0)) * 57.295827908797776, 1e-3);

  // A field of 1000 or more keeps the previous one; samples without gravity or with a value that
  // is not a number are skipped; a missing array or first sample is ignored.
  PhidgetSpatialSample noField{{0, 0, 2}, {0, 0, 0}, {1000, 0, 0}, 0, 0};
  void* one[] = {&noField};
  fireSpatial(spatial->GetDevice(), one, 1);
  Deliver();
  EXPECT_FLOAT_EQ(spatial->R2L_GetFloat(0, SPT::Out::kAcceleration0 + 2), 2.0f);
  EXPECT_FLOAT_EQ(spatial->R2L_GetFloat(0, SPT::Out::kMagneticField0), 1.0f);
  PhidgetSpatialSample zero{{0, 0, 0}, {7, 7, 7}, {1, 1, 1}, 0, 0};
  PhidgetSpatialSample notANumber{{0, 0, 1}, {std::nan(""), 0, 0}, {1, 1, 1}, 0, 0};
  PhidgetSpatialSample infinite{{0, 0, 1}, {0, 0, 0}, {-INFINITY, 1, 1}, 0, 0};
  void* nothing[] = {nullptr};
  sink->fired.clear();
  for (PhidgetSpatialSample* s : {&zero, &notANumber, &infinite}) {
    void* list[] = {s};
    fireSpatial(spatial->GetDevice(), list, 1);
  }
  // A null first entry, a null array despite a count of 3, and a count of 0 with a usable array
  // must all be harmless.
  fireSpatial(spatial->GetDevice(), nothing, 1);
  fireSpatial(spatial->GetDevice(), nullptr, 3);
  fireSpatial(spatial->GetDevice(), one, 0);
  Deliver();
  EXPECT_TRUE(sink->fired.empty());
  // The 0 comes from noField, the last sample accepted; the 7 of the skipped sample must not
  // appear.
  EXPECT_FLOAT_EQ(spatial->R2L_GetFloat(0, SPT::Out::kAngularRate0), 0.0f);
  EXPECT_FALSE(std::isnan(spatial->R2L_GetFloat(0, SPT::Out::kHeading)));
}
