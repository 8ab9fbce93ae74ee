/*
 * Checks the measuring and identifying Phidgets components against a fake device library. The
 * tests make a component, attach a device to it, then either fire its inputs and compare the
 * library calls recorded, or fire device events and compare the outputs that follow. Device events
 * reach the outputs at Deliver, so output checks come after it, while calls caused by inputs can
 * be compared at once. Getter answers are stored in the library, not in a device, so they are set
 * before the step that reads them.
 */
#include "io/phidgets/InstPhidgetsSensors.h"
#include "tests/io/phidgets/PhidgetsKit.h"

namespace {

namespace PP = PhidgetsPins;
using Lines = std::vector<std::string>;

class PhidgetsSensors : public PhidgetsTest {
 public:
  void SetUp() override {
    PhidgetsTest::SetUp();
    // The pointers found through this handle stay valid after dlclose only while another handle
    // keeps the library loaded.
    void* fake = LoadedFakePhidgets();
    fireGps = reinterpret_cast<int (*)(void*, double, double, double)>(::dlsym(fake, "fake_phidgets_fire_gps"));
    fireStatus = reinterpret_cast<int (*)(void*, const char*, int)>(::dlsym(fake, "fake_phidgets_fire_status"));
    fireTag = reinterpret_cast<int (*)(void*, const char*, const char*)>(::dlsym(fake, "fake_phidgets_fire_tag"));
    ::dlclose(fake);
  }
  void TearDown() override {
    // The stored answers outlive the devices, so they go back to 0 here or the next test would
    // read them.
    for (const char* name : {"CPhidgetFrequencyCounter_getTotalCount", "CPhidgetFrequencyCounter_getFrequency",
                             "CPhidgetEncoder_getPosition", "CPhidgetGPS_getHeading", "CPhidgetRFID_getAntennaOn"}) {
      setValue(name, 0);
    }
  }
  int (*fireGps)(void*, double, double, double) = nullptr;
  int (*fireStatus)(void*, const char*, int) = nullptr;
  int (*fireTag)(void*, const char*, const char*) = nullptr;
};

}  // namespace

TEST_F(PhidgetsSensors, SettingsAsTabled) {
  // The rates expected are multiples of 8 from 8 to 1000. INT32_MAX guards against overflow when
  // rounding up.
  const std::pair<int, int> rates[] = {{3, 8}, {1005, 1000}, {20, 24}, {-50, 8}, {INT32_MAX, 1000}};
  for (const auto& [v, rate] : rates) EXPECT_EQ(BridgeDataRate(v), rate) << v;
  // Pairs sit on both sides of a code change: 4 and 5, 11 and 12, 95 and 96. Values past the ends
  // take the end codes, so -9 gives 1 and 200 gives 6.
  const std::pair<int, int> gains[] = {{12, 3}, {11, 2}, {4, 1}, {5, 2}, {200, 6}, {1, 1}, {-9, 1}, {96, 6}, {95, 5}};
  for (const auto& [v, code] : gains) EXPECT_EQ(BridgeGainCode(v), code) << v;

  namespace T = PhidgetsTempPins;
  auto* temp = Make<CInstPhidgetsTemp>(569);
  Probe* type = FeedString(temp, T::In::kType0 + 1, "k");
  ASSERT_TRUE(OpenAndAttach(temp, 60));
  // Drops the lines logged by opening and attaching, so the next comparison holds only what the
  // loop causes.
  Calls();
  // The match is exact: "j", " T" and the empty text all fall back to type 1, the code of "K".
  for (const char* t : {"K", "J", "j", "E", "T", " T", ""}) {
    type->text = t;
    Fire(temp, T::In::kType0 + 1);
  }
  EXPECT_EQ(Calls(), (Lines{"tempSetThermocoupleType 1 1", "tempSetThermocoupleType 1 2", "tempSetThermocoupleType 1 1",
                            "tempSetThermocoupleType 1 3", "tempSetThermocoupleType 1 4", "tempSetThermocoupleType 1 1",
                            "tempSetThermocoupleType 1 1"}));
  // Change triggers: 0 only when linked, never negative.
  Fire(temp, T::In::kTrigger0);
  Probe* trigger = FeedFloat(temp, T::In::kTrigger0 + 2, 0.0f);
  trigger->value = -1.0f;
  Fire(temp, T::In::kTrigger0 + 2);
  trigger->value = 2.5f;
  Fire(temp, T::In::kTrigger0 + 2);
  // Three values, 0, -1 and 2.5, leave two lines, and the unlinked kTrigger0 leaves none.
  EXPECT_EQ(Calls(), (Lines{"tempSetTemperatureChangeTrigger 2 0", "tempSetTemperatureChangeTrigger 2 2.5"}));

  namespace F = PhidgetsFreqPins;
  auto* freq = Make<CInstPhidgetsFreqCtr>(1028);
  Probe* sink = Watch(freq);
  ASSERT_TRUE(OpenAndAttach(freq, 53));
  Calls();
  Fire(freq, F::In::kTimeout1);
  FeedInt(freq, F::In::kFilter0, 1);
  EXPECT_EQ(Calls(), (Lines{"freqSetTimeout 1 1000", "freqSetFilter 0 2"}));
  // A reset fires the channel's frequency, time and count with what the device then holds.
  setValue("CPhidgetFrequencyCounter_getTotalCount", 4294967296.0 + 12);
  sink->fired.clear();
  Fire(freq, F::In::kReset1);
  Deliver();
  EXPECT_EQ(Calls(), Lines{"freqReset 1"});
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{F::Out::kFrequency1, F::Out::kTime1, F::Out::kCount1}));
  // The device holds 2^32 + 12, and the int output keeps the low 32 bits, which are 12.
  EXPECT_EQ(freq->R2L_GetInt(0, F::Out::kCount1), 12);
  setValue("CPhidgetFrequencyCounter_getFrequency", 440);
  EXPECT_FLOAT_EQ(freq->R2L_GetFloat(0, F::Out::kFrequency0), 440.0f);  // read when pulled
}

