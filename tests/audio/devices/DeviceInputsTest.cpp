// The ASIO and DirectSound input components in a real engine, over the fake driver and the fake
// device system: device input through their own code into the output components, all four lanes
// of every output, the one driver both ASIO components share, the channel connectors, the listing
// in the String output and the panel button of both ASIO components.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/audiodev/AsioDriverCatalog.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tests/audio/devices/FakeAsioDriver.h"
#include "tests/audio/devices/FakeDsSystem.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

constexpr char kCardName[] = "Fake Input Card";

class DeviceInputsTest : public ::testing::Test {
 protected:
  // The saved options and run mode are process-wide, so the destructor puts them back. Both are
  // changed before the synth is built, and the fake card and device system are installed first
  // too, so the engine starts with them in place.
  DeviceInputsTest() : savedOptions(CTimedEventQueue::DefaultOptions()), savedMode(RunMode) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(ERunMode::Editor);
    StartSystem(kSystemClasses);
    driver = InstallFakeAsioDriver(kCardName);
    fake.playback = {{"p0", "Fake Out", true, 2}};
    fake.capture = {{"c0", "Fake Mic", true, 2}, {"c1", "Fake Line", false, 2}};
    previousDs = SetDsSystem(&fake);
    // The Initialize and Terminate pair runs after the fake system is set, which drops a device
    // list left by an earlier test and has the next user enumerate the fake's devices.
    CDirectSound::Instance().Initialize();
    CDirectSound::Instance().Terminate();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~DeviceInputsTest() override {
    // The synth goes first, while the card and the fake system its components may use still exist.
    // The previous device system returns before the fake member is destroyed.
    synth.reset();
    CAsioHost::Instance().Close();
    RemoveAsioDriver(kCardName);
    SetDsSystem(previousDs);
    SetRunMode(savedMode);
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }
  // Creates a component by type id inside the root module. The result is null if the id builds
  // some other class, so the tests check it before use.
  template <class T>
  T* Add(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 10, 10);
    root->GetContents()->AddChild(inst);
    return dynamic_cast<T*>(inst);
  }
  // Looks the card up by name on each call, because its place depends on what else the catalogue
  // holds. Gives -1 when the card is not listed.
  int CardIndex() const {
    const auto entries = GetAsioDriverEntries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == kCardName) return static_cast<int>(i);
    return -1;
  }
  // The four lanes of an input component's output value in the running sound process.
  std::vector<float> Lanes(CInst* source, int output) {
    CMonoSoundProcess* process = synth->GetAudio().GetActiveSoundProcess();
    EXPECT_NE(process, nullptr);
    if (!process) return {};
    std::vector<float> lanes(4);
    // The 16 bytes are four floats of four bytes, one per lane, read straight from the process's
    // data block at the output's offset.
    std::memcpy(lanes.data(), process->GetData() + source->R2L_GetOffset(0, output), 16);
    return lanes;
  }
  // The index counts halves: twice the buffer record plus the half, so 3 is half 1 of the second
  // record. The samples must fit in that half, since the copy has no bound of its own.
  void SetFloats(int storageIndex, const std::vector<float>& samples) {
    std::memcpy(driver->storage[static_cast<size_t>(storageIndex)].data(), samples.data(), 4 * samples.size());
  }
  std::vector<float> Floats(int storageIndex, int count) {
    std::vector<float> samples(static_cast<size_t>(count));
    std::memcpy(samples.data(), driver->storage[static_cast<size_t>(storageIndex)].data(), 4 * samples.size());
    return samples;
  }

  CTimedEventQueue::Options savedOptions;
  ERunMode savedMode;
  MessageBoxRecorder boxes;
  std::shared_ptr<SFakeAsioState> driver;
  CFakeDsSystem fake;
  IDsSystem* previousDs = nullptr;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
};

