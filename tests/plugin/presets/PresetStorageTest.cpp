// The preset storage components: program and bank files against python-built files, table text
// reading and writing, the order listing, and the factory registration.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveFactory.h"
#include "plugin/presets/PresetFileComponents.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetRegistration.h"
#include "plugin/presets/PresetString.h"
#include "plugin/presets/PresetTextComponents.h"
#include "tests/plugin/presets/PresetTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// A storage component of the Gain/Pan schematic, its inputs fed by one source (output o feeds
// input o, of the given types) and its outputs on a probe.
template <typename T>
struct StorageRig {
  // Owns the engine and the root module; the pointers below refer to components added to that
  // root, so they are valid just as long as the rig.
  GainPanSchematic s;
  T* c;
  SourceInst* src;
  ProbeInst* probe;
  // Links the component's first inputs to the source outputs of the same index, so a test sets
  // values on src and then calls Run. Output 0 drives the Gain and Pan parameters instead of the
  // probe, so index 0 cannot turn up in probe->log. With outputs = 3 the probe hears outputs 1 and
  // 2.
  StorageRig(int typeId, std::initializer_list<int> inputTypes, int outputs) {
    c = Make<T>(s, typeId);
    src = s.Add(new SourceInst(s.Synth(), s.root, inputTypes));
    probe = s.Add(new ProbeInst(s.Synth(), s.root, outputs));
    for (int i = 0; i < static_cast<int>(inputTypes.size()); ++i) s.Link(src, i, c, i);
    s.Link(c, 0, s.gain, 0);
    s.Link(c, 0, s.pan, 0);
    for (int o = 1; o < outputs; ++o) s.Link(c, o, probe, o);
    // Linking tells both ends about the change and may send triggers; emptying the log here leaves
    // just what Run causes.
    probe->Clear();
  }
  // Input is the component's own trigger input, which no source feeds. Each run takes a new
  // trigger id, so a second run with changed values counts as a separate event.
  void Run(int input) { c->L2R_TriggerId(s.engine.NextTriggerId(), input); }
};

struct SaveRig : StorageRig<CInstPresetSave> {
  SaveRig() : StorageRig(1164, {CT_String, CT_String, CT_Boolean, CT_String, CT_Int}, 3) {}
  // The values go into the source first because the component asks for them during Run. The
  // trigger is input 5, right after the five fed inputs 0 to 4.
  void Save(const std::string& path, bool one, const char* id, int version, const char* names = "A,B") {
    src->strings[0] = path.c_str();
    src->strings[1] = names;
    src->bools[2] = one;
    src->strings[3] = id;
    src->ints[4] = version;
    Run(5);
  }
};

struct LoadRig : StorageRig<CInstPresetLoad> {
  // Inputs 0 to 4 are fed, input 5 (the newest version accepted) stays unlinked until LimitNewest,
  // and input 6 is the trigger. Without that link a load has no upper version limit.
  LoadRig() : StorageRig(1163, {CT_String, CT_Int, CT_Boolean, CT_String, CT_Int}, 5) {
    newest = s.Add(new SourceInst(s.Synth(), s.root, {CT_Int}));
  }
  // Returns true when the last trigger came from output 2, the success output; a failed load ends
  // with output 3. Input 1 is not set here, so the source answers 0 from its map. The log is
  // cleared on each call, so Arrived() afterwards describes the latest load alone.
  bool Load(const std::string& path, bool one, const char* id, int oldest = 0) {
    src->strings[0] = path.c_str();
    src->bools[2] = one;
    src->strings[3] = id;
    src->ints[4] = oldest;
    probe->Clear();
    s.gain->L2R_SetNProgs(2, 0, 1);  // forget the values
    s.pan->L2R_SetNProgs(2, 0, 1);
    Run(6);
    return !probe->log.empty() && probe->log.back().first == 2;
  }
  // One call makes the link; after that a test changes the limit through newest->ints[0], which
  // the next Load picks up.
  void LimitNewest(int version) {
    newest->ints[0] = version;
    s.Link(newest, 0, c, 5);
  }
  SourceInst* newest;
};

}  // namespace

