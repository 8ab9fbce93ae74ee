// The SFZ reader: instrument texts written by the tests, samples made by sox with "smpl" chunks
// appended by an independent python3 writer (tests/fixtures/midi/sfz_smpl.py), and the regions
// fed into the multi-zone voice allocator.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "audio/midi/InstSFZ.h"
#include "audio/poly/VoiceAllocators.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/audio/MidiRig.h"
#include "tests/support/TestSupport.h"

namespace sfzreader {

// The samples every test reads: made once per program run.
class SfzSamples {
 public:
  // The function-local static runs Make on the first call; later calls get the same path. The
  // folder is therefore shared by all Sfz tests, and what one test writes there is still there for
  // the next.
  static const std::string& Folder() {
    static const std::string folder = Make();
    return folder;
  }

 private:
  // Uses EXPECT because ASSERT needs a void function. A failed command is reported but the path is
  // still returned, so the tests that read the samples will fail too.
  static std::string Make() {
    const std::string dir = twtest::MakeTempSubdir("sfz");
    const std::string plain = dir + "/My Piano C4.wav";
    EXPECT_EQ(twtest::RunCommand({"sox", "-n", "-r", "44100", "-b", "16", plain, "synth", "0.2", "sine", "261.63"}), 0);
    const std::string script = twtest::FixturePath("midi/sfz_smpl.py");
    EXPECT_EQ(twtest::RunCommand({"mkdir", "-p", dir + "/Sub Dir"}), 0);
    EXPECT_EQ(twtest::RunCommand({"python3", script, plain, dir, "good", "truncated", "oversized", "looping"}), 0);
    // Needs both steps above: the folder from mkdir and the good.wav written by the script. The
    // copy carries the same loop points, under a name and folder with spaces.
    EXPECT_EQ(twtest::RunCommand({"cp", dir + "/good.wav", dir + "/Sub Dir/Looped Piano.wav"}), 0);
    return dir;
  }
};

// Each test gets a fresh engine and reader with a string source linked to the path input and a
// recorder on the outputs. A test calls Load or LoadPath first, then reads the results with Ints,
// Floats, Samples and Status, which pull from the reader's outputs.
class Sfz : public MidiRig {
 protected:
  Sfz() : dir(SfzSamples::Folder()) {
    sfz = static_cast<CInstSFZ*>(Make(489));
    out = Record(sfz);
    path = Adopt(new CTestInst(root, 0, 1, 30));
    path->AddOut(CT_String);
    Link(path, 0, sfz, SfzPins::In::kPath);
  }
  // Writes the text as the instrument file and loads it through the load input.
  void Load(const std::string& text, const std::string& name = "test.sfz") {
    const std::string file = dir + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadPath reads it. Binary mode keeps the "\r\n" in the texts as written.
    std::ofstream(file, std::ios::binary) << text;
    LoadPath(file);
  }
  // The path must be in place before the trigger, since the reader pulls it while loading.
  // Clearing the recorder first makes Fired(out) show this load alone.
  void LoadPath(const std::string& file) {
    path->strings[0] = file.c_str();
    out->triggers.clear();
    sfz->L2R_TriggerId(synth->NextTriggerId(), SfzPins::In::kLoad);
  }
  // Returns a copy of the array the regions bus answers for the name. A name without an element
  // gives null, which is reported and turned into an empty array so that the caller's comparison
  // can go on.
  IntArray Ints(const char* name) {
    IntArray* a = sfz->R2L_BusGetIntArray(name, 0, SfzPins::Out::kRegions);
    EXPECT_NE(a, nullptr) << name;
    return a ? *a : IntArray{};
  }
  FloatArray Floats(const char* name) {
    FloatArray* a = sfz->R2L_BusGetFloatArray(name, 0, SfzPins::Out::kRegions);
    EXPECT_NE(a, nullptr) << name;
    return a ? *a : FloatArray{};
  }
  StringArray Samples() { return *sfz->R2L_BusGetStringArray("sample", 0, SfzPins::Out::kRegions); }
  int Status() { return sfz->R2L_GetInt(0, SfzPins::Out::kStatus); }