TEST_F(DeviceInputsTest, AsioInputFeedsTheSchematicFrameByFrameAndTheOutputShowsTheSameDriver) {
  driver->inputs = 2;
  driver->outputs = 2;
  auto* in = Add<CInstStreamAsioIn>(158);
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->GetOutputCount(), 0);
  // One toggle on the input opens the card. The output has to pick up the same choice by itself,
  // with its channels, which the next checks confirm.
  in->ToggleOption(CardIndex());
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  EXPECT_EQ(driver->created, 1) << "the output follows the input's choice without a second open";
  EXPECT_EQ(out->GetSelectedIndex(), CardIndex());
  ASSERT_EQ(in->GetOutputCount(), 2);
  EXPECT_STREQ(in->GetOutputs()[1]->GetName().GetString(), "Fake In 2");
  ASSERT_EQ(out->GetInputCount(), 2);
  // Crossed over: input channel 1 plays on output channel 2 and the other way round.
  root->LinkChildren(in, 0, out, 1);
  root->LinkChildren(in, 1, out, 0);
  // Compiling comes after both links are made, so the running process contains the crossed
  // connections.
  synth->GetAudio().CompileAndInitStreams();

  // With 64 frames the first ramp ends at 0.63 and the second at -0.187. The two never hold the
  // same value at the same frame, so a swapped channel shows.
  const int frames = driver->preferred;
  std::vector<float> first(static_cast<size_t>(frames)), second(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    first[static_cast<size_t>(f)] = 0.01f * static_cast<float>(f);
    second[static_cast<size_t>(f)] = -0.25f + 0.001f * static_cast<float>(f);
  }
  // Storage: two halves per buffer record, the input records first.
  SetFloats(0, first);
  // With two inputs and two outputs the records are in 1, in 2, out 1, out 2. Half 0 of each is
  // therefore storage 0, 2, 4 and 6.
  SetFloats(2, second);
  // The switch is called on the test's own thread, so the output halves can be read as soon as it
  // returns.
  driver->callbacks.bufferSwitch(0, true);
  EXPECT_EQ(Floats(4, frames), second);
  EXPECT_EQ(Floats(6, frames), first);
  // The String output lists the programs: the input's per-frame loads are in the per-frame one.
  const std::string status = out->R2L_GetString(0, 0).GetString();
  const size_t init = status.find("\r\n***** Init ***** \r\n");
  const size_t perFrame = status.find("\r\n***** Sample Rate ***** \r\n");
  ASSERT_NE(init, std::string::npos) << status;
  ASSERT_NE(perFrame, std::string::npos) << status;
  EXPECT_NE(status.find("in1=", 0), std::string::npos);
  // A tab and comment marker found after the init heading but before the per-frame heading must
  // belong to the init program's listing.
  EXPECT_LT(status.find("\t//", init), perFrame) << "the init program is listed";
  EXPECT_NE(status.find("shufps", perFrame), std::string::npos) << status.substr(perFrame);

  // The last frame sits in all four lanes of each output, and nothing else moved.
  EXPECT_EQ(Lanes(in, 0), std::vector<float>(4, first.back()));
  EXPECT_EQ(Lanes(in, 1), std::vector<float>(4, second.back()));

  // The next block starts reading at frame 0 again.
  SetFloats(1, second);
  // The ramps trade places for half 1, so samples left over from the first block cannot pass for
  // the new ones. Its output halves are storage 5 and 7.
  SetFloats(3, first);
  driver->callbacks.bufferSwitch(1, true);
  EXPECT_EQ(Floats(5, frames), first);
  EXPECT_EQ(Floats(7, frames), second);

  // Clearing the input's choice stops the driver for both and silences the input.
  in->ToggleOption(CardIndex());
  EXPECT_EQ(driver->alive, 0);
  EXPECT_EQ(out->GetSelectedIndex(), -1);
  EXPECT_EQ(in->ChannelBuffer(0)[3], 0.0f);
}

