// The wave file components on a real engine: loading files into wave memory with the channel
// choices and array modes, their records, and saving blocks as WAVE files that sox reads back.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "audio/wavefile/InstWaveFileArray.h"
#include "audio/wavefile/InstWaveLoad.h"
#include "audio/wavefile/InstWaveSave.h"
#include "engine/runtime/EngineFolders.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"

namespace wave_file_components_test {

namespace LIn = WaveLoadPins::In;
namespace LOut = WaveLoadPins::Out;
namespace AIn = WaveFileArrayPins::In;
namespace AOut = WaveFileArrayPins::Out;
namespace SIn = WaveSavePins::In;
namespace SOut = WaveSavePins::Out;

std::string Fixture(const std::string& name) { return twtest::FixturePath("audio/wavefile/" + name); }

// The schematic folder the engine answers (empty: none).
class FolderStandIn : public IEngineFolders {
 public:
  // All three questions get the same string, and GetPathFolder ignores its argument, so setting
  // the one field decides where relative names resolve.
  CString GetPluginFolder() override { return folder; }
  CString GetApplicationFolder() override { return folder; }
  CString GetPathFolder(const CString&) override { return folder; }
  CString folder;
};

// Stands in for a component with a memory output: when the component under test pulls its block
// input, it gets whatever pointer the test has set. Null plays the part of an input without a
// block.
class MemFeed : public Probe {
 public:
  using Probe::Probe;
  CMemBlock* R2L_GetMem(TriggerId, int) override { return block; }
  CMemBlock* block = nullptr;
};

// A null block gives the single value -999, which matches no expected sample list, so the
// comparison fails readably instead of crashing. GetSize counts bytes, hence the division.
std::vector<float> Floats(const CMemBlock* block) {
  if (!block) return {-999.0f};
  const auto* data = static_cast<const float*>(block->GetData());
  return std::vector<float>(data, data + block->GetSize() / sizeof(float));
}

class WaveFileComponentsTest : public ValuesTest {
 protected:
  // SetEngineFolders hands back the folders in force before, which the destructor puts back. That
  // happens while the folders member is still alive, so the engine is not left pointing at a
  // destroyed object.
  WaveFileComponentsTest() { previousFolders = SetEngineFolders(&folders); }
  ~WaveFileComponentsTest() override { SetEngineFolders(previousFolders); }

  // Sets the path input's text and fires the trigger input.
  void LoadFile(CInst* inst, Probe* path, const std::string& file, int trigger) {
    // The text has to be in place before the trigger fires, because the load happens during the
    // trigger and uses the path of that moment.
    path->text = file.c_str();
    Fire(inst, trigger);
  }

