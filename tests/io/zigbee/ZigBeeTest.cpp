/*
 * Drives the Netvox USB component and its device components against a fake ZigBee library,
 * comparing both the component outputs and the log of library calls. A test starts the network,
 * adds nodes to the fake, makes devices with an address and connects them; reports then travel
 * from the library through the event queue to the outputs. Results of queued work are there only
 * after Settle has run, and search retries need Second, which moves the virtual clock. Expected
 * binary records are built by python3's struct module, so the tests need python3 to run.
 */
#include <cstring>

#include "engine/runtime/TimedEventQueue.h"
#include "io/base/DllChecks.h"
#include "io/zigbee/InstNetvoxDevices.h"
#include "io/zigbee/InstNetvoxUSB.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/zigbee/ZigBeeKit.h"

namespace {

namespace NU = NetvoxUsbPins;
namespace NP = NetvoxPins;
using Lines = std::vector<std::string>;

// Time stands still until a test adds to now, which makes the number of retries exact. The value
// is atomic so that it can be read on another thread while a test advances it.
class VirtualEventClock : public ITimedEventClock {
 public:
  uint32_t NowMs() override { return now.load(); }
  std::atomic<uint32_t> now{5000};
};

// The python3 bytes of a struct.pack, as hexadecimal text.
std::string PythonPack(const std::string& format, const std::string& values) {
  std::string out;
  // Both arguments are pasted unescaped into the Python source: values may therefore be an
  // expression such as "*([0, 7] + [0] * 3)", but the format must not contain a single quote.
  const std::string script = "import struct,sys; sys.stdout.write(struct.pack('" + format + "', " + values + ").hex())";
  EXPECT_EQ(twtest::RunCommand({"python3", "-c", script}, &out), 0);
  return out;
}
std::string Hex(const void* data, size_t size) {
  std::string out;
  char two[3];
  for (size_t k = 0; k < size; ++k) {
    // Two digits and the terminator fill the three bytes of the buffer. Lower case is needed to
    // match the output of Python's hex().
    std::snprintf(two, sizeof two, "%02x", static_cast<const uint8_t*>(data)[k]);
    out += two;
  }
  return out;
}

// A real engine whose event clock moves on a virtual clock, the fake library installed.
class ZigBee : public IoTest {
 public:
  ZigBee() {
    // The engine is made again on the virtual clock, so that a second of retries takes no time.
    synth.reset();
    // The clock has to be in the default options before the engine is constructed on the next
    // line.
    CTimedEventQueue::DefaultOptions().clock = Clock();
    synth = std::make_unique<CSynth>();
    // root is taken again because the engine it was taken from has just been destroyed.
    root = synth->GetRootModule();
  }
  void SetUp() override {
    previous = SetZigBeeLibrary(&library);
    // The warn-once state outlives a single test; without the reset, a warning shown earlier would
    // suppress the one a later test waits for.
    ResetDllCheckWarnings();
  }
  void TearDown() override {
    // Goes first because network is a plain pointer to a component of the engine, which the next
    // line destroys.
    StopNetwork();
    synth.reset();  // the components unregister from the library before it goes
    SetZigBeeLibrary(previous);
  }
  static VirtualEventClock* Clock() {
    // Static, because the default options still hold the pointer after the fixture is gone. The
    // time is not set back between tests, so they may rely on elapsed time but not on absolute
    // values.
    static VirtualEventClock clock;
    return &clock;
  }
  // Delivers the worker events queued so far.
  void Settle() {
    PumpUntil([] { return CSyncEventQueue::Instance().GetCount() == 0; }, 2000);
  }
  // One second on the event clock in 10 ms ticks, the GUI heap run after each as the window's
  // timer runs it.
  void Second() {
    for (int k = 0; k < 100; ++k) {
      // The time moves before Tick so that the queue sees the new value: 100 steps of 10 ms make
      // the 1000 ms of one retry interval.
      Clock()->now += 10;
      synth->GetTimedEventQueue()->Tick();
      synth->GetTimedEventQueue()->RunGuiEvents();
    }
  }
  // Feeds both settings before firing the start input, which passes them on. The defaults 0 and 1
  // are the lowest values the component accepts. Only the component of the latest call is
  // remembered for StopNetwork.
  CInstNetvoxUSB* StartNetwork(int first = 0, int second = 1) {
    auto* usb = Make<CInstNetvoxUSB>(1037);
    FeedInt(usb, NU::In::kSetting1, first);
    FeedInt(usb, NU::In::kSetting2, second);
    Fire(usb, NU::In::kStart);
    network = usb;
    return usb;
  }
  void StopNetwork() {
    // Clearing the pointer afterwards lets a test stop the network itself and TearDown call this
    // again without a second OnRemove.
    if (network) network->OnRemove();
    network = nullptr;
  }
  template <typename T>
  T* Device(int type, const char* address) {
    // The device gets its address but stays unconnected, so a test can still prepare nodes or
    // attach a probe before calling Connect.
    auto* device = Make<T>(type);
    FeedString(device, NP::In::kAddress, address);
    return device;
  }
  void Connect(CInst* device) {
    Fire(device, NP::In::kConnect);
    Settle();
  }
  static CString Status(CInstNetvox* device) { return device->R2L_GetString(0, NP::Out::kStatus); }

