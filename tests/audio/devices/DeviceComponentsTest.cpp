// The ASIO and DirectSound output components in a real engine, over the fake driver and the fake
// device system: choosing and clearing a device, the String output, blocks from a code component
// to the driver's samples, pause, the channel connectors kept for their links, and stretches of
// frames written into the components' device buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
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
#include "tests/audio/AudioEngineRig.h"
#include "tests/audio/devices/FakeAsioDriver.h"
#include "tests/audio/devices/FakeDsSystem.h"

namespace {

// Type id from which Constants creates its code component.
constexpr int kCodeId = 154;

// Builds an engine over one fake ASIO driver and one fake DirectSound playback device. The run
// mode, the queue options and the DirectSound system are process-wide, so they are saved here and
// put back at the end.
class DeviceComponentsTest : public ::testing::Test {
 protected:
  DeviceComponentsTest() : savedOptions(CTimedEventQueue::DefaultOptions()), savedMode(RunMode) {
    // Without the tick thread the event queue does not run on its own beside the test, so the test
    // decides when things happen.
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(ERunMode::Editor);
    StartSystem(kSystemClasses);
    driver = InstallFakeAsioDriver("Fake Card");
    fake.playback = {{"p0", "Fake Out", true, 2}};
    // The fake must be in place before Initialize, because the device list is read from it;
    // Terminate then leaves DirectSound closed until a test chooses a device.
    previousDs = SetDsSystem(&fake);
    CDirectSound::Instance().Initialize();
    CDirectSound::Instance().Terminate();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~DeviceComponentsTest() override {
    // The engine goes first, as its components use the host and the fake system. The host is
    // closed before its driver leaves the catalogue, and the saved globals are restored last.
    synth.reset();
    CAsioHost::Instance().Close();
    RemoveAsioDriver("Fake Card");
    SetDsSystem(previousDs);
    SetRunMode(savedMode);
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }
  // Creates a component by type id and adds it to the root module, which must happen before it can
  // be linked. The result is null when the id yields another class, hence the null checks in the
  // tests.
  template <class T>
  T* Add(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 10, 10);
    root->GetContents()->AddChild(inst);
    return dynamic_cast<T*>(inst);
  }
  // A code component whose two stream outputs are constants.
  CInst* Constants(const char* left, const char* right) {
    auto* code = Add<CInstStreamCode>(kCodeId);
    CMultiLineStateData state;
    // With "0.5" and "1.5" the body becomes left = 0.5; right = 1.5; so the streams give the same
    // value in every frame.
    state.text = CString("streamout left, right;\nleft = ") + left + ";\nright = " + right + ";\n";
    code->SetStateData(&state);
    EXPECT_FALSE(code->HasError());
    return code;
  }
  // A stream whose lane 0 is scale times (frame counter + 1); frame faultAt faults before it is
  // written (-1: none).
  CTextStream* Counter(const char* className, float scale, int faultAt = -1) {
    // The code reads the frame counter from ecx. When it equals faultAt, a read from address 0
    // faults before out0 is stored; otherwise counter + 1 is turned into a float, scaled and
    // copied to all four lanes. With scale 0.5 and counter 2 the result is 1.5. The default of -1
    // does not match a counter running up from 0. Nine significant digits carry the scale over
    // exactly.
    CString text;
    text.Format("streamout out0; float one = 1; float scale = %.9g; cmp ecx, %d; jne ok; mov eax, 0; mov eax, [eax]; ok:"
                "movd xmm1, ecx; cvtdq2ps xmm1, xmm1; addps xmm1, one; mulps xmm1, scale; shufps xmm1, xmm1, 0;"
                "movaps out0, xmm1;",
                static_cast<double>(scale), faultAt);
    auto* stream = new CTextStream(synth.get(), root, className, text.GetString(), 0);
    root->GetContents()->AddChild(stream);
    return stream;
  }
  // Index of the fake in the driver catalogue, which is also its option number in the ASIO output;
  // -1 when it is not installed.
  int FakeIndex() const {
    const auto entries = GetAsioDriverEntries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == "Fake Card") return static_cast<int>(i);
    return -1;
  }