TEST_F(DeviceInputsTest, AsioInputOutputsBeyondTheDriverAreHiddenOrKeptForTheirLinks) {
  auto* in = Add<CInstStreamAsioIn>(158);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // The stored record is four fields of four bytes, the last being the number of outputs. It is
    // loaded with no driver open, so the four outputs come from the record alone.
    ar << 12.0f << 8.0f << int32_t{-1} << int32_t{4};
    ar.Close();
  }
  const std::vector<uint8_t> bytes = file.Bytes();
  CMemFile stored(bytes.data(), bytes.size());
  CArchive ar(&stored, CArchive::load);
  in->LoadState(ar, 161);
  ASSERT_EQ(in->GetOutputCount(), 4);
  CConnectorOut* third = in->GetOutputs()[2];
  CConnectorOut* fourth = in->GetOutputs()[3];

  // The fake reports its channel count when asked, so the number is changed before each open. None
  // of the four outputs has a link here, so those beyond the second may be hidden.
  driver->inputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(CardIndex(), nullptr));
  in->RebuildChannels();
  EXPECT_EQ(in->GetOutputCount(), 2);
  CAsioHost::Instance().Close();

  // Going from two to eight needs six more outputs: the two hidden ones return at positions 2 and
  // 3 and four more follow. Comparing pointers proves they are the same objects.
  driver->inputs = 8;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(CardIndex(), nullptr));
  in->RebuildChannels();
  ASSERT_EQ(in->GetOutputCount(), 8);
  EXPECT_EQ(in->GetOutputs()[2], third) << "hidden outputs come back first, in their order";
  EXPECT_EQ(in->GetOutputs()[3], fourth);
  CAsioHost::Instance().Close();

  auto* out = Add<CInstStreamDirectSoundOut>(169);
  // A link on the fourth output changes the outcome for a two-channel driver: outputs up to the
  // linked one stay, so four remain instead of two. The unlinked third is kept too, which leaves
  // the fourth at its position.
  root->LinkChildren(in, 3, out, 0);
  driver->inputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(CardIndex(), nullptr));
  in->RebuildChannels();
  ASSERT_EQ(in->GetOutputCount(), 4);
  EXPECT_EQ(in->GetOutputs()[3]->GetDataType(), 20);
  EXPECT_STREQ(in->GetOutputs()[2]->GetName().GetString(), "*not applicable");
  EXPECT_STREQ(in->GetOutputs()[1]->GetName().GetString(), "Fake In 2");

  CMemFile saved;
  {
    CArchive store(&saved, CArchive::store);
    in->SaveState(store);
    store.Close();
  }
  const std::vector<uint8_t> record = saved.Bytes();
  ASSERT_EQ(record.size(), 16u);
  int32_t count;
  std::memcpy(&count, record.data() + 12, 4);
  EXPECT_EQ(count, 4) << "the record ends with the output count";
}