  // As a member of the derived fixture this is destroyed before the members of IoTest, so the
  // engine would outlive it if TearDown did not reset the engine explicitly.
  CFakeZigBee library;
  IZigBeeLibrary* previous = nullptr;
  CInstNetvoxUSB* network = nullptr;
};

}  // namespace

TEST_F(ZigBee, StartingTheNetworkPassesTheSettingsAndNamesEachResult) {
  // The settings record against python3's packing of 51 little-endian ints.
  auto* usb = StartNetwork(7, 3);
  // Calls hands out the log and empties it, so every comparison covers just the calls made since
  // the previous one. A bare Calls() elsewhere discards what the setup caused.
  EXPECT_EQ(library.Calls(), (Lines{"init", "clear"}));
  // The record is 51 * 4 = 204 bytes: a zero, the two settings 7 and 3, then 48 zeros. Comparing
  // the whole record also catches a setting written to the wrong slot.
  EXPECT_EQ(Hex(&library.lastSettings, sizeof library.lastSettings),
            PythonPack("<51i", "*([0, 7, 3] + [0] * 48)"));
  EXPECT_TRUE(usb->R2L_GetBoolean(0, NU::Out::kNetworkUp));
  EXPECT_EQ(usb->R2L_GetString(0, NU::Out::kNetworkStatus), "Connected");

  struct Case {
    int result;
    const char* status;
  };
  // -1 has a text of its own, while -2 and the positive 5 share one. The network is up when the
  // loop begins, so the first case also shows that a failed restart clears the flag.
  for (const Case& c : {Case{-1, "Netvox DLLs Missing"}, Case{-2, "Device Not Found"}, Case{5, "Device Not Found"}}) {
    library.initResult = c.result;
    Fire(usb, NU::In::kStart);
    EXPECT_EQ(usb->R2L_GetString(0, NU::Out::kNetworkStatus), c.status) << c.result;
    EXPECT_FALSE(usb->R2L_GetBoolean(0, NU::Out::kNetworkUp));
  }
  // A second setting below 1 (or a first below 0) only clears the flag; the outputs still fire.
  library.initResult = 0;
  Fire(usb, NU::In::kStart);
  library.Calls();
  auto* low = Make<CInstNetvoxUSB>(1037);
  FeedInt(low, NU::In::kSetting2, 0);
  // Attached after the setting was fed, so that the probe records what the start input fires.
  Probe* lowSink = Watch(low);
  Fire(low, NU::In::kStart);
  EXPECT_EQ(library.Calls(), Lines{});
  EXPECT_FALSE(low->R2L_GetBoolean(0, NU::Out::kNetworkUp));
  EXPECT_EQ(lowSink->FiredInputs(), (std::vector<int>{0, 1}));
  low->OnRemove();  // the network was already down: nothing is stopped
  EXPECT_EQ(library.Calls(), Lines{});
}