  CTimedEventQueue::Options savedOptions;
  ERunMode savedMode;
  MessageBoxRecorder boxes;
  std::shared_ptr<SFakeAsioState> driver;
  // Declared before the engine, so it also outlives it when the members are destroyed.
  CFakeDsSystem fake;
  IDsSystem* previousDs = nullptr;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
};

TEST_F(DeviceComponentsTest, AsioOutputRunsTheSchematicIntoTheDriversSamples) {
  // Set before the driver is chosen, since the channel counts and sample types are taken when it
  // is opened.
  driver->inputs = 0;
  driver->outputs = 2;
  driver->outputTypes = {16, 18};
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->R2L_GetString(0, 0).GetString(), "No audio code compiled");
  // The channel connectors come from the open driver, so without one there are none to link to.
  EXPECT_EQ(out->GetInputCount(), 0);
  // Choosing the option opens the driver, starts it and builds the connectors in one go; a failure
  // would show up as a message box, so the box list is checked first.
  out->ToggleOption(FakeIndex());
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  EXPECT_TRUE(driver->running);
  ASSERT_EQ(out->GetInputCount(), 2);
  EXPECT_STREQ(out->GetInputs()[1]->GetName().GetString(), "Fake Out 2");
  CInst* code = Constants("0.5", "1.5");
  // The two streams are outputs 1 and 2 of the code component.
  root->LinkChildren(code, 1, out, 0);
  root->LinkChildren(code, 2, out, 1);
  synth->GetAudio().CompileAndInitStreams();
  EXPECT_NE(out->R2L_GetString(0, 0).Find("in0="), -1);

  // The callback runs on the test's own thread, so the whole block is finished when it returns.
  driver->callbacks.bufferSwitch(0, true);
  // With no inputs the outputs are buffers 0 and 1, and their halves 0 are at 0 and 2.
  const auto& left = driver->storage[0];
  const auto& right = driver->storage[2];
  int16_t l;
  int32_t r;
  // The last of the 64 frames is read, which shows that the block was filled to its end: byte 126
  // for 16-bit samples and byte 252 for 32-bit ones.
  std::memcpy(&l, left.data() + 2 * 63, 2);
  std::memcpy(&r, right.data() + 4 * 63, 4);
  // 0.5 x 32767 = 16383.5, with the fraction cut off.
  EXPECT_EQ(l, 16383);
  EXPECT_EQ(r, 2147483647) << "1.5 saturates at full scale";
  // Byte 128 is the first one after 64 samples of two bytes and must be untouched.
  EXPECT_EQ(left[2 * 64], 0xab);

  // Clicking the chosen option again clears it and lets the driver go.
  out->ToggleOption(FakeIndex());
  EXPECT_EQ(out->GetSelectedIndex(), -1);
  EXPECT_EQ(driver->alive, 0);
  EXPECT_STREQ(out->R2L_GetString(0, 0).GetString(), "No audio code compiled");
}

