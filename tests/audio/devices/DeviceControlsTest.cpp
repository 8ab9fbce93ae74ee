// The device and sample-rate components in a real engine: choosing a device by its index in the
// combined list (DirectSound outputs first, then ASIO drivers), and setting the rate with its
// limits and its refusal trigger.
#include <gtest/gtest.h>

#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstAudioDeviceControls.h"
#include "audio/devices/InstAudioDeviceInfo.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/PlaybackInfo.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/audiodev/AsioDriverCatalog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tests/audio/devices/FakeAsioDriver.h"
#include "tests/audio/devices/FakeDsSystem.h"

namespace {

// An Int source and a trigger counter for the components under test.
class CProbe : public CInst {
 public:
  // Output 0 feeds the index or rate input of the component under test, and input 0 receives
  // triggers. The probe is built directly with type 0, not through the primitive factory.
  CProbe(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 1, 1) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(CT_Int);
    Inputs().push_back(new CConnectorIn(this, 0, 0, 1));
    Inputs().back()->SetDataType(CT_Trigger);
  }
  // Linked components fetch the number when they need it, so changing value does nothing until the
  // test triggers them.
  int32_t R2L_GetInt(TriggerId, int) override { return value; }
  // Counts whatever arrives, regardless of trigger id and input.
  void L2R_TriggerId(TriggerId, int) override { ++fired; }
  int32_t value = 0;
  int fired = 0;
};

// An engine with one fake ASIO driver, three fake DirectSound outputs and a probe in its root
// module. The process-wide settings it changes are saved first and restored by the destructor.
class DeviceControlsTest : public ::testing::Test {
 protected:
  DeviceControlsTest() : savedOptions(CTimedEventQueue::DefaultOptions()), savedMode(RunMode) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(ERunMode::RunTime1);
    StartSystem(kSystemClasses);
    driver = InstallFakeAsioDriver("Fake Card");
    // Three playback devices take the combined indexes 0 to 2, so ASIO drivers begin at 3.
    fake.playback = {{"p0", "Out A", true, 2}, {"p1", "Out B", false, 2}, {"p2", "Out C", false, 2}};
    previousDs = SetDsSystem(&fake);
    // Reads the device list from the fake, which must already be installed, and leaves DirectSound
    // closed.
    CDirectSound::Instance().Initialize();
    CDirectSound::Instance().Terminate();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    probe = new CProbe(synth.get(), root);
    root->GetContents()->AddChild(probe);
  }
  ~DeviceControlsTest() override {
    // The components are destroyed while the host and the fake system they use are still in place;
    // only then is the driver closed and removed and the former system put back.
    synth.reset();
    CAsioHost::Instance().Close();
    RemoveAsioDriver("Fake Card");
    SetDsSystem(previousDs);
    SetRunMode(savedMode);
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }
  // Adds the new component to the root module and returns null when the id belongs to another
  // class.
  template <class T>
  T* Add(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 10, 10);
    root->GetContents()->AddChild(inst);
    return dynamic_cast<T*>(inst);
  }

  CTimedEventQueue::Options savedOptions;
  ERunMode savedMode;
  MessageBoxRecorder boxes;
  std::shared_ptr<SFakeAsioState> driver;
  CFakeDsSystem fake;
  IDsSystem* previousDs = nullptr;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
  CProbe* probe = nullptr;
};