  FolderStandIn folders;
  IEngineFolders* previousFolders = nullptr;
};

// Stereo frames of stereo4.wav: L 1/8, 1/4, 3/8, -1/2 and R -1/4, 0, 1/8, -1/4.
const std::vector<float> kStereo4 = {0.125f, -0.25f, 0.25f, 0.0f, 0.375f, 0.125f, -0.5f, -0.25f};

TEST_F(WaveFileComponentsTest, LoadKeepsPicksOrAveragesChannels) {
  // Choice 0 keeps all channels, a positive choice picks that channel counted from 1, and a
  // negative one averages them. With -1 the first stereo frame gives (0.125 - 0.25) / 2 = -0.0625,
  // and -7 averages just the same. A choice above the channel count, such as 3 for a stereo file,
  // keeps everything.
  struct Case {
    const char* file;
    int32_t choice;
    int32_t channels;
    int32_t frames;
    std::vector<float> samples;
  } cases[] = {
      {"stereo4.wav", 0, 2, 4, kStereo4},
      {"stereo4.wav", 1, 1, 4, {0.125f, 0.25f, 0.375f, -0.5f}},
      {"stereo4.wav", 2, 1, 4, {-0.25f, 0.0f, 0.125f, -0.25f}},
      {"stereo4.wav", -1, 1, 4, {-0.0625f, 0.125f, 0.25f, -0.375f}},
      {"stereo4.wav", 3, 2, 4, kStereo4},
      {"quad3.wav", 4, 1, 3, {0.5f, -0.125f, 0.25f}},
      {"quad3.wav", -7, 1, 3, {0.3125f, -0.125f, 0.0625f}},
      {"mono4.wav", 1, 1, 4, {0.125f, 0.25f, -0.125f, 0.0f}},
  };
  for (const Case& c : cases) {
    // Each case gets a new component, so a load that did nothing cannot pass on the samples of the
    // case before it.
    auto* load = Make(340);
    Probe* path = FeedString(load, LIn::kPath, "");
    FeedInt(load, LIn::kChannel, c.choice);
    LoadFile(load, path, Fixture(c.file), LIn::kLoad);
    const std::string label = std::string(c.file) + " choice " + std::to_string(c.choice);
    CMemBlock* block = load->R2L_GetMem(0, LOut::kBlock);
    ASSERT_NE(block, nullptr) << label;
    // Loaded samples must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->GetData()) % 16, 0u);
    // The block's kind carries its channel count, which a user of the block needs to split the
    // interleaved floats into frames.
    EXPECT_EQ(block->GetKind(), c.channels) << label;
    EXPECT_EQ(Floats(block), c.samples) << label;
    EXPECT_EQ(load->R2L_GetInt(0, LOut::kChannels), c.channels) << label;
    // Frames are counted per channel: the 8 floats of stereo4.wav are 4 frames, also when one
    // channel is picked from them.
    EXPECT_EQ(load->R2L_GetInt(0, LOut::kFrames), c.frames) << label;
    EXPECT_EQ(load->R2L_GetInt(0, LOut::kStatus), CInstWaveLoad::kLoaded) << label;
  }
}

TEST_F(WaveFileComponentsTest, LoadReportsStatusAndKeepsSamplesOnFailure) {
  const std::string dir = twtest::MakeTempSubdir("wave-load");
  // The fixture is copied under another name into a fresh folder, so "tone.wav" can be found there
  // once the schematic folder points to it.
  twtest::WriteFileBytes(dir + "/tone.wav", twtest::ReadFileBytes(Fixture("stereo4.wav")));
  auto* load = Make(340);
  Probe* path = FeedString(load, LIn::kPath, "");
  Probe* sink = Watch(load);

  // A relative name without a schematic folder opens nothing (never the current folder).
  LoadFile(load, path, "tone.wav", LIn::kLoad);
  EXPECT_EQ(load->R2L_GetInt(0, LOut::kStatus), CInstWaveLoad::kCannotOpen);
  // A failed load fires the status output alone; the outputs that describe the samples stay quiet
  // because nothing about them changed.
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{LOut::kStatus});

  folders.folder = dir.c_str();
  sink->fired.clear();
  const TriggerId id = NewId();
  path->text = "tone.wav";
  load->L2R_TriggerId(id, LIn::kLoad);
  // On success the status fires twice, before the block and again after the frame count. The order
  // matters to whatever is connected: the block is announced ahead of its rate, channels and
  // length.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{LOut::kStatus, LOut::kBlock, LOut::kSampleRate, LOut::kChannels,
                                                   LOut::kFrames, LOut::kStatus}));
  // The block goes out under the id of the trigger that asked for the load, while the closing
  // status has an id of its own.
  EXPECT_EQ(sink->fired[1].second, id);
  EXPECT_NE(sink->fired[5].second, id);
  EXPECT_EQ(load->R2L_GetInt(0, LOut::kSampleRate), 32000);
  // The pointer is kept as well as the values: after a failed load the component must still answer
  // this very block, not a reloaded copy.
  CMemBlock* held = load->R2L_GetMem(0, 0);

  // A missing file (status 4) and a file without readable samples (status 3) keep the samples.
  for (auto [file, status] : {std::pair<std::string, int>{dir + "/missing.wav", CInstWaveLoad::kCannotOpen},
                              {Fixture("float64.wav"), CInstWaveLoad::kNoSamples}}) {
    LoadFile(load, path, file, LIn::kLoad);
    EXPECT_EQ(load->R2L_GetInt(0, LOut::kStatus), status) << file;
    EXPECT_EQ(load->R2L_GetMem(0, 0), held);
    EXPECT_EQ(Floats(held), kStereo4);
  }

  sink->fired.clear();
  // Clearing announces each output once, with the status last, and leaves no block behind.
  Fire(load, LIn::kClear);
  EXPECT_EQ(load->R2L_GetMem(0, 0), nullptr);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{LOut::kBlock, LOut::kSampleRate, LOut::kChannels, LOut::kFrames,
                                                   LOut::kStatus}));
  // Output 9 is asked along with the named ones to show that such a number answers 0 too.
  for (int o : std::initializer_list<int>{LOut::kSampleRate, LOut::kChannels, LOut::kFrames, LOut::kStatus, 9})
    EXPECT_EQ(load->R2L_GetInt(0, o), 0) << o;
}