  std::string dir;
  CInstSFZ* sfz = nullptr;
  CTestInst* out = nullptr;
  CTestInst* path = nullptr;
};

TEST_F(Sfz, SampleNamesWithSpacesAndLoopPointsFromTheSmplChunk) {
  // A sample value runs across spaces up to the next opcode, header or line end: "My Piano C4.wav
  // key=60" gives the file name and then a key. The backslash in the last one becomes a slash.
  Load("<region> sample=My Piano C4.wav key=60\n"
       "<region> sample=good.wav lokey=c4 hikey=72\r\n"
       "<region> loop_start=10 sample=good.wav loop_mode=one_shot\n"
       "<region> loop_end=20 loop_start=5 sample=Sub Dir\\Looped Piano.wav\n");
  EXPECT_EQ(Status(), CInstSFZ::kLoaded);
  EXPECT_EQ(Fired(out), (std::vector<int>{SfzPins::Out::kStatus, SfzPins::Out::kRegions}));
  EXPECT_EQ(Samples(), (StringArray{(dir + "/My Piano C4.wav").c_str(), (dir + "/good.wav").c_str(),
                                    (dir + "/good.wav").c_str(), (dir + "/Sub Dir/Looped Piano.wav").c_str()}));
  // The chunk of good.wav gives 1000 to 2000 with mode 2. Points written in the text win even when
  // they stand before the sample: region 2 keeps its start of 10 and takes 2000 from the chunk,
  // region 3 keeps 5 and 20 and takes just the mode.
  EXPECT_EQ(Ints("loopstart"), (IntArray{0, 1000, 10, 5}));
  EXPECT_EQ(Ints("loopend"), (IntArray{0, 2000, 2000, 20}));
  EXPECT_EQ(Ints("loopmode"), (IntArray{0, 2, 1, 2}));  // an opcode after the sample overrides the chunk
  EXPECT_EQ(Ints("lokey"), (IntArray{60, 60, 0, 0}));
  EXPECT_EQ(Ints("hikey"), (IntArray{60, 72, 127, 127}));
  EXPECT_EQ(Ints("pitch_keycenter"), (IntArray{60, 60, 60, 60}));
  EXPECT_EQ(Ints("lochan"), (IntArray{1, 1, 1, 1}));
  EXPECT_EQ(Ints("hichan"), (IntArray{16, 16, 16, 16}));
  EXPECT_EQ(Floats("ampeg_sustain"), (FloatArray{100, 100, 100, 100}));
}

TEST_F(Sfz, BrokenSmplChunksGiveNoLoopPoints) {
  // A sample that is missing, or whose chunk is unusable, costs the region its loop data but not
  // its place: all five regions stay and the load still succeeds.
  Load("<region> sample=truncated.wav <region> sample=oversized.wav <region> sample=looping.wav "
       "<region> sample=missing.wav <region> sample=test.sfz.wav");
  EXPECT_EQ(Status(), CInstSFZ::kLoaded);
  EXPECT_EQ(Ints("loopmode"), (IntArray{0, 0, 0, 0, 0}));
  EXPECT_EQ(Ints("loopstart"), (IntArray{0, 0, 0, 0, 0}));
  EXPECT_EQ(Ints("loopend"), (IntArray{0, 0, 0, 0, 0}));
}

TEST_F(Sfz, StatusAndRegionsOfEachLoad) {
  struct Row {
    const char* text;
    int status;
    size_t regions;
  };
  // A .flac sample ends the load with status 2 and discards even the regions read before it.
  // Headers inside comments do not count, and opcodes before any header or under <control> reach
  // no region. Unknown or upper-case opcodes do not count either, so the region holding just those
  // is dropped as empty.
  for (const Row& r : {
           Row{"// only a comment <region> key=1\n// and another", 0, 0},
           Row{"<region> sample=piano.flac", 2, 0},
           Row{"<region> key=1 <region> sample=piano.flac lokey=3", 2, 0},
           Row{"<region> <region> lovel=3", 0, 1},               // no opcode, no group: dropped
           Row{"<group> hivel=90 <region> <region> lovel=3", 0, 2},  // kept inside a group
           Row{"lokey=3 <control> key=5 <region> unknown=1 LOKEY=4", 0, 0},
           Row{"  <region> key=5  //key=7 <region> key=8\nkey=9  ", 0, 1},
       }) {
    Load(r.text);
    EXPECT_EQ(Status(), r.status) << r.text;
    EXPECT_EQ(sfz->GetRegionCount(), r.regions) << r.text;
    EXPECT_EQ(Fired(out), (std::vector<int>{SfzPins::Out::kStatus, SfzPins::Out::kRegions})) << r.text;
  }
  // The comment ran to the end of its line only.
  EXPECT_EQ(Ints("lokey"), (IntArray{9}));
  LoadPath(dir + "/no such file.sfz");
  EXPECT_EQ(Status(), CInstSFZ::kOpenFailed);
  // The failed open also cleared the region of the previous load, whose lokey was 9. The array is
  // empty but not null.
  EXPECT_TRUE(Ints("lokey").empty());
  EXPECT_EQ(Fired(out), (std::vector<int>{SfzPins::Out::kStatus, SfzPins::Out::kRegions}));
}

TEST_F(Sfz, OpcodeValuesAndGroupCarryOver) {
  // Group values pass to the regions below and into the next group, so lovel=10 reaches all four.
  // Region values stay in their region: transpose=-2 is back to 0 in the third.
  Load("<group> lovel=10 volume=-3.5 pitch_keytrack=50\n"
       "<region> key=60\n"
       "<region> lokey=0 hikey=f#3 transpose=-2 tune=+7 count=3 cutoff=1e3 effect1=12abc\n"
       "<group> hivel=100\n"  // starts from what the first group left
       "<region> pan=0.25 loop_mode=loop_sustain effect2=5\n"
       "<region> loop_mode=bogus lochan=2 hichan=3 pitch_keycenter=A4\n");
  EXPECT_EQ(Ints("lovel"), (IntArray{10, 10, 10, 10}));
  EXPECT_EQ(Ints("hivel"), (IntArray{127, 127, 100, 100}));
  EXPECT_EQ(Ints("lokey"), (IntArray{60, 0, 0, 0}));
  // f#3 is 54, six semitones above c3 at 48.
  EXPECT_EQ(Ints("hikey"), (IntArray{60, 54, 127, 127}));
  EXPECT_EQ(Ints("pitch_keycenter"), (IntArray{60, 60, 60, 69}));
  EXPECT_EQ(Ints("pitch_keytrack"), (IntArray{50, 50, 50, 50}));
  EXPECT_EQ(Ints("transpose"), (IntArray{0, -2, 0, 0}));
  EXPECT_EQ(Ints("tune"), (IntArray{0, 7, 0, 0}));
  // The second region names no mode; its count=3 makes it 1, the one_shot mode. An unknown mode
  // name leaves 0.
  EXPECT_EQ(Ints("loopmode"), (IntArray{0, 1, 3, 0}));
  EXPECT_EQ(Ints("loopcount"), (IntArray{0, 3, 0, 0}));
  EXPECT_EQ(Ints("lochan"), (IntArray{1, 1, 1, 2}));
  EXPECT_EQ(Ints("hichan"), (IntArray{16, 16, 16, 3}));
  EXPECT_EQ(Floats("volume"), (FloatArray{-3.5f, -3.5f, -3.5f, -3.5f}));
  EXPECT_EQ(Floats("pan"), (FloatArray{0, 0, 0.25f, 0}));
  EXPECT_EQ(Floats("cutoff"), (FloatArray{0, 1000, 0, 0}));
  // The leading number is taken and the rest ignored, so "12abc" gives 12.
  EXPECT_EQ(Floats("effect1"), (FloatArray{0, 12, 0, 0}));
  // Names no bus element answers.
  EXPECT_EQ(sfz->R2L_BusGetFloatArray("effect2", 0, SfzPins::Out::kRegions), nullptr);
  // The bus element is spelled "loopmode", unlike the opcode. Element names are matched with case,
  // and the last check shows that even a valid name gets null from an output other than the
  // regions.
  EXPECT_EQ(sfz->R2L_BusGetIntArray("loop_mode", 0, SfzPins::Out::kRegions), nullptr);
  EXPECT_EQ(sfz->R2L_BusGetIntArray("LOKEY", 0, SfzPins::Out::kRegions), nullptr);
  EXPECT_EQ(sfz->R2L_BusGetIntArray("lokey", 0, SfzPins::Out::kStatus), nullptr);
}

TEST_F(Sfz, SamplePathsOnLinux) {
  const std::string absolute = dir + "/good.wav";
  Load("<region> sample=" + absolute +
       "\n<region> sample=MY PIANO C4.WAV"          // written on Windows: matched without case
       "\n<region> sample=sub dir/looped piano.wav"
       "\n<region> sample=C:\\Samples\\good.wav"      // a drive letter: joined, not found
       "\n<region> sample=..\\sfz\\Good.Wav");
  const StringArray samples = Samples();
  ASSERT_EQ(samples.size(), 5u);
  EXPECT_EQ(samples[0], absolute.c_str());
  EXPECT_EQ(samples[1], (dir + "/My Piano C4.wav").c_str());
  EXPECT_EQ(samples[2], (dir + "/Sub Dir/Looped Piano.wav").c_str());
  // The backslashes are turned round even though the file is not found; the region keeps the
  // joined path.
  EXPECT_EQ(samples[3], (dir + "/C:/Samples/good.wav").c_str());
  // Going up and back down through "sfz" works because the sample folder itself has that name. The
  // answered path has the ".." resolved and the case of the real file.
  EXPECT_EQ(samples[4], absolute.c_str());
  // Mode 2 proves that the file was really opened, since it comes from the chunk. The plain piano
  // has no chunk, and the drive-letter path leads nowhere.
  EXPECT_EQ(Ints("loopmode"), (IntArray{2, 0, 2, 0, 2}));
}

TEST_F(Sfz, StoredRecord) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    sfz->SaveState(ar);
    ar.Close();
  }
  // The record is one 32-bit number, low byte first: 0x0769 is 7 * 256 + 105.
  EXPECT_EQ(file.Bytes(), (std::vector<uint8_t>{0x69, 0x07, 0, 0}));  // 1897
  for (int version : {110, 111}) {
    const std::vector<uint8_t> bytes = file.Bytes();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    sfz->LoadState(ar, version);
    // Records before version 111 hold no such number, so loading one must consume nothing;
    // otherwise the data stored after it would be read from the wrong place.
    EXPECT_EQ(ar.GetPosition(), version >= 111 ? 4u : 0u);
  }
}

