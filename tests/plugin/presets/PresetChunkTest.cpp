// Preset chunks: the writer and the reader against chunks built independently with python's
#include <cstring>
// struct, the chunk's edge cases, and malformed chunks (truncated, bit-flipped) as clean refusals.
#include <gtest/gtest.h>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "tests/plugin/presets/PresetTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes the chunk body alone, without the version prefix that the manager puts in front. The list
// of names is both input and output: the writer trims or extends it to the number of programs
// written.
std::vector<uint8_t> WriteBody(const PresetList& list, std::vector<CString>& names, bool oneProgram,
                               bool live = false) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  WritePresetChunk(ar, list, names, oneProgram, live);
  // Close flushes the archive's buffer into the file; bytes taken earlier could be incomplete.
  ar.Close();
  return file.Bytes();
}

// Returns the program to select, or -1 when the chunk is refused.
int32_t ReadBody(const std::vector<uint8_t>& bytes, const PresetList& list, std::vector<CString>& names,
                 bool oneProgram) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  return ReadPresetChunk(ar, list, names, oneProgram);
}

// Little-endian pieces of hand-made chunks.
struct Bytes {
  // Calls are chained on a temporary, and taking b at the end copies the vector out before that
  // temporary is destroyed.
  std::vector<uint8_t> b;
  // Appends the characters without their terminating zero, as magics have no terminator in the
  // chunk.
  Bytes& Raw(const char* s) {
    while (*s) b.push_back(static_cast<uint8_t>(*s++));
    return *this;
  }
  // Low byte first on any host; the cast to unsigned gives negative values their two's complement
  // bytes, so -1 is written as FF FF FF FF.
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& F32(float f) {
    // The float's bits are copied, not converted: 1.0f is 3F800000 and ends up as 00 00 80 3F.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return I32(static_cast<int32_t>(v));
  }
  // Strings carry a single length byte, which suits names shorter than 255 characters.
  Bytes& Str(const char* s) {
    b.push_back(static_cast<uint8_t>(std::strlen(s)));
    return Raw(s);
  }
};

}  // namespace

TEST(PresetChunk, WriterMatchesIndependentChunksByteForByte) {
  GainPanSchematic s;
  const std::string dir = twtest::MakeTempSubdir("chunk_oracle");
  EXPECT_EQ(s.Chunk(false), OracleBytes({"chunk-all", "0"}, dir + "/all.bin"));
  EXPECT_EQ(s.Chunk(true), OracleBytes({"chunk-one", "0"}, dir + "/one.bin"));

  // The vendor version enters the chunk only in plug-in mode; the two comparisons above, made
  // outside it, expect version 0.
  RunModeScope plugin(ERunMode::Vst2Plugin);
  s.engine.vendorVersion = 1234;
  EXPECT_EQ(s.Chunk(false), OracleBytes({"chunk-all", "1234"}, dir + "/all1234.bin"));
}