TEST_F(WaveFileComponentsTest, LoadStoresItsSamplesAndRefusesDamagedRecords) {
  auto* load = Make(340);
  Probe* path = FeedString(load, LIn::kPath, "");
  LoadFile(load, path, Fixture("stereo4.wav"), LIn::kLoad);
  const std::vector<uint8_t> bytes = StateBytes(load);
  // The record is the sample rate, the channel count and the number of floats, followed by the
  // samples. The third number is 8, not 4, because it counts floats over both channels.
  std::vector<uint8_t> expected = I32Bytes({32000, 2, 8});
  for (float v : kStereo4) PutF32(expected, v);
  EXPECT_EQ(bytes, expected);
  ExpectRoundTrip(load, 340);

  auto* copy = Make(340);
  Probe* sink = Watch(copy);
  EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
  EXPECT_EQ(copy->R2L_GetInt(0, LOut::kStatus), CInstWaveLoad::kLoaded);
  // Frames are not in the record; they follow from the float count over the channels, 8 / 2 = 4.
  EXPECT_EQ(copy->R2L_GetInt(0, LOut::kFrames), 4);
  EXPECT_EQ(copy->R2L_GetMem(0, 0)->GetKind(), 2);
  EXPECT_EQ(Floats(copy->R2L_GetMem(0, 0)), kStereo4);
  copy->RefreshLinks();
  // The sink has been watching since before the state was loaded, so loading and RefreshLinks
  // together fire the block once and nothing else.
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{LOut::kBlock});

  // An empty record empties the component.
  EXPECT_EQ(LoadStateBytes(copy, I32Bytes({0, 0, 0})), 0u);
  EXPECT_EQ(copy->R2L_GetMem(0, 0), nullptr);
  EXPECT_EQ(copy->R2L_GetInt(0, LOut::kStatus), CInstWaveLoad::kEmpty);
  // Byte 8 is where the float count stands, after two 4-byte numbers.
  ExpectDamagedRecordsFail(340, bytes, {8});
  // A negative float count has to be refused before it is used as a size.
  EXPECT_TRUE(LoadFails(340, I32Bytes({44100, 1, -1}), 161));
}

// Sets up an array of three empty entries in stereo mode with all its inputs fed by probes. The
// sink is connected before the first resize, so it already holds that resize's firings; a test
// that checks firings clears it first.
class WaveArrayTest : public WaveFileComponentsTest {
 protected:
  WaveArrayTest() {
    array = Make<CInstWaveFileArray>(364);
    size = FeedInt(array, AIn::kSize, 3);
    index = FeedInt(array, AIn::kIndex, 0);
    path = FeedString(array, AIn::kPath, "");
    mono = FeedBool(array, AIn::kMono, false);
    doNotStore = FeedBool(array, AIn::kDoNotStore, false);
    sink = Watch(array);
    Fire(array, AIn::kResize);
  }
  // The index is set before the trigger, because it decides which entry the load replaces.
  void LoadInto(int32_t i, const char* file) {
    index->number = i;
    LoadFile(array, path, Fixture(file), AIn::kLoad);
  }
  // An empty entry is a null block, and at() throws for an index beyond the count rather than
  // reading past the end.
  CMemBlock* Entry(size_t i) { return array->R2L_GetMemArray(0, AOut::kBlocks)->at(i); }
  // Returns a copy, so a later change in the component does not alter it. It may be asked just for
  // the array outputs: the channel mode answers null here, which would be dereferenced.
  IntArray Ints(int o) { return *array->R2L_GetIntArray(0, o); }