// Logs the voice notices it receives: "zone note".
class CVoiceLog : public CInst {
 public:
  CVoiceLog(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 90, 10) {
    Inputs().push_back(new CConnectorIn(this, 0, 0, 1));
    Inputs().back()->SetDataType(CT_Voices);
  }
  void L2R_VoiceNew(TriggerId, int32_t, int32_t note, int32_t, int32_t zone, IVoices*, int) override {
    log.push_back(std::to_string(zone) + " " + std::to_string(note));
  }
  std::vector<std::string> log;
};

// Picks arrays out of a bus by name and passes a trigger of the bus on to every output.
class CBusArrays : public CInst {
 public:
  CBusArrays(CSynth* synth, CInstCustom* parent, std::vector<const char*> names)
      : CInst(0, synth, parent, 40, 30), m_names(std::move(names)) {
    Inputs().push_back(new CConnectorIn(this, 0, 0, 1));
    Inputs().back()->SetDataType(CT_Bus);
    for (size_t k = 0; k < m_names.size(); ++k) {
      // Output k answers the array named m_names[k], so the order of the names fixes the order of
      // the outputs.
      Outputs().push_back(new CConnectorOut(this, static_cast<int>(k), 4, static_cast<int16_t>(1 + 2 * k)));
      Outputs().back()->SetDataType(CT_IntArray);
    }
  }
  IntArray* R2L_GetIntArray(TriggerId id, int i) override {
    return GetInput(0)->R2L_BusGetIntArray(m_names[static_cast<size_t>(i)], id);
  }
  // One trigger from the bus becomes one per array, all with the same id, so whatever is linked to
  // the outputs learns that each array may have changed.
  void L2R_TriggerId(TriggerId id, int) override {
    for (CConnectorOut* o : GetOutputs()) o->Trigger(id);
  }

