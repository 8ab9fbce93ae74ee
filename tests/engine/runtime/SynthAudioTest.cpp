/*
 * Tests CSynthAudio, which turns host, DirectSound and ASIO blocks into work for a timed-event
 * queue, an output stage, buffered inputs and end points. CFakeEngine is both its host and the
 * queue's owner and records the calls it gets, while the CSynthAudio and CTimedEventQueue inside
 * it are real. The fixture replaces process-wide state such as the run mode and the two backends,
 * so its tests cannot run in parallel within a process. Most block tests bind an output, compile
 * to make its stage ready, and then push blocks. The last test covers CCpuLoadMeter by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "asm/run/CodeFaultRecord.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/component/TimedEventBase.h"
#include "engine/runtime/TimedEventQueue.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"

namespace {

// Shared by the stage and the events, so that frame runs and events appear in one sequence. It is
// null outside the fixture's lifetime, and the writers check for that.
std::vector<std::string>* g_log = nullptr;

// Output stage of a fake output component: frame f of channel c holds c * 1000 + f, written
// only into the frames it is asked to run.
class CRampStage : public IAudioOutputProcessing {
 public:
  CMonoSoundProcess* GetSoundProcess() override { return process; }
  bool IsReady() override { return ready; }
  // Becoming ready here and nowhere else lets a test tell a compiled output from one that was
  // merely bound.
  void CompileAndInit() override {
    ++compiles;
    ready = true;
  }
  void InitData(TriggerId stamp) override { initStamps.push_back(stamp); }
  int64_t GetSamplePosition() override { return position; }
  void RunInitCode() override { ++initRuns; }
  // Logs the range before writing it. For example first 32 and count 16 log "frames 32+16", and
  // channel 1 gets 1032 to 1047 in frames 32 to 47.
  void RunFrames(int first, int count, int channels) override {
    if (g_log) g_log->push_back("frames " + std::to_string(first) + "+" + std::to_string(count));
    for (int c = 0; c < channels; ++c)
      for (int f = first; f < first + count; ++f) outputs[c][f] = static_cast<float>(c * 1000 + f);
    // Counts the frames run since the stage was made, independent of where in the buffer they were
    // written.
    position += count;
  }
  // Borrowed from the caller of CFakeVstOutput::SetOutputs. In a CFakeDevice nothing sets it, so
  // RunFrames must not be called on that stage.
  float** outputs = nullptr;
  CMonoSoundProcess* process = nullptr;
  bool ready = false;
  int compiles = 0, initRuns = 0;
  int64_t position = 0;
  std::vector<TriggerId> initStamps;
};

class CFakeVstOutput : public IVstStreamOutput {
 public:
  CInst* AsInst() override { return nullptr; }
  int AppendChannel(const CString&) override { return 0; }
  int GetChannelCount() override { return 2; }
  IAudioOutputProcessing* GetOutputStage() override { return &stage; }
  // Passes the host's buffers on to the stage, so it must be called before the stage runs frames.
  // The parameter hides the member of the same name, hence the this.
  void SetOutputs(float** outputs, bool replacing) override {
    stage.outputs = outputs;
    this->replacing = replacing;
  }
  CRampStage stage;
  bool replacing = false;
};

// Stands for a DirectSound or an ASIO component, as input or output. An index of -1 means that no
// device is selected.
class CFakeDevice : public IAudioDeviceComponent {
 public:
  int GetSelectedIndex() override { return index; }
  IAudioOutputProcessing* GetOutputStage() override { return &stage; }
  void OnDeviceOpened(int i) override { opened.push_back(i); }
  void OnDeviceClosed() override {
    // Closing drops the selection, so a test can tell a stop that resets the selections from one
    // that keeps them by looking at index.
    index = -1;
    ++closed;
  }
  void FireStatus(TriggerId id) override { fired.push_back(id); }
  int index = -1;
  CRampStage stage;
  std::vector<int> opened;
  int closed = 0;
  std::vector<TriggerId> fired;
};

class CFakeDirectSound : public IDirectSoundBackend {
 public:
  bool Start(int in, int out, int rate) override {
    // The request is recorded before it may be refused, so refused starts are listed as well.
    starts.push_back({in, out, rate});
    return !refuse;
  }
  void Stop() override { ++stops; }
  float GetSampleRate() override { return rate; }
  // Pause and Resume move one counter, so a test sees both the nesting depth and, at 0, that the
  // calls were balanced.
  void Pause() override { ++pauseCount; }
  void Resume() override { --pauseCount; }
  void ReleaseEngine(void*) override {}
  struct Start_ {
    int in, out, rate;
  };
  std::vector<Start_> starts;
  int stops = 0, pauseCount = 0;
  bool refuse = false;
  // A rate of 0 plays a stream that reports none, which makes CSynthAudio fall back to 44100.
  float rate = 0.0f;
};

class CFakeAsio : public IAsioBackend {
 public:
  void Open(int index, void*) override { opened.push_back(index); }
  void Start() override { ++starts; }
  void Stop() override { ++stops; }
  // When refusing, the && stops before the assignment, so the old rate stays in force. Otherwise
  // the new rate is stored and accepted if it is above 0.
  bool SetSampleRate(int r) override { return !refuse && (rate = static_cast<float>(r)) > 0; }
  float GetSampleRate() override { return rate; }
  void Hold() override { ++holds; }
  void Release() override {
    // Stops at 0, so a release without a hold does not cancel a later hold. The DirectSound fake
    // has no such floor and would go negative.
    if (holds > 0) --holds;
  }
  void ReleaseEngine(void*) override {}
  int GetBufferGranularity() override { return 1; }
  int GetMaxBufferSize() override { return 1024; }
  int GetMinBufferSize() override { return 64; }
  int GetPreferredBufferSize() override { return 256; }
  std::vector<int> opened;
  int starts = 0, stops = 0, holds = 0;
  bool refuse = false;
  float rate = 48000.0f;
};

class CLoggedEvent : public CTimedEventBase {
 public:
  // The event has no target component; its time is in seconds, as the tests build it from frame
  // number over sample rate.
  CLoggedEvent(double time, std::string name) : CTimedEventBase(nullptr, time), m_name(std::move(name)) {}
  void Execute() override {
    if (g_log) g_log->push_back("event " + m_name);
  }

 private:
  std::string m_name;
};

class CBufferedCounter : public IBufferedInput {
 public:
  CBufferedCounter() : IBufferedInput(nullptr) {}
  // Keeps the length of each block, so the tests can check both how often the input was called and
  // with how many frames.
  void OnBufferedBlock(int frames) override { blocks.push_back(frames); }
  std::vector<int> blocks;
};

class CSilentEndPoint : public IStreamEndPoint {
 public:
  CSilentEndPoint() : IStreamEndPoint(nullptr) {}
  void EndPointCompile(TriggerId, int, uint8_t*, int32_t*) override {}
  void EndPointAllocateOffsets(TriggerId, int32_t*) override {}
  void EndPointInit(TriggerId, CMonoSoundProcess*) override {}
  void OnBlockDone(int frames) override { done.push_back(frames); }
  std::vector<int> done;
};

// The engine as far as the audio operations see it, with a real timed-event queue.
class CFakeEngine : public ISynthAudioHost, public ITimedEventQueueOwner {
 public:
  // The two real parts are tied together through this object: audio gets it as host and the queue
  // gets it as owner. The queue's address is handed to audio in the body, once both are
  // constructed.
  CFakeEngine() : audio(this), queue(this, CTimedEventQueue::Options{nullptr, false}) { audio.SetTimedEventQueue(&queue); }
  // ISynthAudioHost
  int GetMuteCounter() override { return mute; }
  void RaiseMute() override { ++mute; }
  void LowerMute() override { --mute; }
  void RaiseSuspend() override { ++suspend; }
  void LowerSuspend() override { --suspend; }
  TriggerId GetTriggerCounter() override { return counter; }
  // Returns the raised value, while GetTriggerCounter returns the current one without raising it.
  // The expected stamps in the compile test rest on that difference.
  TriggerId NextTriggerId() override { return ++counter; }
  CMutex& GetDeviceMutex() override { return deviceMutex; }
  const std::vector<IStreamEndPoint*>& GetStreamEndPoints() override { return endPoints; }
  const std::vector<IBufferedInput*>& GetBufferedInputs() override { return buffered; }
  void NotifyPreCompileListeners() override { ++preCompiles; }
  // Stores the global state as it is at the moment of the notice, so a notice sent before the
  // change would show up as the old state.
  void NotifyAudioDriverStateChanged() override { states.push_back(AudioDriverState); }
  void NotifySampleRateListeners() override { ++rateNotices; }
  void NotifyPlayStateListeners() override {}
  bool IsSoundOffLatched() override { return latch; }
  void SetSoundOffLatch(bool latched) override { latch = latched; }
  void ClearPolyVoices() override { ++voiceClears; }
  void RebuildPolySections(TriggerId stamp) override { rebuildStamps.push_back(stamp); }
  void RecompilePolySections(TriggerId stamp) override { recompileStamps.push_back(stamp); }
  void RunForAsioBlock(float**, int, int) override { ++asioRuns; }
  void RunForDirectSoundBlock(int16_t* buffer, int count) override {
    // The buffer holds two interleaved channels, hence 2 * count samples. The 7 marks a block that
    // the queue rendered, as opposed to the zeros of a silent one.
    for (int i = 0; i < 2 * count; ++i) buffer[i] = 7;
  }
  void SetAudioDriven(bool driven) override { audioDriven = driven; }
  void SequencerBeginBlock(int) override {}
  void SequencerPlayTracks() override {}
  void SequencerRecordTracks() override {}
  void SequencerEndBlock() override {}
  void SequencerSetSampleRate(double rate) override { sequencerRate = rate; }
  void UpdateWirelessReceivers() override {}
  void NotifyChildrenOfRecompile() override {}
  void ReLinkOutputComponent(IAudioOutputProcessing*, TriggerId stamp) override { relinks.push_back(stamp); }
  void RefreshSchematicView() override {}
  void HostUpdateDisplay() override {}
  void HostMute(bool muted) override { hostMuted = muted; }
  // ITimedEventQueueOwner
  float GetSampleRate() const override { return audio.GetSampleRate(); }
  bool IsMuted() const override { return mute > 0; }
  IBlockOutputStage* GetAsioOutputStage() override { return nullptr; }
  IBlockOutputStage* GetDirectSoundOutputStage() override { return nullptr; }
  void NotifyBlockStart(int) override {}
  void NotifyBlockEventsDone(int) override {}
  void CollectFinishedPolyVoices() override {}
  void FlushViewRedraws() override {}
  bool HaltRunawayComponent(CInst*) override { return false; }

  CSynthAudio audio;
  CTimedEventQueue queue;
  CMutex deviceMutex;
  std::vector<IStreamEndPoint*> endPoints;
  std::vector<IBufferedInput*> buffered;
  int mute = 0, suspend = 0, preCompiles = 0, rateNotices = 0, voiceClears = 0, asioRuns = 0;
  TriggerId counter = 0;
  std::vector<EAudioDriverState> states;
  std::vector<TriggerId> rebuildStamps, recompileStamps, relinks;
  bool audioDriven = false, hostMuted = false, latch = false;
  double sequencerRate = 0;
};

class SynthAudio : public ::testing::Test {
 protected:
  SynthAudio() {
    // Run mode and backends are process-wide; what was there before is kept so that the destructor
    // can put it back.
    savedRunMode = RunMode;
    SetRunMode(ERunMode::Editor);
    AudioDriverState = EAudioDriverState::Stopped;
    previousDs = SetDirectSoundBackend(&ds);
    previousAsio = SetAsioBackend(&asio);
    for (int c = 0; c < 2; ++c) {
      // The ramp is never negative and silence is 0, so a frame that still reads -1 was not
      // written.
      channels[c].assign(64, -1.0f);
      outputs[c] = channels[c].data();
    }
    g_log = &log;
  }
  ~SynthAudio() override {
    // Cleared first, because the log is a member and is about to be destroyed while the global
    // pointer would go on pointing to it.
    g_log = nullptr;
    AudioDriverState = EAudioDriverState::Stopped;
    SetDirectSoundBackend(previousDs);
    SetAsioBackend(previousAsio);
    SetRunMode(savedRunMode);
    // The crash test fills this record with addresses inside a local vector; clearing it keeps
    // them from outliving that vector.
    ClearCodeFaultRecord();
  }
  // Kept out of the constructor because some tests need an engine without a plug-in output. The
  // engine stores plain pointers to the fixture's members.
  void AddVstOutput() {
    engine.audio.SetVstOutput(&vstOut);
    engine.buffered.push_back(&bufferedInput);
    engine.endPoints.push_back(&endPoint);
  }

  CFakeEngine engine;
  CFakeVstOutput vstOut;
  CBufferedCounter bufferedInput;
  CSilentEndPoint endPoint;
  CFakeDirectSound ds;
  CFakeAsio asio;
  IDirectSoundBackend* previousDs;
  IAsioBackend* previousAsio;
  std::vector<float> channels[2];
  float* outputs[2];
  std::vector<std::string> log;
  ERunMode savedRunMode;
};

}  // namespace

TEST_F(SynthAudio, HostBlockRendersTheRampSplitAtEvents) {
  AddVstOutput();
  engine.audio.CompileAndInitStreams();
  ASSERT_TRUE(vstOut.stage.ready);
  // One frame at 44100, the rate the engine has before a test sets another.
  const double dt = 1.0 / 44100.0;
  // Posted before the earlier event, so the log also shows that the queue sorts by time and not by
  // posting.
  engine.queue.Post(new CLoggedEvent(32 * dt, "B"));
  engine.queue.Post(new CLoggedEvent(3.5 * dt, "A"));
  engine.audio.ProcessVstBlock(nullptr, outputs, 0, 48, true);

  // Frames one at a time up to each event's frame, the rest of the block in one call.
  std::vector<std::string> expected;
  // Event A lies at 3.5 frames and takes effect at the next whole one: frames 0 to 3 run first,
  // then the event. B lies at frame 32 exactly and runs before that frame.
  for (int f = 0; f < 4; ++f) expected.push_back("frames " + std::to_string(f) + "+1");
  expected.push_back("event A");
  for (int f = 4; f < 32; ++f) expected.push_back("frames " + std::to_string(f) + "+1");
  expected.push_back("event B");
  expected.push_back("frames 32+16");
  EXPECT_EQ(log, expected);
  for (int c = 0; c < 2; ++c) {
    for (int f = 0; f < 48; ++f) ASSERT_EQ(channels[c][f], c * 1000 + f) << c << " " << f;
    EXPECT_EQ(channels[c][48], -1.0f);  // beyond the block: untouched
  }
  EXPECT_TRUE(vstOut.replacing);
  EXPECT_EQ(bufferedInput.blocks, std::vector<int>{48});
  EXPECT_EQ(endPoint.done, std::vector<int>{48});

  // Without events the next block renders in one call.
  log.clear();
  // The fourth argument is where to start in the buffers and the fifth how many frames to fill, so
  // this call writes frames 48 to 63.
  engine.audio.ProcessVstBlock(nullptr, outputs, 48, 16, false);
  EXPECT_EQ(log, std::vector<std::string>{"frames 48+16"});
}

// Entries that take themselves off their list when called and put another on it, as a
// component removed by its own block callback would.
template <class Base, class Entry>
class CLeavingEntry : public Base {
 public:
  // Both pointers are borrowed: the list and the replacement must outlive this entry's call.
  CLeavingEntry(std::vector<Entry*>* list, Entry* next) : m_list(list), m_next(next) {}
  void Leave() {
    // The entry has to be on the list, as find's result is erased unchecked. Having left, it must
    // not be called again unless it is put back.
    m_list->erase(std::find(m_list->begin(), m_list->end(), this));
    m_list->push_back(m_next);
  }

 private:
  std::vector<Entry*>* m_list;
  Entry* m_next;
};

class CLeavingInput : public CLeavingEntry<CBufferedCounter, IBufferedInput> {
 public:
  using CLeavingEntry::CLeavingEntry;
  void OnBufferedBlock(int frames) override {
    // Recorded before leaving, so the call that removes the entry still counts.
    CBufferedCounter::OnBufferedBlock(frames);
    Leave();
  }
};

class CLeavingEndPoint : public CLeavingEntry<CSilentEndPoint, IStreamEndPoint> {
 public:
  using CLeavingEntry::CLeavingEntry;
  void OnBlockDone(int frames) override {
    CSilentEndPoint::OnBlockDone(frames);
    Leave();
  }
};

TEST_F(SynthAudio, BlocksWalkTheListsAsTheyWereWhenTheBlockTookThem) {
  AddVstOutput();
  engine.audio.CompileAndInitStreams();
  CBufferedCounter late;
  CSilentEndPoint lateEnd;
  CLeavingInput leaving(&engine.buffered, &late);
  CLeavingEndPoint leavingEnd(&engine.endPoints, &lateEnd);
  // Placed at the front on purpose. When it erases itself the other entry moves into its slot, and
  // a walk over the live list would step past that entry.
  engine.buffered.insert(engine.buffered.begin(), &leaving);
  engine.endPoints.insert(engine.endPoints.begin(), &leavingEnd);
  engine.audio.ProcessVstBlock(nullptr, outputs, 0, 16, true);
  // Every entry listed when the block began is called once; the one added meanwhile waits.
  EXPECT_EQ(leaving.blocks, std::vector<int>{16});
  EXPECT_EQ(bufferedInput.blocks, std::vector<int>{16});
  EXPECT_TRUE(late.blocks.empty());
  EXPECT_EQ(leavingEnd.done, std::vector<int>{16});
  EXPECT_EQ(endPoint.done, std::vector<int>{16});
  EXPECT_TRUE(lateEnd.done.empty());

  // A different length tells the second block's calls from the first's. By now both lists hold the
  // old entry followed by the late one.
  engine.audio.ProcessVstBlock(nullptr, outputs, 0, 8, true);
  EXPECT_EQ(leaving.blocks, std::vector<int>{16});
  EXPECT_EQ(bufferedInput.blocks, (std::vector<int>{16, 8}));
  EXPECT_EQ(late.blocks, std::vector<int>{8});
  EXPECT_EQ(leavingEnd.done, std::vector<int>{16});
  EXPECT_EQ(lateEnd.done, std::vector<int>{8});
}

TEST_F(SynthAudio, MutedBlocksAreZerosAndRunNothing) {
  AddVstOutput();
  engine.audio.CompileAndInitStreams();
  // Due at the very first frame, so an empty log proves that the muted block did not run the
  // queue.
  engine.queue.Post(new CLoggedEvent(0.0, "A"));
  engine.mute = 1;
  engine.audio.ProcessVstBlock(nullptr, outputs, 8, 32, true);
  // Start 8 and length 32 silence frames 8 to 39; those on either side keep their -1.
  for (int c = 0; c < 2; ++c) {
    for (int f = 0; f < 64; ++f) EXPECT_EQ(channels[c][f], f >= 8 && f < 40 ? 0.0f : -1.0f) << f;
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(bufferedInput.blocks.empty());
  EXPECT_TRUE(endPoint.done.empty());

  // Not compiled: silence, but buffered inputs and end points still run.
  engine.mute = 0;
  // Undoes the compile by hand while the output stays bound. Event A is still waiting, and the
  // empty log below shows that it does not run here either.
  vstOut.stage.ready = false;
  channels[0].assign(64, -1.0f);
  engine.audio.ProcessVstBlock(nullptr, outputs, 0, 16, true);
  EXPECT_EQ(channels[0][15], 0.0f);
  EXPECT_EQ(bufferedInput.blocks, std::vector<int>{16});
  EXPECT_TRUE(log.empty());

  // Without an output component nothing is written.
  engine.audio.ClearVstOutput(&vstOut);
  // Refilled, because the block before left zeros that would look the same as a newly written
  // silence.
  channels[0].assign(64, -1.0f);
  engine.audio.ProcessVstBlock(nullptr, outputs, 0, 16, true);
  EXPECT_EQ(channels[0][0], -1.0f);
}

TEST_F(SynthAudio, CompilationAndBulkUpdates) {
  engine.audio.CompileAndInitStreams();  // no output: nothing
  EXPECT_FALSE(engine.audio.IsCompiled());
  AddVstOutput();
  // An arbitrary start makes the stamp easy to follow: the rebuild is stamped with 41 and the
  // counter then stands at 42.
  engine.counter = 41;
  engine.audio.CompileAndInitStreams();
  EXPECT_EQ(engine.rebuildStamps, std::vector<TriggerId>{41});
  EXPECT_EQ(engine.counter, 42);  // one above the stamp
  EXPECT_EQ(engine.audio.GetCompileCount(), 1);

  // Two nested updates: requests between are dropped; the outer end compiles once.
  engine.audio.BeginUpdate(true, true, true);
  engine.audio.BeginUpdate(true, true, false);
  engine.audio.CompileAndInitStreams();
  engine.audio.RequestRecompile(true, false, false);
  EXPECT_EQ(engine.audio.GetCompileCount(), 1);
  // Each nested update that stops audio adds one level to the mute, the DirectSound pause and the
  // ASIO hold, so audio stays stopped until the outer end.
  EXPECT_EQ(engine.mute, 2);
  EXPECT_EQ(ds.pauseCount, 2);
  EXPECT_EQ(asio.holds, 2);
  engine.audio.EndUpdate(true, true, false, false);
  // The dropped request left no stamp. The inner end takes the next id, 42 + 1 = 43, and uses it
  // both for the poly sections and for relinking the output.
  EXPECT_EQ(engine.recompileStamps, std::vector<TriggerId>{43});
  EXPECT_EQ(engine.relinks, std::vector<TriggerId>{43});
  engine.audio.EndUpdate(true, true, true, true);
  EXPECT_EQ(engine.audio.GetCompileCount(), 2);
  // The counters must return to exactly 0; a single missed release would leave the engine silent
  // after the update.
  EXPECT_EQ(engine.mute, 0);
  EXPECT_EQ(engine.suspend, 0);
  EXPECT_EQ(ds.pauseCount, 0);
  EXPECT_EQ(asio.holds, 0);
  EXPECT_FALSE(engine.hostMuted);

  // Clearing audio tells the pre-compile listeners and compiles; a recompile request does too.
  const int preCompiles = engine.preCompiles;
  engine.audio.ClearAudio();
  engine.audio.RequestRecompile(true, false, false);
  engine.audio.RequestRecompile(false, true, true);
  // Three calls bring two notices and two compiles, the count going from 2 to 4, so a request may
  // carry flags that ask for less than a full compile.
  EXPECT_EQ(engine.preCompiles, preCompiles + 2);
  EXPECT_EQ(engine.audio.GetCompileCount(), 4);

  // An update that did not stop audio resumes nothing.
  engine.audio.BeginUpdate(false, false, false);
  EXPECT_EQ(engine.audio.GetUpdatesWithoutRecompile(), 1);
  engine.audio.EndUpdate(false, false, false, false);
  engine.audio.EndUpdate(false, true, false, false);  // unmatched: still nothing to resume
  EXPECT_EQ(ds.pauseCount, 0);
  // The count has no floor: one begin and two ends give 1 - 2 = -1.
  EXPECT_EQ(engine.audio.GetUpdatesWithoutRecompile(), -1);
}

TEST_F(SynthAudio, AllSoundOffLatch) {
  AddVstOutput();
  engine.audio.CompileAndInitStreams();
  const TriggerId before = engine.counter;
  // The first call initialises the stage with a fresh stamp and sets the latch. The second finds
  // the latch set, returns false and leaves the stage alone, as the single stamp below shows.
  EXPECT_TRUE(engine.audio.AllSoundOff());
  EXPECT_FALSE(engine.audio.AllSoundOff());
  EXPECT_EQ(vstOut.stage.initStamps, std::vector<TriggerId>{before + 1});
  EXPECT_EQ(vstOut.stage.initRuns, 1);
  engine.audio.ClearSoundOffLatch();
  EXPECT_TRUE(engine.audio.AllSoundOff());
}

TEST_F(SynthAudio, DeviceStatesAndSampleRate) {
  // None of them has a device selected at first; the tests choose one by writing index.
  CFakeDevice dsOut, dsIn, asioOut;
  engine.audio.SetDirectSoundOutput(&dsOut);
  engine.audio.SetDirectSoundInput(&dsIn);
  dsOut.index = 1;
  dsIn.index = 0;
  engine.audio.StartDirectSound();
  EXPECT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  EXPECT_TRUE(engine.audioDriven);
  ASSERT_EQ(ds.starts.size(), 1u);
  EXPECT_EQ(ds.starts[0].rate, 44100);

  // The same rate without force changes nothing; a new rate restarts DirectSound with it.
  EXPECT_FALSE(engine.audio.SetSampleRate(44100.0f, false));
  EXPECT_EQ(ds.starts.size(), 1u);
  EXPECT_TRUE(engine.audio.SetSampleRate(48000.0f, false));
  EXPECT_EQ(ds.starts.back().rate, 48000);
  EXPECT_EQ(engine.sequencerRate, 48000.0);
  // Deselecting the input restarts with the output only.
  dsIn.index = -1;
  // With false the selections are kept. The output still has device 1, so the engine starts again
  // at once and the state does not end as Stopped.
  engine.audio.StopDirectSound(false);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  EXPECT_EQ(ds.starts.back().in, -1);
  EXPECT_EQ(ds.starts.back().out, 1);
  // A stream without a rate: 0 becomes 44100.
  engine.audio.UpdateSampleRate(false);
  // The fake reports 0, so the 48000 set earlier is replaced by the default and not by 0.
  EXPECT_EQ(engine.audio.GetSampleRate(), 44100.0f);

  // Starting ASIO stops DirectSound with reset selections first.
  engine.audio.SetAsioOutput(&asioOut);
  asioOut.index = 2;
  engine.audio.StartAsio(false);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Asio);
  EXPECT_EQ(dsOut.index, -1);
  EXPECT_EQ(asio.opened, std::vector<int>{2});
  EXPECT_EQ(AsioBindings().engine, &engine.audio);
  // A refused rate keeps the old one and restarts ASIO.
  asio.refuse = true;
  // A refused change is reported as false, yet the driver was closed to try it, which is why a
  // second open is expected below.
  EXPECT_FALSE(engine.audio.SetSampleRate(96000.0f, false));
  EXPECT_EQ(engine.audio.GetSampleRate(), 44100.0f);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Asio);
  EXPECT_EQ(asio.opened.size(), 2u);
  // With true the selection is dropped as well, so nothing is left to restart.
  engine.audio.StopAsio(true);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
  EXPECT_EQ(asioOut.index, -1);
  EXPECT_EQ(AsioBindings().engine, nullptr);
  // The last notice must come after the state has changed, or a listener would still see ASIO
  // running.
  EXPECT_EQ(engine.states.back(), EAudioDriverState::Stopped);

  // Selection queries: the output's index first, the input's without an output.
  CFakeDevice asioIn;
  engine.audio.SetAsioInput(&asioIn);
  asioIn.index = 3;
  // The output is bound but has no selection, so the index query falls through to the input's 3.
  // HasAsioDriverSelected goes by the output for as long as one is bound, hence false until it is
  // removed.
  EXPECT_EQ(engine.audio.GetAsioDriverIndex(), 3);
  EXPECT_FALSE(engine.audio.HasAsioDriverSelected());
  engine.audio.SetAsioOutput(nullptr);
  EXPECT_TRUE(engine.audio.HasAsioDriverSelected());
  EXPECT_FALSE(engine.audio.IsAudioActive());  // the editor without a running device
  engine.audio.SetAsioOutput(&asioOut);

  // In the plug-in the engine's own devices stay off.
  SetRunMode(ERunMode::Vst2Plugin);
  // A device is selected, so the run mode is the one thing that can keep ASIO from starting.
  asioOut.index = 0;
  engine.audio.StartAsio(false);
  EXPECT_EQ(AudioDriverState, EAudioDriverState::Stopped);
}

TEST_F(SynthAudio, CrashReportWithListingWindows) {
  CFakeDevice dsOut;
  engine.audio.SetDirectSoundOutput(&dsOut);
  // movaps xmm0,xmm1; addps xmm0,xmm1; mov eax,[ebp+16]; ret: 10 bytes, repeated 40 times
  std::vector<uint8_t> code;
  for (int i = 0; i < 40; ++i) code.insert(code.end(), {0x0F, 0x28, 0xC1, 0x0F, 0x58, 0xC1, 0x8B, 0x45, 0x10, 0xC3});
  // The report reads the instructions from this address, so the vector must not grow or be
  // destroyed while the record points into it.
  const uintptr_t base = reinterpret_cast<uintptr_t>(code.data());
  // Fills the record as if generated code had stopped at the given address; no code is run.
  auto fault = [&](uintptr_t address) {
    SCodeFaultRecord* record = engine.audio.GetCodeFaultRecord();
    record->codeBase = base;
    record->codeSize = static_cast<uint32_t>(code.size());
    record->faultAddress = address;
  };
  // Compared character by character with the start of the report, so it has to be spelled as the
  // engine spells it, line end included.
  const std::string first = "Stream assmembler code caused a crash\r\n";

  // Offset 200 is the start of the twenty-first group, so the listing on either side of the marker
  // begins with a whole movaps.
  fault(base + 200);
  engine.audio.ReportStreamCodeCrash();
  const std::string text = engine.audio.GetCrashText().str();
  ASSERT_EQ(text.rfind(first, 0), 0u);
  const size_t marker = text.find(">>>  ");
  ASSERT_NE(marker, std::string::npos);
  // Before the fault: the instructions from offset 100 up to 200 (ten groups of four).
  const std::string before = text.substr(first.size(), marker - first.size());
  // 100 bytes are ten groups of 10 bytes, and each group gives four lines.
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 40);
  EXPECT_EQ(before.rfind("movaps xmm0,xmm1;", 0), 0u);
  // From the fault on: 60 instructions (150 bytes), then the count of the 50 bytes left.
  const std::string after = text.substr(marker + 5);
  EXPECT_EQ(after.rfind("movaps xmm0,xmm1;", 0), 0u);
  // 60 instruction lines and one line with the count. Fifteen groups take 150 bytes, and 400 - 200
  // - 150 leaves 50.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 61);
  EXPECT_NE(after.find("// there are 50 more machine codes"), std::string::npos);
  // The output component's status trigger fires once per reported crash.
  EXPECT_EQ(dsOut.fired.size(), 1u);

  // A second fault while the text stands is not reported again.
  fault(base + 4);
  engine.audio.ReportStreamCodeCrash();
  EXPECT_EQ(engine.audio.GetCrashText().str(), text);

  // Starting a device clears it; a fault at offset 0 lists only the part from the fault on.
  dsOut.index = 0;
  engine.audio.StartDirectSound();
  EXPECT_TRUE(engine.audio.GetCrashText().IsEmpty());
  fault(base);
  // With the fault at the start nothing precedes the marker. The 60 listed instructions take 150
  // of the 400 bytes, so 250 remain.
  engine.audio.ReportStreamCodeCrash();
  EXPECT_EQ(engine.audio.GetCrashText().str().rfind(first + ">>>  ", 0), 0u);
  EXPECT_NE(engine.audio.GetCrashText().str().find("there are 250 more machine codes"), std::string::npos);

  // A fault outside the code: the first line alone.
  engine.audio.StartDirectSound();
  // 16 bytes past the end there is no instruction to show, so neither the marker nor a listing may
  // appear.
  fault(base + code.size() + 16);
  engine.audio.ReportStreamCodeCrash();
  EXPECT_EQ(engine.audio.GetCrashText().str(), first);
}

TEST_F(SynthAudio, DeviceBlocks) {
  CFakeDevice dsOut, asioOut;
  engine.buffered.push_back(&bufferedInput);
  engine.endPoints.push_back(&endPoint);
  // DirectSound without a selected device: zeros at once, nothing else runs.
  engine.audio.SetDirectSoundOutput(&dsOut);
  int16_t pcm[2 * 16];
  // A value other than 0 and 7 makes it visible whether the block was silenced or rendered. Index
  // 31 is the last sample of 16 stereo frames.
  std::fill(std::begin(pcm), std::end(pcm), int16_t(-5));
  engine.audio.ProcessDirectSoundBlock(pcm, 16);
  EXPECT_EQ(pcm[31], 0);
  EXPECT_TRUE(bufferedInput.blocks.empty());
  // Running but not compiled yet: zeros, the end points still run.
  dsOut.index = 0;
  engine.audio.StartDirectSound();
  ASSERT_EQ(AudioDriverState, EAudioDriverState::DirectSound);
  engine.audio.ProcessDirectSoundBlock(pcm, 16);
  EXPECT_EQ(pcm[31], 0);
  // A single entry: the earlier block, without a device, did not reach the end points.
  EXPECT_EQ(endPoint.done, std::vector<int>{16});
  // Compiled (DirectSound's output is now the active one): the queue renders.
  engine.audio.CompileAndInitStreams();
  EXPECT_TRUE(dsOut.stage.ready);
  // The same call as before now yields the 7 written by CFakeEngine, which shows that the queue
  // was reached.
  engine.audio.ProcessDirectSoundBlock(pcm, 16);
  EXPECT_EQ(pcm[31], 7);
  engine.audio.StopDirectSound(true);

  // ASIO: without bindings the outputs are zeroed; with them the queue runs the block.
  std::vector<float> out(32, 1.0f);
  float* asioOutputs[1] = {out.data()};
  // The last two arguments are the numbers of input and output channels: none and one. The
  // function finds the engine through AsioBindings, which stay empty until ASIO starts.
  ProcessAsioBlock(nullptr, asioOutputs, 32, 0, 1);
  EXPECT_EQ(out[31], 0.0f);
  EXPECT_EQ(GetAsioMaxBufferSize(), 0);
  engine.audio.SetAsioOutput(&asioOut);
  asioOut.index = 1;
  engine.audio.StartAsio(false);
  ASSERT_EQ(AudioDriverState, EAudioDriverState::Asio);
  // Comes from the fake backend, whereas without bindings the answer was 0.
  EXPECT_EQ(GetAsioMaxBufferSize(), 1024);
  ProcessAsioBlock(nullptr, asioOutputs, 32, 0, 1);
  // One run for two calls: the block sent before ASIO started did not reach the queue.
  EXPECT_EQ(engine.asioRuns, 1);
  EXPECT_EQ(endPoint.done.back(), 32);
  engine.audio.StopAsio(true);
}

TEST(CpuLoadMeter, AveragesOverHalfASecondPerProcessor) {
  CCpuLoadMeter meter;
  // hardware_concurrency may return 0 when the number is unknown; max keeps the division valid.
  const float scale = 1.0f / static_cast<float>(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_FLOAT_EQ(meter.GetScale(), scale);
  // -1 stands for no average yet, which sets it apart from a measured load of 0.
  EXPECT_EQ(meter.GetLoad(), -1.0f);
  // The first argument is the time spent and the second the time that passed. Both are summed
  // until more than half a second has gone by.
  meter.AddMeasurement(0.1f, 0.25f);
  // 0.25 + 0.25 is exact in binary, so this tests the limit itself: the sum must exceed 0.5, not
  // merely reach it.
  meter.AddMeasurement(0.1f, 0.25f);  // exactly 0.5 s: not yet
  EXPECT_EQ(meter.GetLoad(), -1.0f);
  meter.AddMeasurement(0.2f, 0.25f);
  // The three spent times add up to 0.4 and the three periods to 0.75.
  EXPECT_FLOAT_EQ(meter.GetLoad(), scale * 0.4f / 0.75f);
  // Longer than half a second by itself, so it gives a result at once: 0.6 / 0.6 = 1. Sums carried
  // over would give 1.0 / 1.35 instead.
  meter.AddMeasurement(0.6f, 0.6f);  // the sums started again
  EXPECT_FLOAT_EQ(meter.GetLoad(), scale);
  meter.Reset();
  EXPECT_EQ(meter.GetLoad(), -1.0f);
}