TEST_F(ZigBee, WithoutTheLibraryTheCheckWarnsOnceAndNothingStarts) {
  SetZigBeeLibrary(nullptr);
  MessageBoxRecorder boxes;
  auto* usb = Make<CInstNetvoxUSB>(1037);
  // A valid setting, which leaves the missing library as the reason that nothing starts.
  FeedInt(usb, NU::In::kSetting2, 1);
  Probe* sink = Watch(usb);
  // Fired twice on purpose: one message box must result, not two, and neither attempt may fire an
  // output.
  Fire(usb, NU::In::kStart);
  Fire(usb, NU::In::kStart);
  EXPECT_EQ(boxes.Texts(), Lines{LoadResString(19212)});
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_FALSE(CheckZigBeeDlls(false, false));
  EXPECT_EQ(usb->GetRequiredDlls(), static_cast<DllFamily>(kDllZigBee));
}

TEST_F(ZigBee, ConnectingBeforeTheNetworkClearsTheReadings) {
  auto* light = Device<CInstNetvoxLightSensor>(1041, "00:11");
  Probe* sink = Watch(light);
  // Linking inputs 0 to 2 triggers nothing.
  EXPECT_EQ(CSyncEventQueue::Instance().GetCount(), 0u);
  Connect(light);
  EXPECT_EQ(Status(light), "No Network Found");
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{NP::Out::kStatus});
  // Without a network the address is not even looked up.
  EXPECT_EQ(library.Calls(), Lines{});
}

TEST_F(ZigBee, AnUnknownAddressIsSearchedOnceASecondAndGivenUpAfter31Tries) {
  StartNetwork();
  auto* light = Device<CInstNetvoxLightSensor>(1041, "00:0d:6f");
  library.Calls();
  Connect(light);
  EXPECT_EQ(Status(light), "Searching");
  // The connect looks the address up, asks the library to add it and looks again. The add is made
  // once; the loop below checks that no retry repeats it.
  EXPECT_EQ(library.Calls(), (Lines{"find 00:0d:6f", "add 00:0d:6f", "find 00:0d:6f"}));
  // A second connect while searching starts no second search.
  Connect(light);
  // Reading the log here also removes these lookups from it, so finds below counts the timed
  // retries alone.
  EXPECT_EQ(library.Calls(), (Lines{"find 00:0d:6f"}));
  int finds = 0;
  // 40 seconds is deliberately more than the 31 tries, so a search that failed to stop would push
  // the count past 31.
  for (int s = 0; s < 40; ++s) {
    Second();
    for (const std::string& call : library.Calls()) {
      // rfind with position 0 can match only at the start of the string, which makes it a prefix
      // test.
      EXPECT_EQ(call.rfind("add", 0), std::string::npos);
      finds += call.rfind("find", 0) == 0;
    }
  }
  EXPECT_EQ(finds, 31);
  EXPECT_EQ(light->GetRetryCount(), 31);
  EXPECT_EQ(Status(light), "Not Found");
  // No timed event may stay behind once the search has given up.
  EXPECT_EQ(synth->GetTimedEventQueue()->GetGuiCount(), 0u);
}

TEST_F(ZigBee, ADeviceFoundDuringTheSearchStopsTheRetries) {
  StartNetwork();
  auto* outlet = Device<CInstNetvoxPowerOutlet>(1038, "AA");
  Connect(outlet);
  Second();
  Second();
  // The node appears after two unsuccessful seconds, so the connection has to come from a retry
  // and not from the connect itself.
  library.AddNode("AA");
  Second();
  Second();
  EXPECT_EQ(Status(outlet), "Connected");
  EXPECT_EQ(outlet->GetRetryCount(), 0);
  library.Calls();
  for (int s = 0; s < 5; ++s) Second();
  // Five further seconds without a call show that the retry event is gone, not merely that the
  // status has changed.
  EXPECT_EQ(library.Calls(), Lines{});
  EXPECT_EQ(library.Registered(), 1u);
}

TEST_F(ZigBee, AddressesLongerThan63CharactersAreNotLookedUp) {
  StartNetwork();
  const std::string longest(63, 'a');
  library.AddNode(longest);
  auto* fits = Device<CInstNetvoxLightSensor>(1041, longest.c_str());
  // 63 + 1 = 64 characters, the shortest address that is refused. The refusal comes before any
  // library call and ends in "Not Found" without a search.
  auto* tooLong = Device<CInstNetvoxLightSensor>(1041, (longest + "a").c_str());
  library.Calls();
  Connect(tooLong);
  EXPECT_EQ(Status(tooLong), "Not Found");
  EXPECT_EQ(library.Calls(), Lines{});
  Connect(fits);
  EXPECT_EQ(Status(fits), "Connected");
  // A node the library already knows needs neither an add nor a second lookup; its callback is
  // registered straight away.
  EXPECT_EQ(library.Calls(), (Lines{"find " + longest, "addcallback"}));
}