TEST(PresetFiles, SavedFilesMatchPythonBuiltFiles) {
  const std::string dir = twtest::MakeTempSubdir("save_files");
  SaveRig r;
  // The test makes neither sub nor folder, so success on output 1 also shows that saving creates
  // the folders on the way to the file.
  r.Save(dir + "/sub/folder/bank.fxb", false, "Tw", 3);
  EXPECT_EQ(r.probe->Arrived(), std::vector<int>{1});
  std::vector<uint8_t> ours = twtest::ReadFileBytes(dir + "/sub/folder/bank.fxb");
  // Compares byte for byte. A failing script yields an empty vector, which cannot equal a file
  // that was really saved.
  EXPECT_EQ(ours, OracleBytes({"fxb", "Tw", "3"}, dir + "/py.fxb"));
  std::string out;
  // The script also reads the saved file itself; exit code 0 means it accepted the contents, and
  // its output is printed when it did not.
  EXPECT_EQ(twtest::RunCommand({"python3", OracleScript(), "check-fxb", dir + "/sub/folder/bank.fxb", "Tw", "3"}, &out),
            0)
      << out;

  r.Save(dir + "/prog.fxp", true, "Tarnwick", 3);  // an id longer than four characters: its first four
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/prog.fxp"), OracleBytes({"fxp", "Tarn", "3"}, dir + "/py.fxp"));

  // A 40-character program name keeps 27 characters and a zero byte.
  const std::string longName(40, 'n');
  r.Save(dir + "/long.fxp", true, "Tw", 1, longName.c_str());
  std::vector<uint8_t> bytes = twtest::ReadFileBytes(dir + "/long.fxp");
  // The range below ends at byte 56, so a shorter file has to stop the test here before the
  // iterators run past the end.
  ASSERT_GE(bytes.size(), 60u);
  // Bytes 28 to 55 are the 28-byte name field. Appending '\0' as a character makes the comparison
  // cover the closing zero too.
  EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 56), std::string(27, 'n') + '\0');

  // The log still holds the triggers of the earlier saves, which would hide the result of this
  // one.
  r.probe->Clear();
  r.Save(dir + "/prog.fxp/inside.fxp", true, "Tw", 1);  // a file where the folder should be
  EXPECT_EQ(r.probe->Arrived(), std::vector<int>{2});
}

TEST(PresetFiles, LoadsPythonBuiltFiles) {
  const std::string dir = twtest::MakeTempSubdir("load_files");
  LoadRig r;
  // Called for the files they write; the returned bytes are not needed.
  OracleBytes({"fxb", "Tw", "3"}, dir + "/bank.fxb");
  OracleBytes({"fxp", "Tw", "3"}, dir + "/prog.fxp");

  EXPECT_TRUE(r.Load(dir + "/bank.fxb", false, "Tw"));
  // Names (output 1) and version (output 4) are announced before success (output 2), so whatever
  // listens to success finds both ready.
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(r.s.gain->GetProgramValues(), (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(r.s.pan->GetProgramValues(), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "A\r\nB");
  EXPECT_EQ(r.c->R2L_GetInt(0, 4), 3);

  // Each of these loads differs from the successful one above in a single condition, so that
  // condition alone accounts for the failure.
  EXPECT_FALSE(r.Load(dir + "/bank.fxb", false, "Tx"));        // foreign id
  EXPECT_FALSE(r.Load(dir + "/bank.fxb", true, "Tw"));         // a bank where a program is asked for
  EXPECT_FALSE(r.Load(dir + "/missing.fxb", false, "Tw"));     // no file
  EXPECT_FALSE(r.Load(dir + "/bank.fxb", false, "Tw", 4));     // older than the oldest
  // Describes the last of the four failures, since Load clears the log: the names output still
  // fires, now with empty text, and output 3 follows.
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 3}));
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "");

  EXPECT_TRUE(r.Load(dir + "/prog.fxp", true, "Tw"));
  // A program file carries values for one program, so just entry 0, the current program, is
  // compared.
  EXPECT_EQ(r.s.gain->GetProgramValues()[0], 0.5f);
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "A");

  // The prefix's version replaces the header's: a bank whose header says 3 and prefix 7.
  std::vector<uint8_t> bank = twtest::ReadFileBytes(dir + "/bank.fxb");
  // Changes the low byte of the version in the chunk's prefix; the header in front of the chunk
  // keeps its 3.
  bank[163] = 7;
  twtest::WriteFileBytes(dir + "/seven.fxb", bank);
  r.LimitNewest(2);
  EXPECT_FALSE(r.Load(dir + "/bank.fxb", false, "Tw"));
  // A limit of 5 tells the two versions apart: the header's 3 would pass, the prefix's 7 does not.
  r.newest->ints[0] = 5;
  EXPECT_FALSE(r.Load(dir + "/seven.fxb", false, "Tw"));
  // The limit is inclusive, so 7 accepts version 7.
  r.newest->ints[0] = 7;
  EXPECT_TRUE(r.Load(dir + "/seven.fxb", false, "Tw"));
  EXPECT_EQ(r.c->R2L_GetInt(0, 4), 7);
}