 private:
  std::vector<const char*> m_names;
};

TEST_F(Sfz, RegionsBecomeZonesOfTheMultiVoiceAllocator) {
  auto* head = Adopt(new CVoiceLog(synth.get(), root));
  CInst* allocator = Make(492);
  Link(allocator, MidiToMultiVoicePins::Out::kVoices, head, 0);
  auto* arrays = Adopt(new CBusArrays(synth.get(), root, {"lokey", "hikey", "lovel", "hivel"}));
  Link(sfz, SfzPins::Out::kRegions, arrays, 0);
  using namespace MidiToMultiVoicePins::In;
  // Relies on the four zone inputs being consecutive from kLowKeys, in the order of the names
  // given to CBusArrays. The links must exist before the load, whose regions trigger is what
  // carries the arrays to the allocator.
  for (int k = 0; k < 4; ++k) Link(arrays, k, allocator, kLowKeys + k);
  Load("<region> lokey=0 hikey=59\n<region> lokey=60 hikey=127\n<region> lokey=60 hikey=127 lovel=100 hivel=127\n");
  EXPECT_EQ(static_cast<CInstMidiToMultiVoice*>(allocator)->ZoneCount(), 3);
  Short(allocator, 0x90, 1, 60, 110, kMidi);
  // Note 60 lies in the key range of zones 1 and 2, and velocity 110 is within 100 to 127, so both
  // start, in zone order. At velocity 50 below, zone 2 stays silent.
  EXPECT_EQ(head->log, (std::vector<std::string>{"1 60", "2 60"}));
  head->log.clear();
  Short(allocator, 0x90, 1, 40, 110, kMidi);
  EXPECT_EQ(head->log, (std::vector<std::string>{"0 40"}));
  head->log.clear();
  Short(allocator, 0x90, 1, 61, 50, kMidi);
  EXPECT_EQ(head->log, (std::vector<std::string>{"1 61"}));
}

}  // namespace sfzreader