TEST(PresetChunk, ReaderTakesIndependentChunk) {
  GainPanSchematic s;
  // Scramble the values, then load the python chunk back.
  s.gain->L2R_SetNProgs(2, 0, 1);
  s.pan->L2R_SetNProgs(2, 0, 1);
  s.manager->SetProgramName(0, "x");
  std::vector<uint8_t> bytes = OracleBytes({"chunk-all", "7"}, twtest::MakeTempSubdir("chunk_read") + "/all.bin");
  // Stops here if the script gave nothing, as byte 3 is changed further down.
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(s.manager->SetChunk(bytes.data(), static_cast<int32_t>(bytes.size()), false));
  EXPECT_EQ(s.gain->GetProgramValues(), (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(s.pan->GetProgramValues(), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(s.manager->GetProgramName(0), "A");
  // This is the version found in the loaded prefix, not that of the running program.
  EXPECT_EQ(s.manager->GetLoadedChunkVersion(), 7);
  EXPECT_EQ(s.gain->GetValue(), 0.5f);  // program 0 reselected
  // Reading and writing again reproduces the bytes (the running version is 0 outside the plug-in).
  std::vector<uint8_t> again = s.Chunk(false);
  bytes[3] = 0;  // the oracle's prefix version 7 -> 0
  EXPECT_EQ(again, bytes);
}

TEST(PresetChunk, EmptyOneProgramChunkRoundTrip) {
  std::vector<CString> names;
  std::vector<uint8_t> bytes = WriteBody({}, names, true);
  // The layout of a version 2 body: magic, format version, number of programs, current program,
  // names, number of records, records. A program without a given name is written as Program.
  EXPECT_EQ(bytes, Bytes().Raw("TwCc").I32(2).I32(1).I32(0).Str("Program").I32(0).b);
  std::vector<CString> read;
  EXPECT_EQ(ReadBody(bytes, {}, read, true), 0);
  EXPECT_EQ(read, std::vector<CString>{"Program"});
}

TEST(PresetChunk, AllProgramsWithoutComponentsHasNoProgramsAndIsRefused) {
  std::vector<CString> names{"a"};
  std::vector<uint8_t> bytes = WriteBody({}, names, false);
  // The number of programs comes from the components, so with none the count is 0 and the name
  // passed in is dropped.
  EXPECT_EQ(bytes, Bytes().Raw("TwCa").I32(2).I32(0).I32(0).I32(0).b);
  EXPECT_TRUE(names.empty());
  std::vector<CString> read;
  // The reader won't take the writer's own output here, since a chunk has to hold at least one
  // program.
  EXPECT_EQ(ReadBody(bytes, {}, read, false), -1);
}

TEST(PresetChunk, NamesOfTheWriter) {
  PresetSchematic s;
  auto* f = Make<CInstPresetFloat>(s, 189);
  f->L2R_SetNProgs(4, 0, 0);
  f->L2R_SetCurrentProg(3, 0, 1);
  // One program: the only name given is the current program's.
  std::vector<CString> one{"Third"};
  std::vector<uint8_t> bytes = WriteBody({f}, one, true);
  // The name starts at byte 16, behind the magic and three 32-bit fields, and takes 6 bytes: a
  // length and five letters. The current program is number 3, yet its name is the first in the
  // list.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 22), Bytes().Str("Third").b);
  // All programs: two names given for four programs.
  std::vector<CString> names{"a", "b"};
  WriteBody({f}, names, false);
  // Missing names are filled in with the program's zero-based index, and the caller's vector grows
  // accordingly.
  EXPECT_EQ(names, (std::vector<CString>{"a", "b", "Program 2", "Program 3"}));
}

TEST(PresetChunk, VersionOneChunkSelectsFirstComponentsProgram) {
  PresetSchematic s;
  auto* f = Make<CInstPresetFloat>(s, 189);
  f->L2R_SetNProgs(3, 0, 0);
  f->L2R_SetCurrentProg(2, 0, 1);
  // Format version 1 has no field for the current program: the names follow the program count
  // directly. The single record is type 0 with two values, 4 and 5.
  std::vector<uint8_t> v1 = Bytes().Raw("TwCa").I32(1).I32(2).Str("p").Str("q").I32(1).I32(0).I32(2).F32(4).F32(5).b;
  std::vector<CString> names;
  // Without a stored selection the result is the first component's own current program, set to 2
  // above, even though the chunk covers only programs 0 and 1.
  EXPECT_EQ(ReadBody(v1, {f}, names, false), 2);
  // Programs beyond the chunk's take the reset value (0, input 7 unlinked).
  EXPECT_EQ(f->GetProgramValues(), (std::vector<float>{4, 5, 0}));
}

TEST(PresetChunk, FewerRecordsResetTheRest) {
  PresetSchematic s;
  auto* a = Make<CInstPresetFloat>(s, 189);
  auto* b = Make<CInstPresetString>(s, 536);
  auto* reset = s.Add(new SourceInst(s.Synth(), s.root, {CT_String}));
  reset->strings[0] = "dflt";
  // Input 3 supplies the value that the string component falls back to when it is reset.
  s.Link(reset, 0, b, 3);
  b->L2R_SetNProgs(2, 0, 0);
  // One record for two components: the float gets its 9, and the string component, left without a
  // record, is reset in both of its programs.
  std::vector<uint8_t> chunk = Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Str("p").I32(1).I32(0).I32(1).F32(9).b;
  std::vector<CString> names;
  EXPECT_EQ(ReadBody(chunk, {a, b}, names, false), 0);
  EXPECT_EQ(a->GetProgramValues(), std::vector<float>{9});
  EXPECT_EQ(b->GetProgramValues(), (std::vector<CString>{"dflt", "dflt"}));
}

TEST(PresetChunk, MalformedChunksAreRefused) {
  PresetSchematic s;
  auto* f = Make<CInstPresetFloat>(s, 189);
  auto* a = Make<CInstPresetFloatArray>(s, 409);
  f->L2R_SetNProgs(2, 0, 0);
  a->L2R_SetNProgs(2, 0, 0);
  // Both components have two programs, which makes three one too many. In the type case, code 2
  // (string) arrives where the first component expects 0 (float). The last case announces a name
  // of 0x20 = 32 characters and supplies one, and the array case claims 0x7fffffff elements with
  // no data behind them.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool oneProgram;
  } cases[] = {
      {"one-program magic in all mode", Bytes().Raw("TwCc").I32(2).I32(1).I32(0).Str("p").I32(0).b, false},
      {"all-programs magic in one mode", Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Str("p").I32(0).b, true},
      {"version 3", Bytes().Raw("TwCa").I32(3).I32(1).I32(0).Str("p").I32(0).b, false},
      {"more programs than the component", Bytes().Raw("TwCa").I32(2).I32(3).I32(0).Str("p").Str("q").Str("r").I32(0).b,
       false},
      {"one program with count 2", Bytes().Raw("TwCc").I32(2).I32(2).I32(0).Str("p").Str("q").I32(0).b, true},
      {"negative record count", Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Str("p").I32(-1).b, false},
      {"record type differs", Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Str("p").I32(1).I32(2).I32(1).F32(1).b, false},
      {"array length beyond the data",
       Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Str("p").I32(2).I32(0).I32(0).I32(1).I32(1).I32(0x7fffffff).b, false},
      {"name beyond the data", Bytes().Raw("TwCa").I32(2).I32(1).I32(0).Raw("\x20x").b, false},
  };
  for (const Case& c : cases) {
    std::vector<CString> names;
    EXPECT_EQ(ReadBody(c.bytes, {f, a}, names, c.oneProgram), -1) << c.what;
  }
}

TEST(PresetChunk, SurplusStoredValuesKeepLaterRecordsInStep) {
  // A chunk from a version with three programs and arrays of three elements, read into components
  // with two programs and two elements: the surplus is skipped and the string after it reads.
  PresetSchematic s;
  auto* f = Make<CInstPresetFloat>(s, 189);
  auto* a = Make<CInstPresetFloatArray>(s, 409);
  auto* t = Make<CInstPresetString>(s, 536);
  auto* len = s.Add(new SourceInst(s.Synth(), s.root, {CT_Int}));
  len->ints[0] = 2;
  s.Link(len, 0, a, 1);
  // The new length takes effect with this trigger, not when the input is linked.
  a->L2R_TriggerId(1000, 1);  // length 2 (editing application)
  for (CInstPresetBase* c : PresetList{f, a, t}) c->L2R_SetNProgs(2, 0, 0);
  // Records have their own value counts, independent of the header's two programs. The floats 1,
  // 2, 3 are kept as 1, 2. The arrays lose their third element and the third array entirely,
  // leaving {1, 2} and {4, 5}. If any surplus value stayed unread, the string record would start
  // at the wrong byte.
  std::vector<uint8_t> chunk = Bytes()
                                   .Raw("TwCa").I32(2).I32(2).I32(1).Str("p").Str("q").I32(3)
                                   .I32(0).I32(3).F32(1).F32(2).F32(3)
                                   .I32(1).I32(3).I32(3).F32(1).F32(2).F32(3).I32(3).F32(4).F32(5).F32(6)
                                   .I32(3).F32(7).F32(8).F32(9)
                                   .I32(2).I32(3).Str("x").Str("y").Str("z")
                                   .b;
  std::vector<CString> names;
  // The result is the header's current program, 1.
  EXPECT_EQ(ReadBody(chunk, {f, a, t}, names, false), 1);
  EXPECT_EQ(f->GetProgramValues(), (std::vector<float>{1, 2}));
  EXPECT_EQ(a->GetProgramValues(), (std::vector<std::vector<float>>{{1, 2}, {4, 5}}));
  EXPECT_EQ(t->GetProgramValues(), (std::vector<CString>{"x", "y"}));
}

// A prefix is the three characters /C/ and a 32-bit version. When it's absent, the bytes already
// looked at must remain readable, or the body could not be parsed from its start.
TEST(PresetChunk, PrefixIsOptional) {
  std::vector<uint8_t> body = Bytes().Raw("TwCc").I32(2).I32(1).I32(0).Str("n").I32(0).b;
  for (const char* lead : {"", "/C/", "/Cx"}) {
    std::vector<uint8_t> bytes(lead, lead + std::strlen(lead));
    // Version 5 in little-endian order; the other two leads have no version.
    if (std::strcmp(lead, "/C/") == 0) bytes.insert(bytes.end(), {5, 0, 0, 0});
    bytes.insert(bytes.end(), body.begin(), body.end());
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    int32_t version = -1;
    const bool prefixed = ReadChunkPrefix(ar, version);
    EXPECT_EQ(prefixed, std::strcmp(lead, "/C/") == 0) << lead;
    if (prefixed) {
      EXPECT_EQ(version, 5);
    }
    std::vector<CString> names;
    // "/Cx" is read from its first byte and fails at the magic.
    EXPECT_EQ(ReadPresetChunk(ar, {}, names, true), std::strcmp(lead, "/Cx") == 0 ? -1 : 0) << lead;
  }
}

TEST(PresetChunk, HostVersionWindow) {
  GainPanSchematic s;
  auto* window = s.Add(new SourceInst(s.Synth(), s.root, {CT_Int, CT_Int}));
  // Input 7 of the manager sets the lowest accepted version and input 8 the highest: here 6 and 8,
  // though the upper limit isn't linked until later.
  window->ints[0] = 6;
  window->ints[1] = 8;
  s.Link(window, 0, s.manager, 7);
  std::vector<uint8_t> five = OracleBytes({"chunk-all", "5"}, twtest::MakeTempSubdir("window") + "/five.bin");
  auto load = [&](const std::vector<uint8_t>& b) { return s.manager->SetChunk(b.data(), int32_t(b.size()), false); };
  // Version 5 lies below the lower limit of 6.
  EXPECT_FALSE(load(five));
  {
    RunModeScope plugin(ERunMode::Vst2Plugin);
    s.engine.vendorVersion = 5;  // the running plug-in's own version is always accepted
    EXPECT_TRUE(load(five));
    s.engine.vendorVersion = 0;
  }
  std::vector<uint8_t> seven = five;
  // Byte 3 is the low byte of the prefix version, right after /C/, so changing it alone turns
  // version 5 into 7.
  seven[3] = 7;
  EXPECT_TRUE(load(seven));
  s.Link(window, 1, s.manager, 8);
  std::vector<uint8_t> nine = five;
  nine[3] = 9;
  // With the upper limit linked, 9 is above 8 and refused, while 7 still falls inside the window.
  EXPECT_FALSE(load(nine));
  EXPECT_TRUE(load(seven));
}

TEST(PresetChunk, RefusedChunkFiresRejectedAndKeepsProgram) {
  GainPanSchematic s;
  auto* probe = s.Add(new ProbeInst(s.Synth(), s.root, 9));
  for (int o : {3, 6, 7}) s.Link(s.manager, o, probe, o);
  s.manager->SetCurrentProgram(1, true, false);
  // Discards what the program change sent, so that the arrivals checked below come from the
  // refused chunk alone.
  probe->Clear();
  // The magic is right, but format version 9 is unknown, so reading ends before any program data.
  std::vector<uint8_t> bad = Bytes().Raw("TwCa").I32(9).b;
  const int suspendBefore = s.engine.suspend;
  EXPECT_FALSE(s.manager->SetChunk(bad.data(), int32_t(bad.size()), false));
  // Outputs 3 and 7 fire on a refusal; output 6, though linked as well, stays silent.
  EXPECT_EQ(probe->Arrived(), (std::vector<int>{3, 7}));
  EXPECT_EQ(s.manager->GetCurrentProgram(), 1);
  // Each suspend made during the attempt must be matched by a resume on the refusal path too, or
  // the engine would remain suspended.
  EXPECT_EQ(s.engine.suspend, suspendBefore);
  EXPECT_EQ(s.engine.viewRefreshes, 1);
}

TEST(PresetChunk, GetChunkReplacesItsBlock) {
  GainPanSchematic s;
  const uint8_t* first = nullptr;
  const uint8_t* second = nullptr;
  const int32_t size1 = s.manager->GetChunk(false, &first);
  // Copied before the next call, which may replace the block that the first pointer refers to.
  std::vector<uint8_t> copy(first, first + size1);
  const int32_t size2 = s.manager->GetChunk(false, &second);
  EXPECT_EQ(std::vector<uint8_t>(second, second + size2), copy);
}

TEST(PresetChunk, TruncatedAndBitFlippedChunksAreCleanRefusals) {
  GainPanSchematic s;
  const std::vector<uint8_t> good = s.Chunk(false);
  // Tries every shorter length from 0 up to one byte less than the full chunk.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    EXPECT_FALSE(s.manager->SetChunk(cut.data(), static_cast<int32_t>(n), false)) << "length " << n;
  }
  EXPECT_FALSE(s.manager->SetChunk(nullptr, 0, false));
  // Every single-bit flip: no crash and no exception; flips in the magic, the version, the program
  // count and the record type codes are refused.
  for (size_t byte = 0; byte < good.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> flipped = good;
      flipped[byte] ^= static_cast<uint8_t>(1 << bit);
      // Starts as true, so a structural flip passes only if SetChunk really returned false.
      bool ok = true;
      EXPECT_NO_THROW(ok = s.manager->SetChunk(flipped.data(), static_cast<int32_t>(flipped.size()), false));
      // Offsets in this 63-byte chunk: /C/ 0 to 2, prefix version 3 to 6, magic 7 to 10, format
      // version 11 to 14, program count 15 to 18. Two one-letter names and the record count bring
      // the first type code to 31. Its record takes 16 bytes (type, count, two floats), which puts
      // the second at 47. Changing the names or the component list moves these positions. Flips
      // elsewhere may be accepted; they just mustn't throw.
      const bool structural = byte < 3 || (byte >= 7 && byte < 19) || (byte >= 31 && byte < 35) || (byte >= 47 && byte < 51);
      if (structural) {
        EXPECT_FALSE(ok) << "byte " << byte << " bit " << bit;
      }
    }
  }
  // Counts set to extremes in every int32 slot.
  for (size_t at = 0; at + 4 <= good.size(); ++at) {
    // The largest int32, the smallest one and -1.
    for (uint32_t v : {0x7fffffffu, 0x80000000u, 0xffffffffu}) {
      std::vector<uint8_t> bad = good;
      std::memcpy(bad.data() + at, &v, 4);
      EXPECT_NO_THROW(s.manager->SetChunk(bad.data(), static_cast<int32_t>(bad.size()), false));
    }
  }
  // The good chunk still loads afterwards.
  EXPECT_TRUE(s.manager->SetChunk(good.data(), static_cast<int32_t>(good.size()), false));
}