TEST_F(PhidgetsSensors, EventsReachTheirOutputs) {
  namespace E = PhidgetsEncoderPins;
  auto* encoder = Make<CInstPhidgetsEncoder>(578);
  Probe* sink = Watch(encoder);
  ASSERT_TRUE(OpenAndAttach(encoder, 79));
  setValue("CPhidgetEncoder_getPosition", 1234);
  sink->fired.clear();
  // The arguments are index 2, time 600001 and change -7. A time above 600000 reads as 0, and the
  // second event shows that 600000 itself still passes.
  fire3(encoder->GetDevice(), "encoderSetOnPositionChange", 2, 600001, -7);
  Deliver();
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(encoder->R2L_GetInt(0, E::Out::kTime), 0);
  EXPECT_EQ(encoder->R2L_GetInt(0, E::Out::kChange), -7);
  EXPECT_EQ(encoder->R2L_GetInt(0, E::Out::kEncoder), 2);
  EXPECT_EQ(encoder->R2L_GetInt(0, E::Out::kPosition), 1234);
  fire3(encoder->GetDevice(), "encoderSetOnPositionChange", 0, 600000, 1);
  Deliver();
  EXPECT_EQ(encoder->R2L_GetInt(0, E::Out::kTime), 600000);

  namespace G = PhidgetsGpsPins;
  auto* gps = Make<CInstPhidgetsGPS>(1027);
  Probe* gpsSink = Watch(gps);
  ASSERT_TRUE(OpenAndAttach(gps, 121));
  setValue("CPhidgetGPS_getHeading", 270.5);
  gpsSink->fired.clear();
  fireStatus(gps->GetDevice(), "gpsSetOnPositionFixStatusChange", 1);
  fireGps(gps->GetDevice(), 52.5, 13.25, 34.0);
  Deliver();
  // Two events, one for the fix and one for the position, together fire each of the six outputs
  // once.
  EXPECT_EQ(gpsSink->FiredInputs(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(gps->R2L_GetBoolean(0, G::Out::kFix));
  EXPECT_FLOAT_EQ(gps->R2L_GetFloat(0, G::Out::kLongitude), 13.25f);
  EXPECT_FLOAT_EQ(gps->R2L_GetFloat(0, G::Out::kHeading), 270.5f);
  // A record posted to a component that goes before delivery is freed with its event.
  fireGps(gps->GetDevice(), 1, 2, 3);
  root->GetContents()->RemoveChild(gps);
  delete gps;
  Deliver();

  namespace R = PhidgetsRfidPins;
  auto* rfid = Make<CInstPhidgetsRFID>(580);
  Probe* rfidSink = Watch(rfid);
  setValue("CPhidgetRFID_getAntennaOn", 1);
  ASSERT_TRUE(OpenAndAttach(rfid, 49));
  EXPECT_TRUE(rfid->R2L_GetBoolean(0, R::Out::kAntenna));
  // Tags become lower case, lose their colons and stop at ten digits, so the final 99 is cut. A
  // null tag still fires both outputs, with empty text.
  const std::pair<const char*, std::string> tags[] = {
      {"0107EE8A4B", "0107ee8a4b"}, {"01:07:EE:8A:4B:99", "0107ee8a4b"}, {"AB", "ab"}, {nullptr, ""}};
  for (const auto& [tag, text] : tags) {
    rfidSink->fired.clear();
    fireTag(rfid->GetDevice(), "rfidSetOnTag2", tag);
    Deliver();
    EXPECT_EQ(rfidSink->FiredInputs(), (std::vector<int>{R::Out::kTagPresent, R::Out::kTag}));
    EXPECT_EQ(rfid->R2L_GetString(0, R::Out::kTag).str(), text);
  }
  // Losing the tag must clear the text as well as the flag.
  fireTag(rfid->GetDevice(), "rfidSetOnTagLost2", nullptr);
  Deliver();
  EXPECT_FALSE(rfid->R2L_GetBoolean(0, R::Out::kTagPresent));
  EXPECT_EQ(rfid->R2L_GetString(0, R::Out::kTag).str(), "");

  namespace A = PhidgetsAccelPins;
  auto* accel = Make<CInstPhidgetsAccel>(570);
  ASSERT_TRUE(OpenAndAttach(accel, 126));
  Calls();
  Fire(accel, A::In::kTrigger0);  // 0, unlinked: skipped
  Probe* linked = FeedFloat(accel, A::In::kTrigger0 + 1, 0.0f);
  linked->value = -1.0f;
  Fire(accel, A::In::kTrigger0 + 1);
  EXPECT_EQ(Calls(), Lines{"accelSetAccelerationChangeTrigger 1 0"});
  fireDouble(accel->GetDevice(), "accelSetOnAccelerationChange", 2, -0.5);
  // The extra index must leave axis 2 at -0.5.
  fireDouble(accel->GetDevice(), "accelSetOnAccelerationChange", 3, 9.0);  // beyond the axes
  Deliver();
  EXPECT_FLOAT_EQ(accel->R2L_GetFloat(0, A::Out::kAxis2), -0.5f);
}