  CInstWaveFileArray* array = nullptr;
  Probe *size, *index, *path, *mono, *doNotStore, *sink;
};

TEST_F(WaveArrayTest, LoadsConvertToTheChannelMode) {
  // In stereo mode a mono file is doubled, so its 0.125 becomes the pair 0.125, 0.125. The
  // four-channel file comes down to two values a frame, 6 floats for its 3 frames.
  LoadInto(1, "mono4.wav");
  LoadInto(0, "quad3.wav");
  LoadInto(2, "missing.wav");  // nothing changes
  EXPECT_EQ(Floats(Entry(1)), (std::vector<float>{0.125f, 0.125f, 0.25f, 0.25f, -0.125f, -0.125f, 0.0f, 0.0f}));
  EXPECT_EQ(Floats(Entry(0)), (std::vector<float>{0.125f, 0.25f, -0.125f, -0.125f, 0.0f, 0.0f}));
  EXPECT_EQ(Entry(0)->GetKind(), 2);
  EXPECT_EQ(Entry(2), nullptr);
  // Rates and lengths go by entry index and not by the order of loading: entry 1 was loaded first,
  // and entry 2 shows 0 because its file could not be opened.
  EXPECT_EQ(Ints(AOut::kSampleRates), (IntArray{48000, 22050, 0}));
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{3, 4, 0}));
  EXPECT_EQ(array->R2L_GetInt(0, AOut::kChannelMode), 2);
  // The mode is a single number, so asking for it as an array gives null.
  EXPECT_EQ(array->R2L_GetIntArray(0, AOut::kChannelMode), nullptr);

  // Mono: each frame is the sum of its samples times 1/c.
  mono->flag = true;
  Fire(array, AIn::kMono);
  LoadInto(0, "quad3.wav");
  LoadInto(2, "stereo4.wav");
  // The first frame's four samples add up to 1.25, and 1.25 / 4 = 0.3125, the same average the
  // single loader makes with a negative choice.
  EXPECT_EQ(Floats(Entry(0)), (std::vector<float>{0.3125f, -0.125f, 0.0625f}));
  EXPECT_EQ(Floats(Entry(2)), (std::vector<float>{-0.0625f, 0.125f, 0.25f, -0.375f}));
  EXPECT_EQ(Entry(2)->GetKind(), 1);
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{3, 4, 4}));
}

TEST_F(WaveArrayTest, ModeSwitchConvertsEveryEntryAndKeepsLengths) {
  LoadInto(0, "stereo4.wav");
  LoadInto(2, "mono4.wav");
  sink->fired.clear();
  mono->flag = true;
  const TriggerId id = Fire(array, AIn::kMono);
  // Both outputs carry the id of the mode trigger. Rates and lengths stay quiet, since converting
  // channels changes neither the rate nor the number of frames.
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{AOut::kBlocks, id}, {AOut::kChannelMode, id}}));
  EXPECT_EQ(array->R2L_GetInt(0, AOut::kChannelMode), 1);
  EXPECT_EQ(Floats(Entry(0)), (std::vector<float>{-0.0625f, 0.125f, 0.25f, -0.375f}));
  EXPECT_EQ(Floats(Entry(2)), (std::vector<float>{0.125f, 0.25f, -0.125f, 0.0f}));
  EXPECT_EQ(Entry(1), nullptr);
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{4, 0, 4}));
  // The same value again changes nothing.
  sink->fired.clear();
  Fire(array, AIn::kMono);
  EXPECT_TRUE(sink->fired.empty());
  mono->flag = false;
  Fire(array, AIn::kMono);
  // Entry 2 came from a mono file, so doubling, averaging and doubling again brings back the same
  // eight floats without loss.
  EXPECT_EQ(Floats(Entry(2)), (std::vector<float>{0.125f, 0.125f, 0.25f, 0.25f, -0.125f, -0.125f, 0.0f, 0.0f}));
  EXPECT_EQ(Entry(2)->GetKind(), 2);
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{4, 0, 4}));
}