TEST(PresetFiles, TruncatedFilesFailCleanly) {
  const std::string dir = twtest::MakeTempSubdir("cut_files");
  LoadRig r;
  std::vector<uint8_t> bank = OracleBytes({"fxb", "Tw", "3"}, dir + "/bank.fxb");
  // Starts with an empty file and stops short of the whole one. Steps of 7 move the cut through
  // all positions within a four-byte field: 0, 7, 14 and 21 leave remainders 0, 3, 2 and 1.
  for (size_t n = 0; n < bank.size(); n += 7) {
    twtest::WriteFileBytes(dir + "/cut.fxb", std::vector<uint8_t>(bank.begin(), bank.begin() + n));
    EXPECT_FALSE(r.Load(dir + "/cut.fxb", false, "Tw")) << n;
  }
}

TEST(PresetTextComponents, WriteReadAndListOrder) {
  StorageRig<CInstPresetToPlainText> w(1160, {CT_String, CT_Boolean}, 3);
  // The names arrive as one comma-separated text; the blank after the comma is gone in the table's
  // heading, which reads A, TAB, B. Input 1 stays false, which writes all programs.
  w.src->strings[0] = "A, B";
  w.Run(2);
  EXPECT_EQ(w.probe->Arrived(), (std::vector<int>{1, 2}));
  const CString table = w.c->R2L_GetString(0, 1);
  EXPECT_EQ(table,
            "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\n"
            "Parameter\tType\tA\tB\r\nGain\tFloat\t0.500000\t0.250000\r\nPan\tFloat\t0.000000\t1.000000\r\n");

  StorageRig<CInstPresetFromPlainText> r(1159, {CT_String, CT_Int, CT_Boolean}, 4);
  // Clears Gain's two programs, so the 0.5 and 0.25 checked below can come from the table alone.
  r.s.gain->L2R_SetNProgs(2, 0, 1);
  r.src->strings[0] = table;
  r.Run(3);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "A\r\nB");
  EXPECT_EQ(r.s.gain->GetProgramValues(), (std::vector<float>{0.5f, 0.25f}));
  // The schematic's constructor empties this list, so these are the calls of the one read: the
  // update opens, its hold is lifted, and it closes with repaint and recompile both on.
  EXPECT_EQ(r.s.engine.calls, (std::vector<std::string>{"begin 1 1 1", "hold off", "end 1 1 1 1"}));

  // A misspelt header fails; the names output is empty and the components still reselect.
  auto* gainProbe = r.s.Add(new ProbeInst(r.s.Synth(), r.s.root, 1));
  r.s.Link(r.s.gain, 0, gainProbe, 0);
  // Drops anything sent while linking, so the single 0 expected below stands for one reselect by
  // Gain.
  gainProbe->Clear();
  r.probe->Clear();
  // Cuts the first letter, so the text begins with "reset Table Format".
  r.src->strings[0] = CString(table).Mid(1);
  r.Run(3);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 3}));
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "");
  EXPECT_EQ(gainProbe->Arrived(), std::vector<int>{0});
}