TEST_F(DeviceInputsTest, DirectSoundInputBlockIsReadFromItsStartIntoBothOutputs) {
  auto* in = Add<CInstStreamDirectSoundIn>(552);
  auto* out = Add<CInstStreamDirectSoundOut>(169);
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(in->GetOptions().size(), 2u);
  EXPECT_STREQ(in->GetOptions()[1].GetString(), "Fake Line");
  root->LinkChildren(in, 0, out, 0);
  root->LinkChildren(in, 1, out, 1);
  // The two rows belong to different lists: row 0 here is a playback device, while row 1 on the
  // input is the second capture device.
  out->ToggleOption(0);
  in->ToggleOption(1);
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  ASSERT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  // Equality alone would also hold with both values at -1, so the next check is needed to show
  // that a device was really chosen.
  EXPECT_EQ(in->GetSelectedIndex(), in->GetSelectedDeviceId());
  EXPECT_GE(in->GetSelectedDeviceId(), 0);
  // The stream's own blocks stop; the test runs blocks by hand.
  CDirectSound::Instance().Pause();
  // Gives a block already under way time to end before the test drives the same engine from its
  // own thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  constexpr int kFrames = 256;
  // Interleaved stereo: the left side climbs from -12800 to 12700 and the right falls from 7 to
  // -25493. Both stay inside 16 bits and no two frames are alike, so a shifted read is noticed.
  std::vector<int16_t> captured(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    captured[2 * f] = static_cast<int16_t>(100 * f - 12800);
    captured[2 * f + 1] = static_cast<int16_t>(7 - 100 * f);
  }
  // The filler is 21845, above every captured sample, so a sample the engine leaves unwritten
  // fails the comparison.
  std::vector<int16_t> played(2 * kFrames, 0x5555);
  // The second pass matters: a read position that ran on from the first block instead of returning
  // to the start would fail here. Each capture must precede the processing that consumes it.
  for (int block = 0; block < 2; ++block) {
    synth->GetAudio().CaptureDirectSoundInput(captured.data(), kFrames);
    synth->GetAudio().ProcessDirectSoundBlock(played.data(), kFrames);
    // Over 32767 in, times 32767 out and truncated: within one step of what was captured.
    for (int k = 0; k < 2 * kFrames; ++k) ASSERT_NEAR(played[k], captured[k], 1) << "block " << block << " sample " << k;
  }
  // After a block the lanes hold its last frame, number 255: 12700 / 32767 on the left and -25493
  // / 32767 on the right.
  EXPECT_EQ(Lanes(in, 0), std::vector<float>(4, static_cast<float>(captured[2 * kFrames - 2]) / 32767.0f));
  EXPECT_EQ(Lanes(in, 1), std::vector<float>(4, static_cast<float>(captured[2 * kFrames - 1]) / 32767.0f));
  CDirectSound::Instance().Resume();

  // Clearing the input keeps the output running alone; the input's samples are gone.
  in->ToggleOption(1);
  EXPECT_EQ(in->GetSelectedDeviceId(), -1);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  // With the input already cleared, the output was the last user of the stream, so clearing it
  // stops the driver state altogether.
  out->ToggleOption(0);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
}

// Type ids 500 and 552 both create the same input class. The component must report the id it was
// created with, and its two mono outputs exist before any device is chosen.
TEST_F(DeviceInputsTest, TheDirectSoundInputWithoutASymbolKeepsItsIdAndGetsTheStereoOutputs) {
  auto* in = Add<CInstStreamDirectSoundIn>(500);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->GetTypeId(), 500);
  ASSERT_EQ(in->GetOutputCount(), 2);
  EXPECT_EQ(in->GetOutputs()[0]->GetDataType(), CT_Mono);
  EXPECT_EQ(in->GetOutputs()[1]->GetDataType(), CT_Mono);
  EXPECT_EQ(in->GetInputCount(), 0);
}

// Both components are built with null pointers in place of synth and parent. A toggle must leave
// the choice at -1, and the zero count shows that the card's factory was never run.
TEST_F(DeviceInputsTest, WithoutAnEngineAChoiceIsIgnored) {
  CInstStreamAsioIn asio(158, nullptr, nullptr, 0, 0);
  CInstStreamDirectSoundIn ds(552, nullptr, nullptr, 0, 0);
  asio.ToggleOption(CardIndex());
  ds.ToggleOption(0);
  EXPECT_EQ(asio.GetSelectedIndex(), -1);
  EXPECT_EQ(ds.GetSelectedIndex(), -1);
  EXPECT_EQ(driver->created, 0);
}

