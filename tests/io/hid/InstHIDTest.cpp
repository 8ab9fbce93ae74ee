#include "io/hid/InstHID.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/hid/FakeHid.h"

namespace {

namespace HIDP = HidPins;

class InstHid : public IoTest {
 public:
  void SetUp() override {
    a = fake.Add("/fake/a", 0x1111, 0x0001, 0x0100, L"Alpha", L"Maker A");
    b = fake.Add("/fake/b", 0x2222, 0x0002, 0x0200, L"Beta", L"Maker B");
    hid = Make<CInstHID>(1065);
    ASSERT_NE(hid, nullptr);
    position = FeedInt(hid, HIDP::In::kPosition, 1);
    report = FeedString(hid, HIDP::In::kReport, "0102");
    sink = Watch(hid);
  }
  void TearDown() override {
    if (hid) {
      root->GetContents()->RemoveChild(hid);
      delete hid;
    }
  }
  std::vector<int> Fired() {
    std::vector<int> got = sink->FiredInputs();
    sink->fired.clear();
    return got;
  }
  StringArray List(int o) { return *hid->R2L_GetStringArray(0, o); }
  // Ticks until the device has read `reads` reports (on a loaded machine too), then once more.
  void TickAfterReads(int reads) {
    ASSERT_TRUE(PumpUntil([&] { return hid->Device().GetReadCount() >= reads; }, 50000));
    hid->OnTick();
  }

  CFakeHidBackend fake;
  std::shared_ptr<FakeHidDevice> a, b;
  CInstHID* hid = nullptr;
  Probe *position = nullptr, *report = nullptr, *sink = nullptr;
};


}  // namespace

TEST_F(InstHid, RefreshListsTheDevicesAndOpenConnectsTheChosenOne) {
  Fire(hid, HIDP::In::kRefresh);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(List(HIDP::Out::kProducts), (StringArray{"Alpha", "Beta"}));
  EXPECT_EQ(List(HIDP::Out::kMakers), (StringArray{"Maker A", "Maker B"}));
  EXPECT_EQ(List(HIDP::Out::kIds), (StringArray{"vid_1111&pid_0001&rev_0100", "vid_2222&pid_0002&rev_0200"}));
  Fire(hid, HIDP::In::kOpen);
  EXPECT_EQ(Fired(), std::vector<int>{0});
  EXPECT_TRUE(hid->R2L_GetBoolean(0, HIDP::Out::kConnected));
  EXPECT_EQ(b->openCount, 2);  // once listed, once opened
  // A refresh keeps the open device open.
  Fire(hid, HIDP::In::kRefresh);
  EXPECT_TRUE(hid->IsDeviceOpen());
  // Sending writes at once: "0102" is the report 0, 1, 2.
  Fired();
  Fire(hid, HIDP::In::kSend);
  ASSERT_EQ(b->WrittenHex(), std::vector<std::string>{"0102"});
}

TEST_F(InstHid, DevicesAreListedWhenTheListIsFirstAskedForOrADeviceOpens) {
  hid->RefreshLinks();  // as at the end of a load: outputs fire, nothing is listed yet
  EXPECT_EQ(Fired(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fake.enumerations, 0);
  EXPECT_EQ(a->openCount + b->openCount, 0);
  EXPECT_EQ(List(HIDP::Out::kMakers), (StringArray{"Maker A", "Maker B"}));
  EXPECT_EQ(List(HIDP::Out::kProducts), (StringArray{"Alpha", "Beta"}));
  EXPECT_EQ(fake.enumerations, 1);  // one listing for every list
  // After the next load the list is read anew, here by an open before anyone asked.
  hid->RefreshLinks();
  Fire(hid, HIDP::In::kOpen);
  EXPECT_EQ(fake.enumerations, 2);
  EXPECT_TRUE(hid->IsDeviceOpen());
}

TEST_F(InstHid, OpenOutOfRangeAndCloseWhenClosed) {
  Fire(hid, HIDP::In::kRefresh);
  Fired();
  for (int p : {-1, 2, 7}) {
    position->number = p;
    Fire(hid, HIDP::In::kOpen);
    EXPECT_TRUE(Fired().empty()) << p;
    EXPECT_FALSE(hid->R2L_GetBoolean(0, HIDP::Out::kConnected));
  }
  // An open device is closed by an open out of range.
  position->number = 0;
  Fire(hid, HIDP::In::kOpen);
  position->number = 5;
  Fire(hid, HIDP::In::kOpen);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 0}));
  EXPECT_FALSE(hid->IsDeviceOpen());
  Fire(hid, HIDP::In::kClose);
  EXPECT_EQ(Fired(), std::vector<int>{4});
}

TEST_F(InstHid, ReportsNewInputOnceAndLosesAFailedDevice) {
  Fire(hid, HIDP::In::kRefresh);
  Fire(hid, HIDP::In::kOpen);
  Fired();
  b->SendHex("A1B2");
  TickAfterReads(1);
  b->SendHex("A1B2");
  TickAfterReads(2);
  EXPECT_EQ(Fired(), std::vector<int>{4});
  EXPECT_EQ(hid->R2L_GetString(0, HIDP::Out::kReport).str(), "A1B2");
  // The component's own ticks may find the failure first (and closing clears it): the wait is for
  // the outcome, the connected output off.
  b->FailReads();
  ASSERT_TRUE(PumpUntil([&] { return !hid->R2L_GetBoolean(0, HIDP::Out::kConnected); }, 50000));
  hid->OnTick();
  EXPECT_FALSE(hid->IsDeviceOpen());
  EXPECT_FALSE(hid->R2L_GetBoolean(0, HIDP::Out::kConnected));
  EXPECT_EQ(Fired(), std::vector<int>{0});
}

class InstHidOnHidapi : public IoTest {};

TEST_F(InstHidOnHidapi, ListsNothingHereAndOpensNothing) {
  if (MachineHasHidraw()) GTEST_SKIP() << "hidraw devices are present here";
  auto* hid = Make<CInstHID>(1065);
  ASSERT_NE(hid, nullptr);
  FeedInt(hid, HIDP::In::kPosition, 0);
  Probe* sink = Watch(hid);
  Fire(hid, HIDP::In::kRefresh);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1, 2, 3}));
  for (int o : {HIDP::Out::kProducts, HIDP::Out::kMakers, HIDP::Out::kIds}) {
    EXPECT_TRUE(hid->R2L_GetStringArray(0, o)->empty());
  }
  sink->fired.clear();
  Fire(hid, HIDP::In::kOpen);
  EXPECT_TRUE(sink->fired.empty());
  root->GetContents()->RemoveChild(hid);
  delete hid;
}