TEST_F(DeviceComponentsTest, AsioChannelConnectorsBeyondTheDriverAreHiddenOrKeptForTheirLinks) {
  auto* out = Add<CInstStreamAsioOut>(160);
  // A stored record with four channel inputs and no choice.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Two floats, the chosen option and the connector count, sixteen bytes in all; -1 stands for
    // no choice.
    ar << 12.0f << 8.0f << int32_t{-1} << int32_t{4};
    ar.Close();
  }
  const std::vector<uint8_t> bytes = file.Bytes();
  CMemFile in(bytes.data(), bytes.size());
  CArchive ar(&in, CArchive::load);
  out->LoadState(ar, 161);
  ASSERT_EQ(out->GetInputCount(), 4);
  // The pointers are kept to prove later that these same connector objects return, not new ones in
  // their places.
  CConnectorIn* third = out->GetInputs()[2];
  CConnectorIn* fourth = out->GetInputs()[3];

  driver->outputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  // The driver was opened behind the component's back, so it has to be told to match its
  // connectors to the driver's channels.
  out->RebuildChannels();
  EXPECT_EQ(out->GetInputCount(), 2) << "unlinked connectors beyond the driver are hidden";
  CAsioHost::Instance().Close();

  driver->outputs = 8;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  out->RebuildChannels();
  ASSERT_EQ(out->GetInputCount(), 8);
  EXPECT_EQ(out->GetInputs()[2], third) << "hidden connectors come back first, in their order";
  EXPECT_EQ(out->GetInputs()[3], fourth);
  EXPECT_EQ(out->GetInputs()[3]->GetIndex(), 3);
  CAsioHost::Instance().Close();

  // A linked connector stays when the driver has fewer channels, typed 20 and not applicable.
  CInst* code = Constants("0.1", "0.2");
  // Input 5 is the last of the six that must survive when the driver shrinks to two channels.
  root->LinkChildren(code, 1, out, 5);
  driver->outputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  out->RebuildChannels();
  // Everything up to the linked connector stays, so it keeps its index: 2 to 4 remain as
  // placeholders although they have no links, while 6 and 7 are hidden.
  ASSERT_EQ(out->GetInputCount(), 6);
  EXPECT_EQ(out->GetInputs()[5]->GetDataType(), 20);
  EXPECT_STREQ(out->GetInputs()[4]->GetName().GetString(), "*not applicable");
  EXPECT_STREQ(out->GetInputs()[1]->GetName().GetString(), "Fake Out 2");

  CMemFile saved;
  {
    CArchive store(&saved, CArchive::store);
    out->SaveState(store);
    store.Close();
  }
  const std::vector<uint8_t> record = saved.Bytes();
  // The same four fields as in the stored record above, so the count is at byte 12.
  ASSERT_EQ(record.size(), 16u);
  int32_t count;
  std::memcpy(&count, record.data() + 12, 4);
  EXPECT_EQ(count, 6) << "the record ends with the channel connector count";
}

TEST_F(DeviceComponentsTest, DirectSoundOutputPlaysTheSchematicSaturatedAndSilentWhilePaused) {
  auto* out = Add<CInstStreamDirectSoundOut>(169);
  ASSERT_NE(out, nullptr);
  // One option for the one playback device of the fake.
  ASSERT_EQ(out->GetOptions().size(), 1u);
  CInst* code = Constants("0.5", "1.5");
  root->LinkChildren(code, 1, out, 0);
  root->LinkChildren(code, 2, out, 1);
  // The links are made before the device is chosen, so the schematic is complete when playback
  // starts.
  out->ToggleOption(0);
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  ASSERT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  // The samples are written by another thread, so the record is read under its lock. Left and
  // right alternate, which makes two entries a frame.
  auto writtenFrames = [&] {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    return fake.record.written.size() / 2;
  };
  while (writtenFrames() < 20 * 256) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    const auto& w = fake.record.written;
    // The size is even, so the last frame's left sample is at size - 2 and its right one just
    // after.
    const size_t last = w.size() - 2;
    EXPECT_EQ(w[last], 16383);
    EXPECT_EQ(w[last + 1], 32767) << "1.5 saturates instead of wrapping to a negative sample";
  }
  CDirectSound::Instance().Pause();
  // Twelve blocks of 256 frames, 3072 in all, are allowed to pass before silence is required; the
  // test then waits for twenty more blocks to check.
  const size_t pausedFrom = writtenFrames() + 256 * 12;  // blocks already under way finish first
  while (writtenFrames() < pausedFrom + 20 * 256) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    const auto& w = fake.record.written;
    // Starts at twice the frame number because both channels are checked.
    for (size_t k = 2 * pausedFrom; k < w.size(); ++k) ASSERT_EQ(w[k], 0) << k;
  }
  // Pausing acts on the shared DirectSound instance, so it is undone here or later tests would
  // begin paused.
  CDirectSound::Instance().Resume();
  out->ToggleOption(0);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
  EXPECT_FALSE(CDirectSound::Instance().IsOpen());
}

}  // namespace