// The panel button of both ASIO components: its colours follow the choice, and a click on it
// opens the driver's control panel (the output also restarts the driver) instead of a row.
TEST_F(DeviceInputsTest, AsioPanelButtonShowsTheChoiceAndOpensTheControlPanel) {
  twtest::UseTestFonts();
  constexpr float kScale = 40.0f;
  constexpr Gdiplus::ARGB kIdle = 0xFFDCDCDC, kIdleIcon = 0xFF404040, kActive = 0xFF4078FF, kActiveIcon = 0xFFFFFFFF;
  auto* in = Add<CInstStreamAsioIn>(158);
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_TRUE(in && out);
  struct Side {
    CInstOptionSelector* component;
    float left;  // the button's left edge inside the component
  };
  twtest::DrawingCase drawing;
  // Draws the component on black and samples three points of its button, whose top is two units
  // above the end of the rows. At 40 pixels per unit, x 0.8 on the input's button lands on pixel
  // column (0.5 + 0.8) * 40 = 52.
  auto check = [&](const Side& side, bool active, const std::string& name) {
    const float top = side.component->GetRowsHeight() - 2.0f;
    Gdiplus::Bitmap* bitmap = drawing.NewBitmap(name, static_cast<int>(16 * kScale),
                                                static_cast<int>((top + 3.0f) * kScale), 0xFF000000);
    Gdiplus::Graphics g(bitmap);
    side.component->DrawBody(&g, Gdiplus::PointF(0.0f, 0.0f), kScale);
    auto px = [&](float x) { return static_cast<int>((side.left + x) * kScale); };
    auto py = [&](float y) { return static_cast<int>((top + y) * kScale); };
    // Inside the disc away from the icon, and the middle of the icon's bar.
    EXPECT_PIXEL_NEAR(bitmap, px(0.8f), py(0.35f), active ? kActive : kIdle, 8);
    EXPECT_PIXEL_NEAR(bitmap, px(0.8f), py(0.8f), active ? kActiveIcon : kIdleIcon, 8);
    // Outside the disc's corner nothing is drawn.
    EXPECT_PIXEL_NEAR(bitmap, px(0.05f), py(0.05f), 0xFF000000, 8);
  };
  const Side inSide{in, 0.5f};
  // The output's button is placed from the right edge and so follows the component's width,
  // whereas the input's has a fixed left offset.
  const Side outSide{out, out->GetWidth() - 2.1f};
  check(inSide, false, "input-idle");
  check(outSide, false, "output-idle");
  auto click = [&](const Side& side) {
    CGuiMouseEvent event;
    event.kind = GMEK_LeftDown;
    const float top = side.component->GetRowsHeight() - 2.0f;
    // The mouse event carries the position with the component's own X and Y added, while
    // HitTestGui takes a point relative to the component. The button counts as hit only while a
    // driver is chosen.
    event.position = Gdiplus::PointF(static_cast<float>(side.component->GetX()) + side.left + 0.8f,
                                     static_cast<float>(side.component->GetY()) + top + 0.8f);
    EXPECT_EQ(side.component->HitTestGui(Gdiplus::PointF(side.left + 0.8f, top + 0.8f)) != 0,
              side.component->GetSelectedIndex() >= 0);
    side.component->OnMouseEvent(&event);
  };
  click(inSide);
  EXPECT_EQ(driver->panels, 0) << "without a driver the button does nothing";
  EXPECT_EQ(in->GetSelectedIndex(), -1);

  in->ToggleOption(CardIndex());
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  check(inSide, true, "input-active");
  check(outSide, true, "output-active");
  click(inSide);
  EXPECT_EQ(driver->panels, 1);
  EXPECT_EQ(driver->created, 1);
  EXPECT_EQ(in->GetSelectedIndex(), CardIndex()) << "the click did not reach the rows";
  // The created count tells the two buttons apart: the input's click left it at 1, while this one
  // must raise it to 2 and still end with the driver running and the same card chosen.
  click(outSide);
  EXPECT_EQ(driver->panels, 2);
  EXPECT_EQ(driver->created, 2) << "the output component opens the driver again after its panel";
  EXPECT_TRUE(driver->running);
  EXPECT_EQ(out->GetSelectedIndex(), CardIndex());
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