TEST_F(DeviceControlsTest, AnIndexPastTheDirectSoundDevicesChoosesAnAsioDriverAndTheSameIndexClearsIt) {
  auto* ds = Add<CInstStreamDirectSoundOut>(169);
  auto* asio = Add<CInstStreamAsioOut>(160);
  auto* select = Add<CInstAudioSelect>(546);
  ASSERT_TRUE(ds && asio && select);
  root->LinkChildren(probe, 0, select, AudioSelectPins::In::kIndex);
  // Entry 1 of the ASIO list, after the three DirectSound outputs, gives the combined index 3 + 1
  // = 4 used next.
  ASSERT_EQ(GetAsioDriverEntries()[1].name, "Fake Card");

  probe->value = 4;
  // The trigger makes the selector fetch the probe's value and toggle the matching option in the
  // output component it belongs to.
  select->L2R_TriggerId(synth->NextTriggerId(), AudioSelectPins::In::kIndex);
  EXPECT_EQ(asio->GetSelectedIndex(), 1);
  EXPECT_EQ(ds->GetSelectedIndex(), -1);
  // Reported as the combined index, while the ASIO output itself holds 1, its place in the driver
  // list.
  EXPECT_EQ(select->R2L_GetInt(0, 0), 4);
  EXPECT_TRUE(driver->running);
  // The value is still 4: asking for the device already chosen clears it, and the driver is
  // released.
  select->L2R_TriggerId(synth->NextTriggerId(), AudioSelectPins::In::kIndex);
  EXPECT_EQ(asio->GetSelectedIndex(), -1);
  EXPECT_EQ(select->R2L_GetInt(0, 0), -1);
  EXPECT_EQ(driver->alive, 0);

  // Below 3, so the index goes unchanged to the DirectSound output.
  probe->value = 1;
  select->L2R_TriggerId(synth->NextTriggerId(), AudioSelectPins::In::kIndex);
  // The qualified name picks the option selector's own version of this method.
  EXPECT_EQ(ds->CInstOptionSelector::GetSelectedIndex(), 1);
  EXPECT_EQ(select->R2L_GetInt(0, 0), 1);
  // A negative index clears whatever is chosen.
  probe->value = -1;
  select->L2R_TriggerId(synth->NextTriggerId(), AudioSelectPins::In::kIndex);
  EXPECT_EQ(ds->CInstOptionSelector::GetSelectedIndex(), -1);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DeviceControlsTest, SetSampleRateClampsAndFiresWhenTheRateIsNotTheOneAsked) {
  auto* set = Add<CInstSetSampleRate>(556);
  auto* shown = Add<CInstSampleRate>(472);
  ASSERT_TRUE(set && shown);
  root->LinkChildren(probe, 0, set, SetSampleRatePins::In::kRate);
  // The refusal output goes back to the probe, which thus supplies the rate and counts the
  // refusals.
  root->LinkChildren(set, SetSampleRatePins::Out::kRefused, probe, 0);
  struct Case {
    int asked;
    float applied;
    int fired;
  };
  // The rate is held between 1000 and 192000. Asking for 250000 applies 192000 and fires, 500
  // applies 1000 and fires, while exactly 1000 is granted and stays quiet.
  for (const Case& c : std::vector<Case>{{250000, 192000.0f, 1}, {500, 1000.0f, 1}, {1000, 1000.0f, 0}, {48000, 48000.0f, 0}}) {
    probe->fired = 0;
    probe->value = c.asked;
    // Only the set input applies the rate; the number itself is fetched from the probe at that
    // moment.
    set->L2R_TriggerId(synth->NextTriggerId(), SetSampleRatePins::In::kSet);
    EXPECT_EQ(synth->GetAudio().GetSampleRate(), c.applied) << c.asked;
    EXPECT_EQ(shown->R2L_GetFloat(0, 0), c.applied) << c.asked;
    EXPECT_EQ(probe->fired, c.fired) << c.asked;
  }
  // A trigger on the rate input itself does nothing.
  probe->value = 8000;
  // The rate must stay at 48000 from the last case although the probe now offers 8000.
  set->L2R_TriggerId(synth->NextTriggerId(), SetSampleRatePins::In::kRate);
  EXPECT_EQ(synth->GetAudio().GetSampleRate(), 48000.0f);
}

// The rate belongs to an engine and not to the process, so a second engine beside the fixture's
// must keep its own.
TEST_F(DeviceControlsTest, EachEngineShowsItsOwnRate) {
  auto* here = Add<CInstSampleRate>(472);
  CSynth other;
  auto* there = dynamic_cast<CInstSampleRate*>(CreatePrimitive(472, &other, other.GetRootModule(), 1, 1));
  other.GetRootModule()->GetContents()->AddChild(there);
  synth->GetAudio().SetSampleRate(96000.0f, false);
  other.GetAudio().SetSampleRate(22050.0f, false);
  EXPECT_EQ(here->R2L_GetFloat(0, 0), 96000.0f);
  EXPECT_EQ(there->R2L_GetFloat(0, 0), 22050.0f);
}