namespace {

TEST_F(DeviceComponentsTest, TheDirectSoundOutputWithoutASymbolKeepsItsIdAndGetsTheStereoInputs) {
  // Id 487 creates the same class as 169, so what is checked is that the component reports the id
  // it was created with.
  auto* out = Add<CInstStreamDirectSoundOut>(487);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetTypeId(), 487);
  ASSERT_EQ(out->GetInputCount(), 2);
  EXPECT_EQ(out->GetInputs()[0]->GetDataType(), CT_Mono);
  EXPECT_EQ(out->GetInputs()[1]->GetDataType(), CT_Mono);
  ASSERT_EQ(out->GetOutputCount(), 1);
  EXPECT_EQ(out->GetOutputs()[0]->GetDataType(), CT_String);
}

}  // namespace

namespace {

// Channel c of the ASIO output's buffers, the first frames of it.
std::vector<float> AsioChannel(CInstStreamAsioOut* out, int c, int frames) {
  // Reads channels 0 to c and returns the last one, so c = 2 fills three rows. They start at -1,
  // so a value that was not delivered differs from silence.
  std::vector<std::vector<float>> rows(static_cast<size_t>(c + 1), std::vector<float>(static_cast<size_t>(frames), -1.0f));
  std::vector<float*> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  out->ReadOutputBuffers(pointers.data(), c + 1, frames);
  return rows.back();
}

TEST_F(DeviceComponentsTest, AsioStretchesLandAtTheirBufferIndexOnTheChannelsTheDriverHas) {
  driver->outputs = 3;
  // Opened before the component is added, which therefore has its three connectors from the start.
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_EQ(out->GetInputCount(), 3);
  // The outer channels get streams of different scale and the middle one stays unlinked, so a
  // mix-up of channels would show.
  root->LinkChildren(Counter("AsioCounter", 1.0f), 0, out, 0);
  root->LinkChildren(Counter("AsioHalfCounter", 0.5f), 0, out, 2);
  out->CompileAndInit();
  ASSERT_TRUE(out->IsReady());
  // The arguments are the first buffer index, the number of frames and the number of channels. The
  // counter runs on between stretches: 1 to 3 land at 0 to 2, then 4 and 5 at 3 and 4, then 6 and
  // 7 at 8 and 9, while 5 to 7 stay silent.
  out->RunFrames(0, 3, 3);
  out->RunFrames(3, 2, 3);
  out->RunFrames(8, 2, 2);  // two channels this time: the third keeps what it held
  EXPECT_EQ(AsioChannel(out, 0, 12), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 0, 0}));
  EXPECT_EQ(AsioChannel(out, 1, 12), std::vector<float>(12, 0.0f)) << "an unlinked channel is left alone";
  EXPECT_EQ(AsioChannel(out, 2, 12), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 0, 0, 0, 0, 0, 0, 0}));

  // A stretch reaching past the end keeps its frames inside and writes nothing beyond them (the
  // next channel's buffer follows), and the frame counter still counts every frame.
  constexpr int kLast = CInstStreamAsioOut::kMaxFrames - 1;
  // Seven frames have run so far. Of these three only the first fits and holds 8, but all are
  // counted, so the single frame after them is the eleventh.
  out->RunFrames(kLast, 3, 3);
  out->RunFrames(12, 1, 3);
  const std::vector<float> left = AsioChannel(out, 0, kLast + 1);
  EXPECT_EQ(left[kLast], 8.0f);
  EXPECT_EQ(left[12], 11.0f);
  // Frames 0 and 1 of the next channel are where the two surplus frames would have landed.
  EXPECT_EQ(AsioChannel(out, 1, 2), std::vector<float>(2, 0.0f));
  CAsioHost::Instance().Close();
}

