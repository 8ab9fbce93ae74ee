/*
 * Exercises the MIDI device tables against an in-memory back end, where bytes sent to output i
 * come back at input i and are parsed into messages for a recording receiver. The tests cover the
 * byte stream in both directions, buffer lifetimes, slot bounds, sharing of devices between
 * engines and the reporting of send failures. Messages are expected as soon as the feeding or
 * sending call returns, while buffers are released by a worker, so their counts are waited for.
 * The last test asks the ALSA back end itself how it behaves without a sequencer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/midi/MidiDevices.h"
#include "platform/base/UiThread.h"
#include "platform/midi/AlsaMidiBackend.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

// Stands in for an engine: its address is also the user identity under which devices are opened
// and released. The lock covers the writes only; the tests read the lists directly once delivery
// is over.
class CRecordingReceiver : public IMIDIInReceiver {
 public:
  void ReceiveMidi(int device, CMidiMessage* message) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    devices.push_back(device);
    // Copied, so that the record does not depend on the message living on after the call.
    messages.push_back(*message);
  }
  void ReceiveMidiError(int, CMidiMessage* message) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    errors.push_back(*message);
  }
  std::vector<int> devices;
  std::vector<CMidiMessage> messages;
  std::vector<CMidiMessage> errors;

 private:
  std::mutex m_mutex;
};

// Installs an in-memory back end with two inputs and two outputs, output i looped into input i.
class MidiDevices : public ::testing::Test {
 protected:
  MidiDevices() : backend({"In A", "In B"}, {"Out A", "Out B"}) {
    // The back end goes in before the tables are reset, so that devices are opened on it and not
    // on the previous one.
    previous = SetMidiBackend(&backend);
    ResetMidiDeviceTables();
    backend.Loop(0, 0);
    backend.Loop(1, 1);
  }
  ~MidiDevices() override {
    // Reset while the in-memory back end is still installed and alive, since open devices refer to
    // it.
    ResetMidiDeviceTables();
    SetMidiBackend(previous);
  }
  static CMidiMessage Sysex(std::vector<uint8_t> bytes) { return CMidiMessage(std::move(bytes)); }
  static bool WaitFor(const std::function<bool()>& done) { return twtest::WaitUntil(done); }

  CMemoryMidiBackend backend;
  IMidiBackend* previous;
  CRecordingReceiver receiver;
};

}  // namespace

TEST_F(MidiDevices, RoundTripWithRunningStatusAndSysex) {
  ASSERT_TRUE(OpenMidiInDevice(&receiver, 1));
  ASSERT_TRUE(OpenMidiOutDevice(1));
  std::vector<uint8_t> longSysex(2500, 0x11);
  longSysex.front() = 0xF0;
  longSysex.back() = 0xF7;
  std::vector<CMidiMessage> sent = {CMidiMessage(0x92, 60, 100), CMidiMessage(0x92, 64, 90), CMidiMessage(0xB2, 7, 127),
                                    Sysex({0xF0, 0x43, 0x10, 0x4C, 0xF7}), CMidiMessage(0xB2, 7, 0),
                                    Sysex(longSysex)};
  for (CMidiMessage& m : sent) EXPECT_TRUE(SendMidiOutDevice(1, &m));

  // The second note-on and the control change after the sysex travel without their status byte
  // only where running status allows it.
  const std::vector<uint8_t> wire = backend.SentBytes(1);
  // The second note-on shares the status 0x92 with the first and goes out as 64, 90. The last
  // control change repeats 0xB2, although it was also the last channel status, because a sysex in
  // between ends running status. These are the first 16 bytes; the long sysex follows them.
  const std::vector<uint8_t> head = {0x92, 60, 100, 64, 90, 0xB2, 7, 127, 0xF0, 0x43, 0x10, 0x4C, 0xF7, 0xB2, 7, 0};
  ASSERT_GE(wire.size(), head.size());
  EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + static_cast<long>(head.size())), head);

  ASSERT_EQ(receiver.messages.size(), 8u);  // the long sysex arrives in three pieces
  for (int i = 0; i < 5; ++i) EXPECT_EQ(receiver.messages[i], sent[i]) << i;
  std::vector<uint8_t> joined;
  // With at most 1000 bytes in a piece, 2500 bytes need three; together with the five messages
  // before them that makes eight. Only the joined pieces equal what was sent.
  for (int i = 5; i < 8; ++i) {
    EXPECT_LE(receiver.messages[i].GetSysexLength(), 1000);
    joined.insert(joined.end(), receiver.messages[i].GetSysEx().begin(), receiver.messages[i].GetSysEx().end());
  }
  EXPECT_EQ(joined, longSysex);
  EXPECT_EQ(receiver.devices, std::vector<int>(8, 1));
  EXPECT_TRUE(receiver.errors.empty());
  // Buffers that came back are freed by the device's worker; one stays with the back end.
  EXPECT_TRUE(WaitFor([] { return GetMidiInDeviceSlot(1)->QueuedBufferCount() == 1; }));
  EXPECT_TRUE(WaitFor([] { return GetMidiOutDeviceSlot(1)->QueuedBufferCount() == 0; }));
}

TEST_F(MidiDevices, InputStreamRulesAndErrors) {
  ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
  // Running status, a clock byte inside a message, a stray data byte after a system message.
  backend.FeedInput(0, {0x90, 0x3C, 0x64, 0x3E, 0xF8, 0x00, 0xF6, 0x22});
  // 3E starts a second note-on under the running status 0x90. The clock F8 is delivered at once,
  // ahead of the note it interrupts, which 00 then completes. F6 ends running status, so 22
  // belongs to nothing and becomes the error.
  ASSERT_EQ(receiver.messages.size(), 4u);
  // The packed form holds the status in the lowest byte, then the first and second data bytes: 90,
  // 3C, 64 gives 0x00643C90.
  EXPECT_EQ(receiver.messages[0].GetShortMsg(), 0x00643C90u);
  EXPECT_EQ(receiver.messages[1].GetStatusByte(), 0xF8);
  EXPECT_EQ(receiver.messages[2].GetShortMsg(), 0x00003E90u);
  EXPECT_EQ(receiver.messages[3].GetStatusByte(), 0xF6);
  ASSERT_EQ(receiver.errors.size(), 1u);
  EXPECT_EQ(receiver.errors[0].GetShortMsg() & 0xFF, 0x22u);

  // A broken sysex goes to the error notice; no sysex after it, short messages still arrive.
  receiver.messages.clear();
  // Status 0x80 cuts the first sysex short, so F0 01 02 is reported as the error, and 80 40 00
  // still arrives as a message. The complete sysex F0 05 F7 after it is not delivered.
  backend.FeedInput(0, {0xF0, 0x01, 0x02, 0x80, 0x40, 0x00, 0xF0, 0x05, 0xF7});
  // Only the messages were cleared, so the stray byte's error from above still counts as the first
  // of the two.
  ASSERT_EQ(receiver.errors.size(), 2u);
  EXPECT_EQ(receiver.errors[1].GetSysEx(), std::vector<uint8_t>({0xF0, 0x01, 0x02}));
  ASSERT_EQ(receiver.messages.size(), 1u);
  EXPECT_EQ(receiver.messages[0].GetShortMsg(), 0x00004080u);
}

TEST_F(MidiDevices, BufferFailureInsideTheCallbackIsReportedAsError) {
  ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
  // Giving a buffer back after the sysex now fails. The sysex itself and the note after it are
  // still delivered, and the failure adds one error that is no sysex and has status 0.
  backend.FailAddBuffer(kMidiErrNoMemory);
  backend.FeedInput(0, {0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x7F});
  backend.FailAddBuffer(0);
  ASSERT_EQ(receiver.messages.size(), 2u);
  EXPECT_EQ(receiver.messages[0].GetSysEx(), std::vector<uint8_t>({0xF0, 0x01, 0xF7}));
  ASSERT_EQ(receiver.errors.size(), 1u);
  EXPECT_FALSE(receiver.errors[0].IsSysEx());
  EXPECT_EQ(receiver.errors[0].GetStatus(), 0);
}

TEST_F(MidiDevices, OutputSysexIsSentFromACopy) {
  ASSERT_TRUE(OpenMidiOutDevice(0));
  // Unhooks output 0 from input 0, so the held sysex is not fed back.
  backend.Loop(0, -1);
  backend.HoldLongOutputs(true);
  {
    CMidiMessage m = Sysex({0xF0, 0x7D, 0x55, 0xF7});
    EXPECT_TRUE(SendMidiOutDevice(0, &m));
    // Overwriting the bytes before the message dies makes a shared buffer show up as 0xEE in the
    // sent bytes.
    m.SetSysex(std::vector<uint8_t>(4, 0xEE));
  }  // the message is gone before the back end reads its bytes
  EXPECT_EQ(backend.PendingLongOutputs(), 1);
  EXPECT_EQ(GetMidiOutDeviceSlot(0)->QueuedBufferCount(), 1u);
  backend.ReleaseLongOutputs();
  EXPECT_EQ(backend.SentBytes(0), std::vector<uint8_t>({0xF0, 0x7D, 0x55, 0xF7}));
  EXPECT_TRUE(WaitFor([] { return GetMidiOutDeviceSlot(0)->QueuedBufferCount() == 0; }));
}

TEST_F(MidiDevices, TableBoundsAndUnsendableMessages) {
  EXPECT_EQ(GetMidiInDeviceCount(), 2);
  EXPECT_EQ(GetMidiOutDeviceCount(), 2);
  EXPECT_EQ(GetMidiInDeviceName(1), CString("In B"));
  EXPECT_EQ(GetMidiOutDeviceName(5), CString());
  EXPECT_FALSE(OpenMidiInDevice(&receiver, 100));
  // With two devices, index 2 is the first one out of range.
  EXPECT_FALSE(OpenMidiInDevice(&receiver, 2));
  EXPECT_FALSE(OpenMidiOutDevice(2));
  EXPECT_EQ(GetMidiInDeviceSlot(2), nullptr);
  CMidiMessage empty(0x00, 0, 0, 0);
  EXPECT_FALSE(SendMidiOutDevice(0, &empty));  // no device in the slot
  EXPECT_FALSE(SendMidiOutDevice(-1, &empty));
  ASSERT_TRUE(OpenMidiOutDevice(0));
  // A message without a status succeeds on an open device but puts no bytes on the wire.
  EXPECT_TRUE(SendMidiOutDevice(0, &empty));
  EXPECT_TRUE(backend.SentBytes(0).empty());
  // A failed open clears the slot; the next attempt starts afresh.
  backend.FailOpenInput(kMidiErrAllocated);
  EXPECT_FALSE(OpenMidiInDevice(&receiver, 0));
  EXPECT_EQ(GetMidiInDeviceSlot(0), nullptr);
  backend.FailOpenInput(0);
  EXPECT_TRUE(OpenMidiInDevice(&receiver, 0));
}

TEST_F(MidiDevices, DevicesStayOpenWhileAnotherEngineUsesThem) {
  CRecordingReceiver other;
  ASSERT_TRUE(OpenMidiInDevice(&other, 0));
  ASSERT_TRUE(OpenMidiOutDevice(0, &other));
  ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
  ASSERT_TRUE(OpenMidiOutDevice(0, &receiver));
  ASSERT_TRUE(OpenMidiInDevice(&receiver, 1));

  // Input 0 and output 0 have a second user and stay open; input 1 was opened by this receiver
  // alone and closes.
  ReleaseMidiDevices(&receiver);
  EXPECT_TRUE(backend.IsInputOpen(0));
  EXPECT_TRUE(backend.IsOutputOpen(0));
  EXPECT_FALSE(backend.IsInputOpen(1));
  // The device's input goes back to the engine that still uses it.
  backend.FeedInput(0, {0x90, 0x40, 0x40});
  EXPECT_EQ(other.messages.size(), 1u);
  EXPECT_TRUE(receiver.messages.empty());

  ReleaseMidiDevices(&other);
  EXPECT_EQ(backend.OpenInputCount(), 0);
  EXPECT_EQ(backend.OpenOutputCount(), 0);
}

namespace {
// Takes the thread that creates it as the UI thread and only queues posted work, so the test
// decides when it runs.
class CThreadDispatcher : public IUiThreadDispatcher {
 public:
  bool IsUiThread() const override { return std::this_thread::get_id() == ui; }
  void Post(std::function<void()> work) override { posted.push_back(std::move(work)); }
  std::thread::id ui = std::this_thread::get_id();
  std::vector<std::function<void()>> posted;
};
}  // namespace

TEST_F(MidiDevices, SendFailureOffTheUiThreadIsPostedAsMessageBox) {
  MessageBoxRecorder boxes;
  CThreadDispatcher dispatcher;
  IUiThreadDispatcher* before = SetUiThreadDispatcher(&dispatcher);
  ASSERT_TRUE(OpenMidiOutDevice(0));
  backend.FailShortMsg(kMidiErrNotReady);
  // Starts as true, so that the false checked below must come from the failed send.
  bool result = true;
  std::thread audio([&] {
    CMidiMessage m(0x90, 1, 60, 1);
    result = SendMidiOutDevice(0, &m);
  });
  // Joining first makes the result and the posted list safe to read without a lock.
  audio.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(boxes.Texts().empty());  // nothing shown on the audio thread
  ASSERT_EQ(dispatcher.posted.size(), 1u);
  // Runs the queued work on the test's thread, which the dispatcher regards as the UI thread; only
  // now does the box appear.
  dispatcher.posted[0]();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(boxes.Boxes()[0].posted);
  EXPECT_EQ(boxes.Boxes()[0].text, GetMidiErrorText(kMidiErrNotReady));
  // The dispatcher is a local object and must be uninstalled before it goes out of scope.
  SetUiThreadDispatcher(before);
}

// Without sound devices the sequencer cannot be opened: no devices, opens fail cleanly.
TEST(AlsaMidiBackend, WithoutSequencerThereAreNoDevices) {
  CAlsaMidiBackend alsa;
  if (alsa.IsAvailable()) GTEST_SKIP() << "a sequencer is present";
  EXPECT_EQ(alsa.GetInputCount(), 0);
  EXPECT_EQ(alsa.GetOutputCount(), 0);
  std::string name = "x";
  EXPECT_EQ(alsa.GetInputName(0, name), kMidiErrBadDevice);
  // A made-up non-null value, never dereferenced here, shows that a failed open sets the handle to
  // null.
  IMidiInHandle* in = reinterpret_cast<IMidiInHandle*>(1);
  EXPECT_EQ(alsa.OpenInput(0, nullptr, nullptr, &in), kMidiErrBadDevice);
  EXPECT_EQ(in, nullptr);
  IMidiOutHandle* out = nullptr;
  EXPECT_EQ(alsa.OpenOutput(0, nullptr, nullptr, &out), kMidiErrBadDevice);
}