TEST(PresetTextComponents, OrderListing) {
  StorageRig<CInstPresetShowOrder> r(1161, {CT_Boolean}, 2);
  auto* order = r.s.Add(new SourceInst(r.s.Synth(), r.s.root, {CT_Float, CT_Boolean}));
  order->floats[0] = 1.0f;
  r.s.Link(order, 0, r.s.pan, 9);
  // Output 1 has no value set and therefore answers false from the source's map.
  r.s.Link(order, 1, r.s.pan, 5);  // Pan: order 1, not a host parameter
  r.Run(1);
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "Pan\r\nGain");
  // Only input 0 changes between the two runs, so the reversed listing is due to it.
  r.src->bools[0] = true;
  r.Run(1);
  EXPECT_EQ(r.c->R2L_GetString(0, 1), "Gain\r\nPan");
}

TEST(PresetRegistration, FactoryCreatesEveryPresetClass) {
  // Has to come before CreatePrimitive, which finds the preset classes through this registration.
  RegisterPresetComponents();
  PresetSchematic s;
  struct Row {
    int id;
    // A lambda without captures converts to this function pointer, so each row carries its own
    // dynamic_cast test.
    bool (*is)(CInst*);
  } rows[] = {
      {189, [](CInst* i) { return dynamic_cast<CInstPresetFloat*>(i) != nullptr; }},
      {190, [](CInst* i) { return dynamic_cast<CInstPresetManager*>(i) != nullptr; }},
      {536, [](CInst* i) { return dynamic_cast<CInstPresetString*>(i) != nullptr; }},
      {1159, [](CInst* i) { return dynamic_cast<CInstPresetFromPlainText*>(i) != nullptr; }},
      {1160, [](CInst* i) { return dynamic_cast<CInstPresetToPlainText*>(i) != nullptr; }},
      {1161, [](CInst* i) { return dynamic_cast<CInstPresetShowOrder*>(i) != nullptr; }},
      {1163, [](CInst* i) { return dynamic_cast<CInstPresetLoad*>(i) != nullptr; }},
      {1164, [](CInst* i) { return dynamic_cast<CInstPresetSave*>(i) != nullptr; }},
  };
  for (const Row& row : rows) {
    CInst* inst = CreatePrimitive(row.id, s.Synth(), s.root, 0, 0);
    // Ends the test on a null result, because the following lines use the pointer.
    ASSERT_NE(inst, nullptr) << row.id;
    EXPECT_TRUE(row.is(inst)) << row.id;
    EXPECT_GT(inst->GetOutputCount(), 0) << row.id;
    s.Add(inst);
  }
  // Every pin the operations index exists once, from the symbol or added after it.
  struct Pins {
    int id, inputs, outputs;
  } pins[] = {{189, 10, 3}, {190, 11, 9}, {409, 14, 5}, {536, 6, 3}, {1159, 4, 4},
              {1160, 3, 3}, {1161, 2, 2}, {1163, 7, 5}, {1164, 6, 3}};
  for (const Pins& p : pins) {
    // Here the instance joins the root before its pins are counted, so the root takes it over even
    // when a count is wrong.
    CInst* inst = s.Add(CreatePrimitive(p.id, s.Synth(), s.root, 0, 0));
    EXPECT_EQ(inst->GetInputCount(), p.inputs) << p.id;
    EXPECT_EQ(inst->GetOutputCount(), p.outputs) << p.id;
  }
}