TEST_F(DeviceComponentsTest, AFaultMidStretchKeepsTheFramesBeforeItAndSilencesTheRest) {
  driver->outputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_EQ(out->GetInputCount(), 2);
  // Counter 8 is the ninth frame, the third one of the second stretch below.
  root->LinkChildren(Counter("AsioFaultOnNinth", 1.0f, 8), 0, out, 0);
  // The scale is 0.03125, so counters 6 and 7 give 7 x 0.03125 = 0.21875 and 8 x 0.03125 = 0.25.
  root->LinkChildren(Counter("AsioQuarter", 0.25f / 8.0f, -1), 0, out, 1);
  out->CompileAndInit();
  ASSERT_TRUE(out->IsReady());
  out->RunFrames(0, 6, 2);
  // The first stretch leaves values other than zero in all six frames, so the silence expected
  // after the fault must really have been written over them.
  ASSERT_EQ(AsioChannel(out, 0, 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Counters 6 and 7 run; 8 faults: the rest of the stretch is overwritten with silence.
  out->RunFrames(0, 6, 2);
  EXPECT_EQ(AsioChannel(out, 0, 6), (std::vector<float>{7, 8, 0, 0, 0, 0}));
  // The channel without a fault is silenced from the same frame on, because the fault ends the
  // stretch for all channels.
  EXPECT_EQ(AsioChannel(out, 1, 6), (std::vector<float>{0.21875f, 0.25f, 0, 0, 0, 0}));
  // While the fault stays recorded nothing runs and every frame is silent.
  out->RunFrames(6, 2, 2);
  EXPECT_EQ(AsioChannel(out, 0, 8)[6], 0.0f);
  synth->GetAudio().ClearCodeFault();
  CAsioHost::Instance().Close();
}

TEST_F(DeviceComponentsTest, DirectSoundStretchesInterleaveLeftAndRightAndASideWithoutAValueIsSilent) {
  auto* out = Add<CInstStreamDirectSoundOut>(169);
  ASSERT_NE(out, nullptr);
  // The right side grows at an eighth of the left side's rate, so swapped sides would be noticed.
  root->LinkChildren(Counter("DsCounter", 1.0f / 1024.0f), 0, out, 0);
  root->LinkChildren(Counter("DsEighthOfCounter", 1.0f / 8192.0f), 0, out, 1);
  out->CompileAndInit();
  ASSERT_TRUE(out->IsReady());
  // Two stretches next to each other, with the counter running on from 2, fill the first four
  // frames.
  out->RunFrames(0, 2, 2);
  out->RunFrames(2, 2, 2);
  // k/1024 x 32767 truncated, and the right side's k/8192 x 32767.
  std::vector<int16_t> samples(8);
  out->ConvertOutputSamples(samples.data(), 4);
  // In frame 0 the left is 32767 / 1024 = 31.999, cut to 31, and the right is 32767 / 8192 =
  // 3.9999, cut to 3.
  EXPECT_EQ(samples, (std::vector<int16_t>{31, 3, 63, 7, 95, 11, 127, 15}));

  // Without the right side's link its samples become 0 from the next stretch on; frames past the
  // stretch keep theirs.
  for (CLink* link : std::vector<CLink*>(out->GetInputs()[1]->GetLinks())) {
    // The loop goes over a copy of the link list, so the connector's own list may change as links
    // are taken off and deleted.
    link->Disconnect(true);
    delete link;
  }
  // Compiling again starts the counter from 0, which is why the left side begins at 31 once more.
  out->CompileAndInit();
  out->RunFrames(0, 2, 2);
  out->ConvertOutputSamples(samples.data(), 4);
  // Only frames 0 and 1 were run, so frames 2 and 3 still hold both sides from before.
  EXPECT_EQ(samples, (std::vector<int16_t>{31, 0, 63, 0, 95, 11, 127, 15}));

  // A stretch across the end of the buffer keeps the frames inside it.
  constexpr int kFrames = CInstStreamDirectSoundOut::kBufferFloats / 2;
  // The counter stands at 2, so the one frame that fits gets 3 / 1024 x 32767 = 95.997, cut to 95;
  // the second frame lies outside the buffer.
  out->RunFrames(kFrames - 1, 2, 2);
  std::vector<int16_t> all(static_cast<size_t>(2 * kFrames));
  out->ConvertOutputSamples(all.data(), kFrames);
  EXPECT_EQ(all[all.size() - 2], 95);
  EXPECT_EQ(all[all.size() - 1], 0);
}

}  // namespace