TEST_F(WaveArrayTest, ResizeClearAndIndexBounds) {
  LoadInto(0, "mono4.wav");
  LoadInto(2, "mono4.wav");
  LoadInto(5, "mono4.wav");   // beyond the count: ignored
  LoadInto(-1, "mono4.wav");
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{4, 0, 4}));
  size->number = 1;
  sink->fired.clear();
  const TriggerId id = Fire(array, AIn::kResize);
  // Shrinking announces the blocks, rates and lengths, but not the channel mode, which a resize
  // leaves alone.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{AOut::kBlocks, AOut::kSampleRates, AOut::kLengths}));
  EXPECT_EQ(sink->fired[2].second, id);
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{4}));
  size->number = 3;
  Fire(array, AIn::kResize);
  EXPECT_EQ(Ints(AOut::kSampleRates), (IntArray{22050, 0, 0}));
  // Growing back to three does not bring the old entry back: its samples went when the array
  // shrank to one, while entry 0 kept its rate through both resizes.
  EXPECT_EQ(Entry(2), nullptr);
  sink->fired.clear();
  Fire(array, AIn::kResize);  // same size: nothing
  EXPECT_TRUE(sink->fired.empty());

  index->number = 0;
  // Empties the entry named by the index input; the array keeps its three places.
  Fire(array, AIn::kClearEntry);
  EXPECT_EQ(Entry(0), nullptr);
  EXPECT_EQ(Ints(AOut::kSampleRates), (IntArray{0, 0, 0}));
  LoadInto(1, "stereo4.wav");
  Fire(array, AIn::kClearAll);
  // Clearing all empties the entries but keeps their number, unlike a resize to nothing.
  EXPECT_EQ(array->R2L_GetMemArray(0, 0)->size(), 3u);
  EXPECT_EQ(Entry(1), nullptr);
  EXPECT_EQ(Ints(AOut::kLengths), (IntArray{0, 0, 0}));
  // A negative size empties the array.
  size->number = -4;
  Fire(array, AIn::kResize);
  EXPECT_TRUE(array->R2L_GetMemArray(0, 0)->empty());
  EXPECT_TRUE(Ints(AOut::kLengths).empty());
}

