// The ASIO and DirectSound output components in a real engine, over the fake driver and the fake
// device system: choosing and clearing a device, the String output, blocks from a code component
// to the driver's samples, pause, and the channel connectors kept for their links.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/InstStreamCode.h"
#include "codeedit/MultiLineStateData.h"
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
#include "platform/ui/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tests/audio/devices/FakeAsioDriver.h"
#include "tests/audio/devices/FakeDsSystem.h"

namespace {

constexpr int kCodeId = 154;

class DeviceComponentsTest : public ::testing::Test {
 protected:
  DeviceComponentsTest() : savedOptions(CTimedEventQueue::DefaultOptions()), savedMode(RunMode) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(ERunMode::Editor);
    StartSystem(kSystemClasses);
    driver = InstallFakeAsioDriver("Fake Card");
    fake.playback = {{"p0", "Fake Out", true, 2}};
    previousDs = SetDsSystem(&fake);
    CDirectSound::Instance().Initialize();
    CDirectSound::Instance().Terminate();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~DeviceComponentsTest() override {
    synth.reset();
    CAsioHost::Instance().Close();
    RemoveAsioDriver("Fake Card");
    SetDsSystem(previousDs);
    SetRunMode(savedMode);
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }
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
    state.text = CString("streamout left, right;\nleft = ") + left + ";\nright = " + right + ";\n";
    code->SetStateData(&state);
    EXPECT_FALSE(code->HasError());
    return code;
  }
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
  CFakeDsSystem fake;
  IDsSystem* previousDs = nullptr;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
};

TEST_F(DeviceComponentsTest, AsioOutputRunsTheSchematicIntoTheDriversSamples) {
  driver->inputs = 0;
  driver->outputs = 2;
  driver->outputTypes = {16, 18};
  auto* out = Add<CInstStreamAsioOut>(160);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->R2L_GetString(0, 0).GetString(), "No audio code compiled");
  EXPECT_EQ(out->GetInputCount(), 0);
  out->ToggleOption(FakeIndex());
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  EXPECT_TRUE(driver->running);
  ASSERT_EQ(out->GetInputCount(), 2);
  EXPECT_STREQ(out->GetInputs()[1]->GetName().GetString(), "Fake Out 2");
  CInst* code = Constants("0.5", "1.5");
  root->LinkChildren(code, 1, out, 0);
  root->LinkChildren(code, 2, out, 1);
  synth->GetAudio().CompileAndInitStreams();
  EXPECT_NE(out->R2L_GetString(0, 0).Find("in0="), -1);

  driver->callbacks.bufferSwitch(0, true);
  const auto& left = driver->storage[0];
  const auto& right = driver->storage[2];
  int16_t l;
  int32_t r;
  std::memcpy(&l, left.data() + 2 * 63, 2);
  std::memcpy(&r, right.data() + 4 * 63, 4);
  EXPECT_EQ(l, 16383);
  EXPECT_EQ(r, 2147483647) << "1.5 saturates at full scale";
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
    ar << 12.0f << 8.0f << int32_t{-1} << int32_t{4};
    ar.Close();
  }
  const std::vector<uint8_t> bytes = file.Bytes();
  CMemFile in(bytes.data(), bytes.size());
  CArchive ar(&in, CArchive::load);
  out->LoadState(ar, 161);
  ASSERT_EQ(out->GetInputCount(), 4);
  CConnectorIn* third = out->GetInputs()[2];
  CConnectorIn* fourth = out->GetInputs()[3];

  driver->outputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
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
  root->LinkChildren(code, 1, out, 5);
  driver->outputs = 2;
  ASSERT_TRUE(CAsioHost::Instance().OpenDriver(FakeIndex(), nullptr));
  out->RebuildChannels();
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
  ASSERT_EQ(record.size(), 16u);
  int32_t count;
  std::memcpy(&count, record.data() + 12, 4);
  EXPECT_EQ(count, 6) << "the record ends with the channel connector count";
}

TEST_F(DeviceComponentsTest, DirectSoundOutputPlaysTheSchematicSaturatedAndSilentWhilePaused) {
  auto* out = Add<CInstStreamDirectSoundOut>(169);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->GetOptions().size(), 1u);
  CInst* code = Constants("0.5", "1.5");
  root->LinkChildren(code, 1, out, 0);
  root->LinkChildren(code, 2, out, 1);
  out->ToggleOption(0);
  ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  ASSERT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  auto writtenFrames = [&] {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    return fake.record.written.size() / 2;
  };
  while (writtenFrames() < 20 * 256) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    const auto& w = fake.record.written;
    const size_t last = w.size() - 2;
    EXPECT_EQ(w[last], 16383);
    EXPECT_EQ(w[last + 1], 32767) << "1.5 saturates instead of wrapping to a negative sample";
  }
  CDirectSound::Instance().Pause();
  const size_t pausedFrom = writtenFrames() + 256 * 12;  // blocks already under way finish first
  while (writtenFrames() < pausedFrom + 20 * 256) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    const auto& w = fake.record.written;
    for (size_t k = 2 * pausedFrom; k < w.size(); ++k) ASSERT_EQ(w[k], 0) << k;
  }
  CDirectSound::Instance().Resume();
  out->ToggleOption(0);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
  EXPECT_FALSE(CDirectSound::Instance().IsOpen());
}

}  // namespace

namespace {

TEST_F(DeviceComponentsTest, TheDirectSoundOutputWithoutASymbolKeepsItsIdAndGetsTheStereoInputs) {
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