// A chunk refused after some of its records were read leaves the stored programs as they were,
// not half replaced by the records before the fault.
TEST(PresetChunk, RefusedChunkLeavesTheStoredProgramsAsTheyWere) {
  GainPanSchematic s;
  const std::vector<uint8_t> saved = s.Chunk(false);
  s.manager->SetParameterValue(0, 0.875f);
  s.manager->SetParameterValue(1, 0.125f);
  const std::vector<uint8_t> current = s.Chunk(false);
  // If both chunks were equal, the comparisons below would hold even after a half-finished load.
  ASSERT_NE(current, saved);
  for (size_t n = 0; n < saved.size(); ++n) {
    EXPECT_FALSE(s.manager->SetChunk(saved.data(), static_cast<int32_t>(n), false)) << "cut at " << n;
    // Comparing complete chunks covers names, values and the current program together. At the
    // longest cut only the last byte is missing, so the first component's record can be read in
    // full and still must not be applied.
    EXPECT_EQ(s.Chunk(false), current) << "cut at " << n;
  }
  // The same data at full length loads, so the refusals above were due to the cuts alone.
  EXPECT_TRUE(s.manager->SetChunk(saved.data(), static_cast<int32_t>(saved.size()), false));
  EXPECT_EQ(s.Chunk(false), saved);
}