TEST_F(WaveArrayTest, RecordsKeepSamplesOrOnlyTheCount) {
  LoadInto(0, "stereo4.wav");
  mono->flag = true;
  Fire(array, AIn::kMono);
  // The record starts with the mode and the number of entries. Each entry is then its float count,
  // its samples, its rate and its length in frames, so an empty entry is three zeros. Here entry 0
  // has 4 mono floats at 32000, and the last six zeros are entries 1 and 2.
  std::vector<uint8_t> expected = I32Bytes({1, 3, 4});
  for (float v : {-0.0625f, 0.125f, 0.25f, -0.375f}) PutF32(expected, v);
  for (int32_t v : {32000, 4, 0, 0, 0, 0, 0, 0}) PutI32(expected, v);
  const std::vector<uint8_t> bytes = StateBytes(array);
  EXPECT_EQ(bytes, expected);
  ExpectRoundTrip(array, 364);
  // Byte 4 holds the number of entries and byte 8 the float count of the first one.
  ExpectDamagedRecordsFail(364, bytes, {4, 8});

  auto* copy = Make<CInstWaveFileArray>(364);
  EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
  EXPECT_EQ(copy->R2L_GetInt(0, AOut::kChannelMode), 1);
  EXPECT_EQ(copy->R2L_GetMemArray(0, 0)->at(0)->GetKind(), 1);
  EXPECT_EQ(*copy->R2L_GetIntArray(0, AOut::kLengths), (IntArray{4, 0, 0}));

  // Input 8 keeps every entry empty in the record: the count stays, rates and lengths are 0.
  doNotStore->flag = true;
  // After the mode and the count of 3 come nine zeros, three for each entry.
  EXPECT_EQ(StateBytes(array), I32Bytes({1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Older records: before version 85 no mode (the component's 2 stays), before 88 no rates and
  // lengths (the length is the float count over the mode).
  std::vector<uint8_t> v84 = I32Bytes({1, 6});
  for (float v : {0.5f, -0.5f, 0.25f, 0.25f, 0.0f, 1.0f}) PutF32(v84, v);
  auto* old = Make<CInstWaveFileArray>(364);
  EXPECT_EQ(LoadStateBytes(old, v84, 84), 0u);
  EXPECT_EQ(old->R2L_GetInt(0, AOut::kChannelMode), 2);
  // With the mode left at 2, the 6 floats make 6 / 2 = 3 frames.
  EXPECT_EQ(*old->R2L_GetIntArray(0, AOut::kLengths), (IntArray{3}));
  EXPECT_EQ(*old->R2L_GetIntArray(0, AOut::kSampleRates), (IntArray{0}));
  std::vector<uint8_t> v87 = I32Bytes({1, 1, 6});
  // Skips the entry count and the float count of the older record, 4 bytes each, and reuses its
  // samples behind the new header. This record states mode 1, so the same 6 floats are now 6
  // frames.
  v87.insert(v87.end(), v84.begin() + 8, v84.end());
  EXPECT_EQ(LoadStateBytes(old, v87, 87), 0u);
  EXPECT_EQ(*old->R2L_GetIntArray(0, AOut::kLengths), (IntArray{6}));
  EXPECT_EQ(old->R2L_GetMemArray(0, 0)->at(0)->GetKind(), 1);
  // A mode other than mono or stereo, or a count beyond the bytes left, is refused.
  EXPECT_TRUE(LoadFails(364, I32Bytes({0, 0}), 161));
  EXPECT_TRUE(LoadFails(364, I32Bytes({2, 0x10000000}), 161));
  // Four bytes for each of 0x7FFFFFFF floats is 8589934588, more than 32 bits hold, so the count
  // must be checked without letting that product wrap.
  EXPECT_TRUE(LoadFails(364, I32Bytes({2, 1, 0x7FFFFFFF, 0, 0}), 161));
}

class WaveSaveTest : public WaveFileComponentsTest {
 protected:
  // Connects a three-frame stereo block to the save component. The feed holds a plain pointer,
  // while the fixture owns the block.
  WaveSaveTest() {
    save = Make(539);
    feed = Adopt(new MemFeed(root));
    Connect(feed->AddOut(CT_Mem), save->GetInput(SIn::kBlock));
    path = FeedString(save, SIn::kPath, "");
    FeedInt(save, SIn::kSampleRate, 44100);
    format = FeedString(save, SIn::kFormat, "int24");
    sink = Watch(save);
    block = std::make_unique<CMemBlock>(samples.data(), samples.size() * sizeof(float), 2);
    feed->block = block.get();
  }
  // Saves; answers the output that fired.
  int Save(const std::string& name) {
    path->text = name.c_str();
    sink->fired.clear();
    Fire(save, SIn::kSave);
    // Anything but exactly one firing gives -1, so a save that reports both success and failure,
    // or neither, fails the comparison.
    return sink->fired.size() == 1 ? sink->fired[0].first : -1;
  }
  // The exit code is not looked at: a file soxi cannot read shows up as text that does not match.
  // Its answers end in a newline, which the expected strings include.
  static std::string Soxi(const char* flag, const std::string& file) {
    std::string out;
    twtest::RunCommand({"soxi", flag, file}, &out);
    return out;
  }

  CInst* save = nullptr;
  MemFeed* feed = nullptr;
  Probe *path, *format, *sink;
  std::vector<float> samples = {0.5f, -0.25f, 1.0f, -1.0f, 0.0f, 0.125f};
  std::unique_ptr<CMemBlock> block;
};

TEST_F(WaveSaveTest, SavesAsWaveInTheNamedFormatMakingFolders) {
  const std::string dir = twtest::MakeTempSubdir("wave-save");
  // Neither x nor y exists yet, so the save has to make both, and the .mp3 ending is replaced by
  // .wav.
  EXPECT_EQ(Save(dir + "/x/y/song.mp3"), SOut::kSaved);
  const std::string file = dir + "/x/y/song.wav";
  EXPECT_EQ(Soxi("-b", file), "24\n");
  EXPECT_EQ(Soxi("-c", file), "2\n");
  EXPECT_EQ(Soxi("-r", file), "44100\n");
  std::string raw;
  ASSERT_EQ(twtest::RunCommand({"sox", file, "-t", "f32", "-"}, &raw), 0);
  std::vector<float> back(raw.size() / 4);
  std::memcpy(back.data(), raw.data(), raw.size());
  // In 24 bits 1.0 would be 8388608, one more than the largest value, so it comes back as 8388607
  // / 8388608, while -1.0 fits exactly.
  EXPECT_EQ(back, (std::vector<float>{0.5f, -0.25f, 8388607.0f / 8388608.0f, -1.0f, 0.0f, 0.125f}));

  // Format texts are compared exactly.
  struct Case {
    // A text that matches no format name, such as the upper-case FLOAT32 or an empty one, falls
    // back to 16-bit integers.
    const char* text;
    const char* bits;
    const char* encoding;
  } cases[] = {{"FLOAT32", "16\n", "Signed Integer PCM\n"}, {"float32", "32\n", "Floating Point PCM\n"},
               {"int8", "8\n", "Unsigned Integer PCM\n"}, {"int32", "32\n", "Signed Integer PCM\n"},
               {"", "16\n", "Signed Integer PCM\n"}};
  for (const Case& c : cases) {
    format->text = c.text;
    // Every pass saves over the same file, so an existing file must be replaced along with its
    // header.
    EXPECT_EQ(Save(dir + "/fmt.wav"), SOut::kSaved) << c.text;
    EXPECT_EQ(Soxi("-b", dir + "/fmt.wav"), c.bits) << c.text;
    EXPECT_EQ(Soxi("-e", dir + "/fmt.wav"), c.encoding) << c.text;
  }
}

TEST_F(WaveSaveTest, RelativeAndDrivePathsLandInTheSchematicFolderOrFail) {
  const std::string dir = twtest::MakeTempSubdir("wave-save-relative");
  // Without a schematic folder nothing relative is written.
  EXPECT_EQ(Save("take.wav"), SOut::kFailed);
  // A drive path needs the schematic folder just as a relative one does.
  EXPECT_EQ(Save("C:\\x\\take.wav"), SOut::kFailed);
  folders.folder = dir.c_str();
  EXPECT_EQ(Save("sub\\take.aif"), SOut::kSaved);
  // The drive letter is dropped and the rest goes below the schematic folder, with backslashes
  // taken as separators: C:\x\y\song.mp3 becomes x/y/song.wav there.
  EXPECT_EQ(Save("C:\\x\\y\\song.mp3"), SOut::kSaved);
  struct stat st;
  EXPECT_EQ(::stat((dir + "/sub/take.wav").c_str(), &st), 0);
  EXPECT_EQ(::stat((dir + "/x/y/song.wav").c_str(), &st), 0);
  // No name, no block, or a folder that cannot be made: failed.
  EXPECT_EQ(Save(dir + "/.mp3"), SOut::kFailed);
  EXPECT_EQ(Save(""), SOut::kFailed);
  // "plain" is an ordinary file, so no folder can be made beneath it.
  twtest::WriteFileBytes(dir + "/plain", {1});
  EXPECT_EQ(Save(dir + "/plain/inner/x.wav"), SOut::kFailed);
  feed->block = nullptr;
  EXPECT_EQ(Save(dir + "/none.wav"), SOut::kFailed);
  // A save without a block must not leave an empty file behind.
  EXPECT_NE(::stat((dir + "/none.wav").c_str(), &st), 0);
}

}  // namespace wave_file_components_test