TEST_F(ZigBee, ANodeWithoutEndPointsIsNotFound) {
  StartNetwork();
  // The node exists but has 0 end points. The lookup succeeds, so the status is "Not Found" at
  // once instead of "Searching".
  library.AddNode("BB", 0);
  auto* light = Device<CInstNetvoxLightSensor>(1041, "BB");
  Connect(light);
  EXPECT_EQ(Status(light), "Not Found");
  EXPECT_EQ(light->GetEndPoint(), nullptr);
}

TEST_F(ZigBee, ReportsFromLibraryThreadsRefreshEachDeviceClass) {
  StartNetwork();
  CFakeZigBee::EndPoint* outletEp = library.AddNode("O");
  CFakeZigBee::EndPoint* tempEp = library.AddNode("T");
  CFakeZigBee::EndPoint* lightEp = library.AddNode("L");
  CFakeZigBee::EndPoint* alarmEp = library.AddNode("A");
  library.NodeOf("O").power = 3;
  outletEp->address = "O";
  outletEp->status = 1;
  outletEp->current = 120;
  outletEp->voltage = 230;
  outletEp->power = 27;
  outletEp->energy = 1.5f;
  tempEp->temperature = 21.25f, tempEp->humidity = 40.5f, tempEp->ultraViolet = 6;
  lightEp->brightness = 812;
  alarmEp->zoneType = 6;
  alarmEp->heartBeat = 300;
  alarmEp->zone.fields[0] = 1, alarmEp->zone.fields[2] = 2, alarmEp->zone.fields[6] = 1, alarmEp->zone.fields[8] = 0x1234;

  auto* outlet = Device<CInstNetvoxPowerOutlet>(1038, "O");
  auto* temp = Device<CInstNetvoxTempSensor>(1039, "T");
  auto* light = Device<CInstNetvoxLightSensor>(1041, "L");
  auto* alarm = Device<CInstNetvoxAlarmSecurity>(1040, "A");
  for (CInst* d : {static_cast<CInst*>(outlet), static_cast<CInst*>(temp), static_cast<CInst*>(light),
                   static_cast<CInst*>(alarm)})
    Connect(d);
  // Attached after connecting, so that the outputs fired by the connection do not mix with those
  // of the report.
  Probe* outletSink = Watch(outlet);
  for (void* ep : {static_cast<void*>(outletEp), static_cast<void*>(tempEp), static_cast<void*>(lightEp),
                   static_cast<void*>(alarmEp)})
    library.Report(ep, 9);
  // The reports reach the outputs through queued events, so nothing may be compared before the
  // queue has been drained.
  Settle();

  EXPECT_EQ(outlet->R2L_GetInt(0, NP::Out::kPowerLevel), 3);
  EXPECT_TRUE(outlet->R2L_GetBoolean(0, NetvoxOutletPins::Out::kOn));
  EXPECT_EQ(outlet->R2L_GetInt(0, NetvoxOutletPins::Out::kCurrent), 120);
  EXPECT_EQ(outlet->R2L_GetInt(0, NetvoxOutletPins::Out::kVoltage), 230);
  EXPECT_EQ(outlet->R2L_GetInt(0, NetvoxOutletPins::Out::kPower), 27);
  EXPECT_EQ(outlet->R2L_GetFloat(0, NetvoxOutletPins::Out::kEnergy), 1.5f);
  // Outputs 0 and 1 with one id, the device outputs with a second.
  ASSERT_EQ(outletSink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(outletSink->fired[0].second, outletSink->fired[1].second);
  EXPECT_NE(outletSink->fired[1].second, outletSink->fired[2].second);
  EXPECT_EQ(outletSink->fired[2].second, outletSink->fired[6].second);

  // 21.25, 40.5 and the outlet's 1.5 are exact in binary floating point, which is why plain
  // equality works here.
  EXPECT_EQ(temp->R2L_GetFloat(0, NetvoxTempPins::Out::kTemperature), 21.25f);
  EXPECT_EQ(temp->R2L_GetFloat(0, NetvoxTempPins::Out::kHumidity), 40.5f);
  EXPECT_EQ(temp->R2L_GetInt(0, NetvoxTempPins::Out::kUltraViolet), 6);
  EXPECT_EQ(light->R2L_GetInt(0, NetvoxLightPins::Out::kBrightness), 812);

  namespace NA = NetvoxAlarmPins;
  // The spelling is the text the component puts out, so the expectation has to keep it.
  EXPECT_EQ(alarm->R2L_GetString(0, NA::Out::kZoneType), "Personal Emergence");
  EXPECT_EQ(alarm->R2L_GetInt(0, NA::Out::kHeartBeat), 300);
  // The alarm takes its power level from the low byte of a zone field: 0x1234 gives 0x34.
  EXPECT_EQ(alarm->R2L_GetInt(0, NP::Out::kPowerLevel), 0x34);
  EXPECT_TRUE(alarm->R2L_GetBoolean(0, NA::Out::kAlarm1));
  EXPECT_FALSE(alarm->R2L_GetBoolean(0, NA::Out::kAlarm2));
  EXPECT_TRUE(alarm->R2L_GetBoolean(0, NA::Out::kAlarm3));
  // A zone type past the table keeps the text; the table's last entry is 12.
  alarmEp->zoneType = 13;
  library.Report(alarmEp, 0);
  Settle();
  EXPECT_EQ(alarm->R2L_GetString(0, NA::Out::kZoneType), "Personal Emergence");
  // An entry inside the table changes the text again, which shows that the 13 before it was
  // ignored and did not block later reports.
  alarmEp->zoneType = 12;
  library.Report(alarmEp, 0);
  Settle();
  EXPECT_EQ(alarm->R2L_GetString(0, NA::Out::kZoneType), "Invalid");
}

TEST_F(ZigBee, DirectInputsSwitchTheOutletAndConfigureReports) {
  StartNetwork();
  CFakeZigBee::EndPoint* lightEp = library.AddNode("L");
  CFakeZigBee::EndPoint* tempEp = library.AddNode("T");
  library.AddNode("O");
  library.AddNode("A");
  auto* outlet = Device<CInstNetvoxPowerOutlet>(1038, "O");
  auto* light = Device<CInstNetvoxLightSensor>(1041, "L");
  auto* temp = Device<CInstNetvoxTempSensor>(1039, "T");
  auto* alarm = Device<CInstNetvoxAlarmSecurity>(1040, "A");
  namespace NR = NetvoxReportPins;
  // Without an end point the direct inputs do nothing.
  FeedInt(light, NR::In::kMinInterval, 5);
  Fire(outlet, NetvoxOutletPins::In::kToggle);
  EXPECT_EQ(library.Calls(), (Lines{"init", "clear"}));
  for (CInst* d : {static_cast<CInst*>(outlet), static_cast<CInst*>(light), static_cast<CInst*>(temp),
                   static_cast<CInst*>(alarm)})
    Connect(d);
  library.Calls();

  Probe* on = FeedBool(outlet, NetvoxOutletPins::In::kSwitch, true);  // a new link sends it
  // Changing the probe sends nothing by itself; the Fire that follows makes the outlet read the
  // new value and switch off.
  on->flag = false;
  Fire(outlet, NetvoxOutletPins::In::kSwitch);
  Fire(outlet, NetvoxOutletPins::In::kToggle);
  EXPECT_EQ(library.Calls(), (Lines{"on", "off", "toggle"}));

  FeedInt(light, NR::In::kMaxInterval, 60);
  Probe* change = FeedInt(light, NR::In::kChange, -7);
  // Each newly linked input sends a complete configuration, so two links give two calls.
  // lastConfig holds the second, with both values in it.
  EXPECT_EQ(library.Calls(), (Lines{"configure 1024 1", "configure 1024 1"}));
  // With "<" there is no padding, so the record has 1+1+2+1+1+2+2+2+4+4 = 20 bytes. The intervals
  // 5 and 60 take two bytes each; the change of -7 is a signed four-byte number.
  EXPECT_EQ(Hex(lightEp->lastConfig.data(), lightEp->lastConfig.size()),
            PythonPack("<BBHBBHHHiI", "0, 0, 0, 0x21, 0, 5, 60, 0, -7, 0"));
  change->number = 70000;
  // 65535 is the largest interval that fits two bytes, while the change of 70000 needs the
  // four-byte field and must arrive uncut.
  FeedInt(temp, NR::In::kMinInterval, 65535);
  FeedInt(temp, NR::In::kChange, 70000);
  library.Calls();
  Fire(temp, NR::In::kMaxInterval);
  EXPECT_EQ(library.Calls(), (Lines{"configure 1026 1"}));
  EXPECT_EQ(Hex(tempEp->lastConfig.data(), tempEp->lastConfig.size()),
            PythonPack("<BBHBBHHHiI", "0, 0, 0, 0x29, 0, 65535, 0, 0, 70000, 0"));

  // The alarm zone's inputs go through worker events, the heartbeat period among them.
  FeedInt(alarm, NetvoxAlarmPins::In::kHeartBeat, 45);
  // Still empty before Settle, unlike the outlet and report inputs above, whose library calls were
  // logged without draining the queue.
  EXPECT_EQ(library.Calls(), Lines{});
  Settle();
  EXPECT_EQ(library.Calls(), (Lines{"heartbeat 45"}));
}

TEST_F(ZigBee, ALostDeviceReconnectsOrLetsGoOfItsCallback) {
  StartNetwork();
  library.AddNode("L");
  auto* light = Device<CInstNetvoxLightSensor>(1041, "L");
  Connect(light);
  library.Calls();
  // The check: alive refreshes the end point; silent loses the connection but keeps the end point.
  Fire(light, NP::In::kCheck);
  Settle();
  EXPECT_EQ(library.Calls(), (Lines{"find L", "find L", "alive 3", "refresh 0"}));
  // The fake's alive value is a result code: 0 means that the device answered, 1 that it stayed
  // silent.
  library.NodeOf("L").alive = 1;
  Fire(light, NP::In::kCheck);
  Settle();
  EXPECT_EQ(Status(light), "Lost Connection");
  EXPECT_NE(light->GetEndPoint(), nullptr);
  library.Calls();
  // Connect: "Reconnecting", then the alive check decides; a failed one lets go of the callback.
  Probe* sink = Watch(light);
  Connect(light);
  EXPECT_EQ(Status(light), "Lost Connection");
  EXPECT_EQ(light->GetEndPoint(), nullptr);
  EXPECT_EQ(library.Registered(), 0u);
  EXPECT_EQ(library.Calls(), (Lines{"find L", "alive 3", "delcallback"}));
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 0}));  // Reconnecting, Lost Connection
  library.NodeOf("L").alive = 0;
  Connect(light);
  EXPECT_EQ(Status(light), "Connected");
  // The failed attempt removed the callback, so this connect has to register a new one; a count of
  // 2 would mean that the old one was left behind.
  EXPECT_EQ(library.Registered(), 1u);
  // Without a network, a connect lets go of the end point and its callback.
  StopNetwork();
  Connect(light);
  EXPECT_EQ(Status(light), "No Network Found");
  EXPECT_EQ(library.Registered(), 0u);
}

TEST_F(ZigBee, DeletingADeviceWhileTheLibraryReportsIsSafe) {
  StartNetwork();
  CFakeZigBee::EndPoint* ep = library.AddNode("S");
  // The outcome depends on how the threads happen to interleave, so the sequence is repeated to
  // meet different timings.
  for (int round = 0; round < 20; ++round) {
    auto* sensor = Device<CInstNetvoxTempSensor>(1039, "S");
    Connect(sensor);
    ASSERT_EQ(library.Registered(), 1u);
    library.Storm(ep);
    // The condition is never true, so this pumps events until the limit is reached, while the
    // reports keep coming.
    PumpUntil([] { return false; }, 5);
    root->GetContents()->RemoveChild(sensor);
    delete sensor;
    // Checked while the reports are still running: the callback must be gone as soon as the sensor
    // is, not when the library falls quiet.
    EXPECT_EQ(library.Registered(), 0u);
    library.StopStorm();
    // Drains what was queued before the deletion; such an event must not reach the deleted sensor.
    // The storm is stopped first so that the queue can become empty.
    Settle();
  }
}
