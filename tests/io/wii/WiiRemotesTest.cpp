/*
 * Checks the Wii remote, infrared and nunchuk components without hardware. The fixture installs a
 * maker so that a new remote component gets a CFakeRemote, which the test then drives: Set
 * prepares a state, the next ticks make the component fetch and publish it, and Fire or Storm call
 * back from another thread as a real kit would. The infrared and nunchuk components reach a
 * connected remote by its number, so a remote has to be connected first. The last test needs no
 * fake and checks the conversion from cwiid's raw state.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include "io/wii/CwiidRemote.h"
#include "io/wii/InstWiiRemotes.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace WP = WiimotePins;
namespace WIP = WiiIrPins;
namespace WNP = WiiNunchukPins;
using Lines = std::vector<std::string>;

// A kit remote that records calls and fires its change callback from a thread of its own.
class CFakeRemote : public IWiiRemote {
 public:
  // Living fakes in the order they were made. The constructor enters a fake and the destructor
  // takes it out, so back() is the newest one; a test has to fetch it right after Make, before it
  // makes another remote component.
  static inline std::vector<CFakeRemote*> made;
  static inline int available = 0;  // remotes that a connect can find

  CFakeRemote() { made.push_back(this); }
  ~CFakeRemote() override {
    // The thread must be joined before the members go: it uses the callback and its mutex, and
    // destroying a std::thread that is still joinable ends the program.
    StopStorm();
    made.erase(std::find(made.begin(), made.end(), this));
  }
  // A success uses up one of the available remotes, and Disconnect does not give it back. The call
  // is logged even when it fails.
  bool Connect() override {
    Log("connect");
    if (available <= 0) return false;
    --available;
    connected = true;
    return true;
  }
  void Disconnect() override { Log("disconnect"), connected = false; }
  void SetLeds(int mask) override { Log("leds " + std::to_string(mask)); }
  void SetRumble(bool on) override { Log(on ? "rumble on" : "rumble off"); }
  void SetReportType(int type) override { Log(type == kWiiReportIr ? "report 33" : "report 37"); }
  void InitExtension() override { Log("extension"); }
  // Moves the prepared state into the one that State() shows and hands out its flags once; until
  // the next Set, further calls return 0 and the state stays as it is.
  uint32_t RefreshState() override {
    std::lock_guard<std::mutex> hold(lock);
    m_state = pending;
    const uint32_t flags = pendingFlags;
    pendingFlags = 0;
    return flags;
  }
  bool IsConnected() override { return connected; }
  bool ConnectionLost() override { return lost; }
  const WiiState& State() const override { return m_state; }
  // Takes the mutex that is held during a callback, so it waits for a running one, and after it
  // returns the old callback is no longer called. A callback must not call this itself, as the
  // mutex is not recursive.
  void SetChangeCallback(ChangeCallback cb, uint32_t mask) override {
    std::lock_guard<std::mutex> hold(callbackLock);
    callback = std::move(cb);
    callbackMask = mask;
  }

  // The kit's thread reports a change.
  void Fire(uint32_t flags, const WiiState& state) {
    std::thread([&] {
      std::lock_guard<std::mutex> hold(callbackLock);
      if (callback && (flags & callbackMask)) callback(flags, state);
    }).join();
  }
  // Calls back without a break, with flags 0x1 and 0x4000 in turn and without regard to the mask.
  // The mutex is taken anew for each call, so SetChangeCallback can get in between two of them.
  void Storm() {
    storm = std::thread([this] {
      WiiState state;
      for (uint32_t k = 0; !stop; ++k) {
        std::lock_guard<std::mutex> hold(callbackLock);
        if (callback) callback(k % 2 ? 0x1 : 0x4000, state);
      }
    });
  }
  // The stop flag is not set back, so a fake can storm only once. Without a running storm this
  // only sets the flag.
  void StopStorm() {
    stop = true;
    if (storm.joinable()) storm.join();
  }
  // Nothing is published yet: the state waits here until the component calls RefreshState.
  void Set(const WiiState& state, uint32_t flags) {
    std::lock_guard<std::mutex> hold(lock);
    pending = state;
    pendingFlags = flags;
  }
  // Hands out the log and empties it, so each comparison covers only the calls since the one
  // before.
  Lines Calls() {
    std::lock_guard<std::mutex> hold(lock);
    Lines got;
    got.swap(calls);
    return got;
  }

  bool connected = false;
  bool lost = false;

 private:
  void Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(line);
  }
  // Two mutexes, because a callback runs with callbackLock held and calls back into the fake,
  // where Log takes the other one. A single mutex would lock itself out there.
  std::mutex lock, callbackLock;
  Lines calls;
  WiiState m_state, pending;
  uint32_t pendingFlags = 0;
  ChangeCallback callback;
  uint32_t callbackMask = 0;
  std::thread storm;
  std::atomic<bool> stop{false};
};

std::unique_ptr<IWiiRemote> MakeFake() { return std::make_unique<CFakeRemote>(); }

// The maker is global, so TearDown puts the previous one back for the tests that follow. Two
// remotes can be found unless a test sets another number.
class WiiRemotes : public IoTest {
 public:
  void SetUp() override {
    previous = SetWiiRemoteMaker(&MakeFake);
    CFakeRemote::available = 2;
  }
  void TearDown() override { SetWiiRemoteMaker(previous); }
  CFakeRemote* Kit(CInst* inst) {
    (void)inst;
    return CFakeRemote::made.back();
  }
  // The condition is never true, so the pumping always runs to its limit, which gives the
  // components' timers time to act.
  void Ticks() { PumpUntil([] { return false; }, 40); }
  WiiRemoteMaker previous = nullptr;
};

}  // namespace

TEST_F(WiiRemotes, ConnectLightsLedsAndNumbersStayWithTheirRemotes) {
  auto* first = Make<CInstWiimote>(583);
  CFakeRemote* kit1 = CFakeRemote::made.back();
  Probe* sink = Watch(first);
  Fire(first, WP::In::kConnect);
  // 15 has all four LED bits set: a remote without linked LED inputs lights all of them.
  EXPECT_EQ(kit1->Calls(), (Lines{"connect", "leds 15", "extension"}));
  EXPECT_TRUE(first->R2L_GetBoolean(0, WP::Out::kConnected));
  EXPECT_EQ(first->R2L_GetInt(0, WP::Out::kNumber), 1);
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{WP::Out::kConnected});
  // Connect while connected: nothing, not even output 0.
  sink->fired.clear();
  Fire(first, WP::In::kConnect);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_EQ(kit1->Calls(), Lines{});

  // With LED inputs linked, they decide at once; the rumble input too.
  auto* second = Make<CInstWiimote>(583);
  CFakeRemote* kit2 = CFakeRemote::made.back();
  FeedBool(second, WP::In::kLed1, false);
  FeedBool(second, WP::In::kLed1 + 2, true);
  FeedBool(second, WP::In::kRumble, true);
  // Drops whatever linking the inputs has logged, so that the comparison starts with the connect.
  kit2->Calls();
  Fire(second, WP::In::kConnect);
  // The start-up calls are the same as before, and the linked inputs follow them. Only the third
  // LED is true, bit 2, hence the mask 4; the LEDs without a link count as off.
  EXPECT_EQ(kit2->Calls(), (Lines{"connect", "leds 15", "extension", "leds 4", "rumble on"}));
  EXPECT_EQ(second->R2L_GetInt(0, WP::Out::kNumber), 2);

  // An IR component set to 2 keeps finding remote 2 after remote 1 leaves.
  auto* ir = Make<CInstWiimoteIR>(584);
  Probe* number = FeedInt(ir, WIP::In::kRemote, 2);
  Fire(ir, WIP::In::kRemote);
  EXPECT_TRUE(ir->R2L_GetBoolean(0, WIP::Out::kFound));
  // Removing the first component gives up number 1 and leaves the second at 2; numbers do not move
  // up.
  first->OnRemove();
  EXPECT_EQ(first->R2L_GetInt(0, WP::Out::kNumber), 0);
  EXPECT_EQ(second->R2L_GetInt(0, WP::Out::kNumber), 2);
  Fire(ir, WIP::In::kRemote);
  EXPECT_TRUE(ir->R2L_GetBoolean(0, WIP::Out::kFound));
  // 1 has been given up, 0 and -1 are no remote numbers, and 3 has not been handed out.
  for (int n : {1, 0, -1, 3}) {
    number->number = n;
    Fire(ir, WIP::In::kRemote);
    EXPECT_FALSE(ir->R2L_GetBoolean(0, WIP::Out::kFound)) << n;
  }
  // No remote left to find: connect fails silently.
  auto* third = Make<CInstWiimote>(583);
  Probe* thirdSink = Watch(third);
  CFakeRemote::available = 0;
  Fire(third, WP::In::kConnect);
  EXPECT_FALSE(third->R2L_GetBoolean(0, WP::Out::kConnected));
  EXPECT_TRUE(thirdSink->fired.empty());
}

TEST_F(WiiRemotes, TicksPublishChangesAndALostConnection) {
  auto* remote = Make<CInstWiimote>(583);
  CFakeRemote* kit = CFakeRemote::made.back();
  Probe* sink = Watch(remote);
  Fire(remote, WP::In::kConnect);
  WiiState state;
  state.buttons = 0x0800 | 0x8000;  // A and home
  state.pitch = 12.5f;
  state.acceleration[2] = 1.0f;
  kit->Set(state, 0x4);
  sink->fired.clear();
  Ticks();
  // Changed buttons fire one by one, here outputs 1 and 9. Outputs 12 to 17 fire as a group,
  // although the test sets only the pitch and one acceleration.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1, 9, 12, 13, 14, 15, 16, 17}));
  EXPECT_TRUE(remote->R2L_GetBoolean(0, WP::Out::kButtonA));
  EXPECT_TRUE(remote->R2L_GetBoolean(0, WP::Out::kButtonA + 8));
  EXPECT_FLOAT_EQ(remote->R2L_GetFloat(0, WP::Out::kPitch), 12.5f);
  EXPECT_FLOAT_EQ(remote->R2L_GetFloat(0, WP::Out::kAcceleration0 + 2), 1.0f);
  // Nothing changed: nothing fires.
  sink->fired.clear();
  Ticks();
  EXPECT_TRUE(sink->fired.empty());
  // The component asks for the loss on its tick, so the output changes without any input being
  // fired.
  kit->lost = true;
  Ticks();
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{WP::Out::kConnected});
  EXPECT_FALSE(remote->R2L_GetBoolean(0, WP::Out::kConnected));
}

TEST_F(WiiRemotes, ChangeCallbackSetsReportTypes) {
  auto* remote = Make<CInstWiimote>(583);
  CFakeRemote* kit = CFakeRemote::made.back();
  Fire(remote, WP::In::kConnect);
  kit->Calls();
  struct Case {
    uint32_t flags;
    bool extension;
    int type;
    Lines calls;
  };
  // Flag 0x1 chooses by extension: none gives report 33, type 2 gives 37 and type 5 gives no call.
  // 0x4000 alone asks for 37, but not together with 0x200000. Flags are handled one after another,
  // so 0x1 with 0x4000000 sets report 33 twice.
  const Case cases[] = {
      {0x1, false, 0, {"report 33"}},
      {0x1, true, 2, {"report 37"}},
      {0x1, true, 5, {}},
      {0x1000000, true, 2, {"extension"}},
      {0x1000000, false, 0, {}},
      {0x200000 | 0x4000, false, 0, {}},
      {0x4000, false, 0, {"report 37"}},
      {0x80000, true, 5, {}},
      {0x4000000, false, 0, {"report 33"}},
      {0x1 | 0x4000000, false, 0, {"report 33", "report 33"}},
  };
  for (const Case& c : cases) {
    WiiState state;
    state.extension = c.extension;
    state.extensionType = c.type;
    kit->Fire(c.flags, state);
    EXPECT_EQ(kit->Calls(), c.calls) << std::hex << c.flags;
  }
}

TEST_F(WiiRemotes, DotsAndNunchukOfANumberedRemote) {
  auto* remote = Make<CInstWiimote>(583);
  CFakeRemote* kit = CFakeRemote::made.back();
  Fire(remote, WP::In::kConnect);
  WiiState state;
  state.dots[1] = {true, 0.25f, 0.75f};
  state.nunchuk.c = true;
  state.nunchuk.joystickY = -1.0f;
  kit->Set(state, 0x4);
  Ticks();

  auto* ir = Make<CInstWiimoteIR>(584);
  FeedInt(ir, WIP::In::kRemote, 1);
  Probe* irSink = Watch(ir);
  Fire(ir, WIP::In::kRemote);
  // Output 0 fires each time, and each dot has three outputs from 1 + 3 * index on: dot 1 has 4, 5
  // and 6, with x on 5. Dot 0 was never visible and stays silent.
  EXPECT_EQ(irSink->FiredInputs(), (std::vector<int>{0, 4, 5, 6}));
  EXPECT_FLOAT_EQ(ir->R2L_GetFloat(0, 5), 0.25f);
  // The dot goes: its outputs fire once with visible false, then not again.
  state.dots[1].visible = false;
  kit->Set(state, 0x4);
  Ticks();
  irSink->fired.clear();
  Fire(ir, WIP::In::kRemote);
  Fire(ir, WIP::In::kRemote);
  // The first look-up reports the dot's disappearance on 4, 5 and 6; the second fires output 0
  // alone.
  EXPECT_EQ(irSink->FiredInputs(), (std::vector<int>{0, 4, 5, 6, 0}));

  auto* nunchuk = Make<CInstWiiNunchuck>(585);
  Probe* which = FeedInt(nunchuk, WNP::In::kRemote, 1);
  Probe* nSink = Watch(nunchuk);
  Fire(nunchuk, WNP::In::kRemote);
  // C was taken when the link made the first look-up: it fires only on a change.
  EXPECT_EQ(nSink->FiredInputs(), (std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(nunchuk->R2L_GetBoolean(0, WNP::Out::kC));
  EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(0, WNP::Out::kJoystickY), -1.0f);
  // No remote has number 7. C then reads as released and the joystick as centred, and outputs 0 to
  // 9 all fire, so receivers do not go on with the old readings.
  which->number = 7;
  nSink->fired.clear();
  Fire(nunchuk, WNP::In::kRemote);
  EXPECT_FALSE(nunchuk->R2L_GetBoolean(0, WNP::Out::kC));
  EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(0, WNP::Out::kJoystickY), 0.0f);
  EXPECT_EQ(nSink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(WiiRemotes, DeletedWhileTheKitCallsBack) {
  // Whether a callback is running at the moment of the deletion depends on timing, so the test
  // repeats it 20 times; the short sleep lets the storm get going first.
  for (int round = 0; round < 20; ++round) {
    CFakeRemote::available = 1;
    auto* remote = Make<CInstWiimote>(583);
    Fire(remote, WP::In::kConnect);
    CFakeRemote::made.back()->Storm();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    root->GetContents()->RemoveChild(remote);
    delete remote;  // the kit remote goes with it, after its callback was taken off
  }
  // Each fake takes itself off the list when destroyed, so an empty list shows that no component
  // left its remote behind.
  EXPECT_TRUE(CFakeRemote::made.empty());
}

// The cwiid kit's units, from a state as cwiid reports it (no remote is needed for the conversion).
TEST(WiiCwiidUnits, StateInTheComponentsUnits) {
  // Zeroed first, so what the test does not set, such as the second dot's valid field, reads as
  // off.
  cwiid_state raw{};
  // cwiid has the two button bytes the other way round: A is 0x0008 there and 0x0800 in the
  // component's state, so the bits have to be moved and not just copied.
  raw.buttons = CWIID_BTN_A | CWIID_BTN_LEFT | CWIID_BTN_HOME | CWIID_BTN_2;
  // The first triple holds the readings at 0 g and the second those at 1 g. A raw 125 gives (125 -
  // 100) / (125 - 100) = 1 g, and a raw 100 gives 0.
  const acc_cal cal{{100, 100, 100}, {125, 125, 125}};
  raw.acc[0] = 100;
  raw.acc[1] = 100;
  raw.acc[2] = 125;  // lying flat: 1 g on Z
  raw.ir_src[0].valid = 1;
  raw.ir_src[0].pos[0] = 1023;
  raw.ir_src[0].pos[1] = 0;
  raw.ext_type = CWIID_EXT_NUNCHUK;
  raw.ext.nunchuk.stick[0] = 255;
  raw.ext.nunchuk.stick[1] = 0;
  raw.ext.nunchuk.buttons = CWIID_NUNCHUK_BTN_C;
  raw.ext.nunchuk.acc[0] = 125;
  raw.ext.nunchuk.acc[1] = 100;
  raw.ext.nunchuk.acc[2] = 100;  // on its side: 1 g on X
  const WiiState state = WiiStateFromCwiid(raw, cal, cal);
  EXPECT_EQ(state.buttons, 0x0800 | 0x0001 | 0x8000 | 0x0100);
  EXPECT_FLOAT_EQ(state.acceleration[2], 1.0f);
  EXPECT_FLOAT_EQ(state.pitch, 0.0f);
  EXPECT_FLOAT_EQ(state.roll, 0.0f);
  EXPECT_TRUE(state.dots[0].visible);
  // 1023 is the highest raw x, so positions run from 0 to 1.
  EXPECT_FLOAT_EQ(state.dots[0].x, 1.0f);
  EXPECT_FALSE(state.dots[1].visible);
  EXPECT_TRUE(state.extension);
  EXPECT_TRUE(state.nunchuk.c);
  EXPECT_FALSE(state.nunchuk.z);
  // The raw stick runs from 0 to 255 and is mapped to -1 to 1, so 255 gives 1 and 0 gives -1.
  EXPECT_FLOAT_EQ(state.nunchuk.joystickX, 1.0f);
  EXPECT_FLOAT_EQ(state.nunchuk.joystickY, -1.0f);
  EXPECT_FLOAT_EQ(state.nunchuk.roll, 90.0f);
  // A calibration without span gives 0 g rather than a division by zero.
  const acc_cal flat{{100, 100, 100}, {100, 100, 100}};
  EXPECT_FLOAT_EQ(WiiStateFromCwiid(raw, flat, flat).acceleration[2], 0.0f);
}