TEST_F(DeviceControlsTest, ChannelNamesAreTheDirectSoundDevicesPairOrElseTheOpenDriversChannels) {
  auto* ds = Add<CInstStreamDirectSoundOut>(169);
  auto* asioIn = Add<CInstStreamAsioIn>(158);
  auto* names = Add<CInstAudioInOuts>(1162);
  ASSERT_TRUE(ds && asioIn && names);
  // Dereferences the result, so it may be called only for the two outputs that have a list; index
  // 2 gives null and is checked without it.
  auto list = [&](int i) { return *names->R2L_GetStringArray(0, i); };

  // Option 1 is "Out B", whose name is extended for the two sides of the pair.
  ds->ToggleOption(1);
  EXPECT_EQ(list(AudioInOutsPins::Out::kOutputs), (StringArray{"Out B - Left", "Out B - Right"}));
  EXPECT_TRUE(list(AudioInOutsPins::Out::kInputs).empty());

  driver->inputs = 3;
  // Here 1 is the place in the ASIO driver list, not in the combined one.
  asioIn->ToggleOption(1);  // stops DirectSound and clears its choice
  ASSERT_EQ(ds->GetSelectedDeviceId(), -1);
  EXPECT_EQ(list(AudioInOutsPins::Out::kInputs), (StringArray{"Fake In 1", "Fake In 2", "Fake In 3"}));
  EXPECT_TRUE(list(AudioInOutsPins::Out::kOutputs).empty()) << "no ASIO output component";
  EXPECT_EQ(names->R2L_GetStringArray(0, 2), nullptr);

  // The second toggle clears the choice, and with no device left the names are gone too.
  asioIn->ToggleOption(1);
  EXPECT_TRUE(list(AudioInOutsPins::Out::kInputs).empty());
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DeviceControlsTest, DirectSoundInputListAndChoiceFollowTheInputComponent) {
  // The fixture read the device list before these inputs existed, so Initialize has to run again.
  fake.capture = {{"c0", "Mic", true, 2}, {"c1", "Line", false, 2}, {"c2", "Silent", false, 0}};
  CDirectSound::Instance().Initialize();
  CDirectSound::Instance().Terminate();
  auto* devices = Add<CInstDSInDevices>(1061);
  auto* select = Add<CInstDSInSelect>(1062);
  ASSERT_TRUE(devices && select);
  root->LinkChildren(probe, 0, select, DSInSelectPins::In::kIndex);
  // Both components depend on a DirectSound input component in the schematic; without one they
  // report no devices and no choice.
  EXPECT_EQ(devices->R2L_GetInt(0, DSInDevicesPins::Out::kCount), 0) << "no input component yet";
  EXPECT_EQ(select->R2L_GetInt(0, 0), -1);

  // Added after the other two, which must find it without being linked to it.
  auto* in = Add<CInstStreamDirectSoundIn>(552);
  ASSERT_NE(in, nullptr);
  // "Silent" has no channels and is left out, so two of the three remain.
  EXPECT_EQ(devices->R2L_GetInt(0, DSInDevicesPins::Out::kCount), 2) << "devices with input channels only";
  EXPECT_EQ(*devices->R2L_GetStringArray(0, DSInDevicesPins::Out::kNames), (StringArray{"Mic", "Line"}));

  // The same index twice chooses the device and then clears it; a negative one clears the choice.
  probe->value = 1;
  select->L2R_TriggerId(synth->NextTriggerId(), DSInSelectPins::In::kIndex);
  EXPECT_EQ(select->R2L_GetInt(0, 0), 1);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  select->L2R_TriggerId(synth->NextTriggerId(), DSInSelectPins::In::kIndex);
  EXPECT_EQ(select->R2L_GetInt(0, 0), -1);
  // Chooses the device a second time, so the negative index that follows has a choice to clear.
  select->L2R_TriggerId(synth->NextTriggerId(), DSInSelectPins::In::kIndex);
  probe->value = -1;
  select->L2R_TriggerId(synth->NextTriggerId(), DSInSelectPins::In::kIndex);
  EXPECT_EQ(select->R2L_GetInt(0, 0), -1);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DeviceControlsTest, AsioPanelOpensOnlyWithADriverAndReportsWhenNoneIsOpen) {
  auto* asio = Add<CInstStreamAsioOut>(160);
  auto* panel = Add<CInstASIOPanel>(1004);
  ASSERT_TRUE(asio && panel);
  // Making or removing a link must not open the panel by itself.
  EXPECT_FALSE(panel->TriggerOnLinkChange(AsioPanelPins::In::kOpen));
  EXPECT_FALSE(panel->R2L_GetBoolean(0, 0));
  panel->L2R_TriggerId(synth->NextTriggerId(), AsioPanelPins::In::kOpen);
  EXPECT_TRUE(boxes.Texts().empty()) << "no driver chosen: nothing happens";

  asio->ToggleOption(1);
  // The output follows the choice of a driver, so it turns true as soon as the ASIO output has
  // one.
  EXPECT_TRUE(panel->R2L_GetBoolean(0, 0));
  panel->L2R_TriggerId(synth->NextTriggerId(), AsioPanelPins::In::kOpen);
  EXPECT_TRUE(boxes.Texts().empty());
  // Chosen, but the driver is gone (as in the plug-in, where the engine opens no device).
  CAsioHost::Instance().Close();
  panel->L2R_TriggerId(synth->NextTriggerId(), AsioPanelPins::In::kOpen);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "ASIO Error: No driver open");
}

TEST_F(DeviceControlsTest, OfflineModeFollowsTheHostsOfflineRendering) {
  // The playback info is shared by the whole process, so it is reset before the test and again at
  // the end.
  ResetPlaybackInfo();
  auto* offline = Add<CInstOfflineMode>(473);
  ASSERT_NE(offline, nullptr);
  root->LinkChildren(offline, OfflineModePins::Out::kOffline, probe, 0);
  EXPECT_FALSE(offline->R2L_GetBoolean(0, 0));
  // Setting the flag tells nobody; the listeners hear of it through the separate notify call,
  // which is what fires the linked probe.
  SetPlaybackOffline(true);
  NotifyPlaybackInfoListeners();
  EXPECT_TRUE(offline->R2L_GetBoolean(0, 0));
  EXPECT_EQ(probe->fired, 1);
  // Taken out of the schematic it no longer listens; put back, it does again.
  offline->DetachLinks();
  // The flag changes while the component is detached, so the count has to stay at 1.
  SetPlaybackOffline(false);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(probe->fired, 1);
  offline->ReattachLinks();
  probe->fired = 0;  // the restored link itself may fire
  // Turned on again after reattaching, so the one trigger counted comes from this change.
  SetPlaybackOffline(true);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(probe->fired, 1);
  ResetPlaybackInfo();
}

}  // namespace
