// The Ruby component's stored record (file versions 115 to 161), the script state inside it
// (checked against the system ruby's Marshal both ways), undo states and sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/Process.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "ruby/host/RubySettings.h"
#include "tests/ruby/RubyEditTestKit.h"

using namespace rubyedit;

namespace {

// Saves components to bytes, loads them into new ones and compares records, connectors, script
// variables and error texts. Older and corrupt records are written by hand with CArchive, whose
// fields carry no tags, so write and read order must match exactly. Script state is a Marshal dump
// of three parts: input values, output values and what saveState returned. The system ruby runs as
// a separate process to check that format in both directions.
class RubyEditStateTest : public RubyEditTest {
 protected:
  void TearDown() override {
    // The settings outlive a component, and the versions test ends with forceOffAll set; without
    // this reset, components made by later tests would come up halted.
    SetRubySettings(SRubySettings());
    RubyEditTest::TearDown();
  }
};

// The script state bytes of a stored record (fields 1 to 11).
std::vector<uint8_t> ScriptStateOf(const std::vector<uint8_t>& record) {
  CMemFile file(record.data(), record.size());
  CArchive ar(&file, CArchive::load);
  CString text, name;
  float f = 0.0f;
  uint8_t halted = 0;
  int32_t ins = 0, outs = 0, length = 0;
  uint16_t type = 0;
  ar >> text >> f >> f >> f >> f >> halted >> ins >> outs;
  // Input and output entries have the same layout, a type and then a name, so one loop passes over
  // both. They must be read to reach the state length behind them.
  for (int32_t k = 0; k < ins + outs; ++k) ar >> type >> name;
  ar >> length;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length) ar.Read(bytes.data(), static_cast<unsigned>(length));
  return bytes;
}

// TW_TEST_TMP must be set, since a std::string cannot be built from the null pointer getenv
// returns otherwise.
std::string TempFile(const char* name) { return std::string(std::getenv("TW_TEST_TMP")) + "/" + name; }

TEST_F(RubyEditStateTest, ARecordRoundTripsWithItsConnectorsFlagsAndScriptState) {
  SRecord r;
  r.code = "def saveState\n  @kept\nend\ndef loadState(s)\n  @kept = s\nend\ndef event(i, v, t)\n  @kept = v\nend";
  r.ins = {{CT_Float, "gain"}, {CT_Value, ""}};
  r.outs = {{CT_String, "text"}, {CT_IntArray, "list"}, {CT_Midi, "m"}};
  r.lineFlags = {{2, 0x100}, {7, 1}};
  r.width = 30.0f;
  r.height = 20.0f;
  CInstRubyEdit* c = Make(r);
  c->DeliverInput(1, SRubyValueRecord::String("keep me"), 0.0);
  const std::vector<uint8_t> saved = Save(c);
  CInstRubyEdit* back = Load(saved, CInstRubyEdit::kFileVersion);
  ASSERT_EQ(back->GetInputCount(), 2);
  ASSERT_EQ(back->GetOutputCount(), 3);
  EXPECT_EQ(back->GetInputs()[0]->GetOwnName(), "gain");
  EXPECT_EQ(back->GetInputs()[1]->GetDataType(), CT_Value);
  EXPECT_EQ(back->GetOutputs()[1]->GetOwnName(), "list");
  EXPECT_EQ(back->GetOutputs()[2]->GetPinX(), 32);
  EXPECT_EQ(back->GetOutputs()[2]->GetPinY(), 5);
  EXPECT_EQ(back->GetWidth(), 30.0f);
  EXPECT_EQ(back->GetHeight(), 20.0f);
  EXPECT_EQ(Save(back), saved);
  // The two values come back by different ways: @kept through saveState and loadState, @ins[1]
  // from the stored input values.
  EXPECT_EQ(Watch(back, "[@kept, @ins[1]]"), "[\"keep me\", \"keep me\"]");
}

TEST_F(RubyEditStateTest, AConnectorNameTheInterpreterCannotInternLosesNothing) {
  // The interpreter refuses this name as an instance variable with a raise while the names are
  // set; what the component held for the name must be released (the sanitizer pass checks the
  // leak at exit), and the record still round-trips.
  const CString odd = "State(s)\n  @kept \xec\x06v2end\ndef event(i, v, t)\n  @kept = v\nend";
  SRecord r;
  r.code = "def saveState\n  @kept\nend\ndef loadState(s)\n  @kept = s\nend\ndef event(i, v, t)\n  @kept = v\nend";
  r.ins = {{CT_Float, odd}, {CT_Value, "v"}};
  CInstRubyEdit* c = Make(r);
  c->DeliverInput(1, SRubyValueRecord::String("keep me"), 0.0);
  const std::vector<uint8_t> saved = Save(c);
  CInstRubyEdit* back = Load(saved, CInstRubyEdit::kFileVersion);
  ASSERT_EQ(back->GetInputCount(), 2);
  EXPECT_EQ(back->GetInputs()[0]->GetOwnName(), odd);
  EXPECT_EQ(Save(back), saved);
}

TEST_F(RubyEditStateTest, ScriptStateIsMarshalThatTheSystemRubyReadsAndWrites) {
  SRecord r;
  r.code = "def saveState\n  {'k' => [1, 2.5, nil], :s => 'caf\\xE9'}\nend";
  r.ins = {{CT_Int, "n"}, {CT_String, "s"}};
  CInstRubyEdit* c = Make(r);
  c->DeliverInput(0, SRubyValueRecord::Int(7), 0.0);
  c->DeliverInput(1, SRubyValueRecord::String("x\xE9"), 0.0);
  const std::vector<uint8_t> state = ScriptStateOf(Save(c));
  ASSERT_FALSE(state.empty());
  const std::string dump = TempFile("state.bin");
  std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(state.data()), static_cast<long>(state.size()));
  // The one-liner replaces both texts by their encoding names, which keeps the printed result
  // plain ASCII and shows that the raw 0xE9 input and the script's own \xE9 string were both
  // dumped as Windows-1252.
  ProcessResult read = RunProcess(
      "/usr/bin/ruby", {"-e", "a = Marshal.load(File.binread(ARGV[0])); a[0][1] = a[0][1].encoding.name; "
                              "a[2][:s] = a[2][:s].encoding.name; print a.inspect", dump});
  EXPECT_EQ(read.output, "[[7, \"Windows-1252\"], [], {\"k\"=>[1, 2.5, nil], :s=>\"Windows-1252\"}]");

  // A dump made by the system ruby loads through doLoad: arrays, init, then loadState.
  const std::string made = TempFile("made.bin");
  ProcessResult write = RunProcess(
      "/usr/bin/ruby", {"-e", "File.binwrite(ARGV[0], Marshal.dump([[3, 'in'], ['out'], {'n' => 2**40}]))", made});
  ASSERT_EQ(write.exitStatus, 0) << write.output;
  std::ifstream in(made, std::ios::binary);
  SRecord loaded;
  // The copy taken in init proves the order: @inited already holds [3, "in"], so the arrays were
  // filled before init ran.
  loaded.code = "def init\n  @inited = @ins.dup\nend\ndef loadState(s)\n  @state = s\nend";
  loaded.ins = {{CT_Int, ""}, {CT_String, ""}};
  loaded.script.assign(std::istreambuf_iterator<char>(in), {});
  CInstRubyEdit* back = Make(loaded);
  EXPECT_TRUE(back->GetErrorText().IsEmpty()) << back->GetErrorText().GetString();
  EXPECT_EQ(Watch(back, "[@ins, @outs, @in, @inited, @state]"),
            "[[3, \"in\"], [\"out\"], 3, [3, \"in\"], {\"n\"=>1099511627776}]");
}

TEST_F(RubyEditStateTest, ScriptStateErrorsNameTheirMethodAndLeaveNoState) {
  CInstRubyEdit* c = Make("def saveState\n  raise 'no'\nend");
  EXPECT_TRUE(ScriptStateOf(Save(c)).empty());
  EXPECT_EQ(c->GetErrorText(), "Line 2: no (in method 'saveState')");
  SRecord r;
  r.code = "x = 1";
  // These bytes lack Marshal's version header. The failure is reported under loadState even though
  // this script defines no such method.
  r.script = {'n', 'o', 't', ' ', 'm', 'a', 'r', 's', 'h', 'a', 'l'};
  CInstRubyEdit* bad = Make(r);
  EXPECT_NE(bad->GetErrorText().Find("(in method 'loadState')"), -1) << bad->GetErrorText().GetString();
}

TEST_F(RubyEditStateTest, StoredStateTheLoaderCannotSurviveIsRefusedWithAnError) {
  auto nested = [](int depth) {
    // Builds a valid dump of arrays inside each other: 4, 8 is the Marshal version, '[' with 6 an
    // array of one element (small counts are stored plus 5), and '0' the nil in the middle.
    // nested(2) is [[nil]].
    std::vector<uint8_t> s = {4, 8};
    for (int i = 0; i < depth; ++i) s.insert(s.end(), {'[', 6});
    s.push_back('0');
    return s;
  };
  struct SCase {
    std::vector<uint8_t> state;
    const char* error;  // empty: loads
  };
  // A short text whose Frame claims 20,000,000 samples and holds one.
  const std::string frame = std::string("\x04\x08[\x06u:\x0a") + "Frame" + "\x0f" + "20000000:1";
  // The limit is inclusive: 1000 levels load and 1001 do not. In the fourth case the count is four
  // little-endian bytes, 0x40000000 = 1073741824, with nothing behind it.
  const SCase cases[] = {
      {nested(1000), ""},
      {nested(1001), "Stored state not loaded: values nested deeper than 1000 levels"},
      {nested(100000), "Stored state not loaded: values nested deeper than 1000 levels"},
      {{4, 8, '[', 4, 0, 0, 0, 0x40}, "Stored state not loaded: a length or count of 1073741824 where only 0 byte(s) are left"},
      {std::vector<uint8_t>(frame.begin(), frame.end()), "frame text holds 1 sample(s), not 20000000 (in method 'loadState')"},
  };
  for (const SCase& c : cases) {
    SRecord r;
    r.code = "def loadState(s)\n  @s = s\nend";
    r.script = c.state;
    CInstRubyEdit* back = Make(r);
    EXPECT_EQ(back->GetErrorText(), c.error);
    // The component stays usable either way.
    EXPECT_EQ(Watch(back, "1 + 1"), "2");
  }
}

TEST_F(RubyEditStateTest, OlderVersionsHaltedStateAndSettings) {
  // Version 115: text, width and height only; the connectors stay, code with "def " runs.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CString("def ready\nend\n@ran = true") << 10.0f << 12.0f;
    ar.Close();
  }
  CInstRubyEdit* old = Load(file.Bytes(), 115);
  EXPECT_EQ(old->GetInputCount(), 1);
  EXPECT_EQ(old->GetOutputCount(), 1);
  EXPECT_EQ(old->GetWidth(), 10.0f);
  EXPECT_TRUE(old->HasMethod(ERubyEventMethod::Ready));

  // Version 150: dense line flags; saved back as pairs. Without "def ", an error flag on line
  // number 4 shows as the component's error.
  CMemFile dense;
  {
    CArchive ar(&dense, CArchive::store);
    ar << CString("1 + 1") << 20.0f << 18.0f << 6.0f << 0.5f << uint8_t{0} << int32_t{1} << int32_t{1};
    ar << uint16_t{CT_String} << CString("") << uint16_t{CT_String} << CString("") << int32_t{0};
    ar << int32_t{6} << int32_t{0} << int32_t{0} << int32_t{0x200} << int32_t{0} << int32_t{1} << int32_t{0};
    ar.Close();
  }
  CInstRubyEdit* flagged = Load(dense.Bytes(), 150);
  EXPECT_EQ(flagged->GetErrorText(), "Line 5: error");
  EXPECT_EQ(flagged->GetErrorLine(), 4);
  const std::vector<uint8_t> resaved = Save(flagged);
  // The flags end the record: a count and two pairs make five 32-bit values, 20 bytes. Lines whose
  // flag is 0 are not saved.
  const std::vector<uint8_t> tail(resaved.end() - 20, resaved.end());
  CMemFile pairs(tail.data(), tail.size());
  CArchive ar(&pairs, CArchive::load);
  int32_t count = 0, l1 = 0, f1 = 0, l2 = 0, f2 = 0;
  ar >> count >> l1 >> f1 >> l2 >> f2;
  EXPECT_EQ((std::vector<int32_t>{count, l1, f1, l2, f2}), (std::vector<int32_t>{2, 2, 0x200, 4, 1}));

  // Halted: saved with no script state when saving is not allowed while off; forced on at load.
  SRecord r;
  r.code = "def saveState\n  1\nend";
  r.halted = true;
  CInstRubyEdit* halted = Make(r);
  EXPECT_TRUE(halted->IsHalted());
  EXPECT_FALSE(ScriptStateOf(Save(halted)).empty());
  SRubySettings settings;
  settings.allowSaveIoWhenOff = false;
  SetRubySettings(settings);
  EXPECT_TRUE(ScriptStateOf(Save(halted)).empty());
  settings.forceOnAll = true;
  SetRubySettings(settings);
  EXPECT_FALSE(Make(r)->IsHalted());
  // forceOnAll is still set here, so the check below also shows that forcing off wins over forcing
  // on.
  settings.forceOffAll = true;
  SetRubySettings(settings);
  r.halted = false;
  EXPECT_TRUE(Make(r)->IsHalted());
}

TEST_F(RubyEditStateTest, CorruptCountsAreRejected) {
  for (int32_t count : {-1, 0x7FFFFFFF}) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar << CString("") << 20.0f << 18.0f << 6.0f << 0.5f << uint8_t{0} << count << int32_t{0};
      ar.Close();
    }
    // The component is made outside the expectation, so that only a throw from LoadState can
    // satisfy it.
    CInst* inst = CreatePrimitive(CInstRubyEdit::kTypeId, engine.get(), root, 0, 0);
    Add(root, inst);
    CMemFile in(file.GetData(), file.GetLength());
    CArchive ar(&in, CArchive::load);
    EXPECT_ANY_THROW(inst->LoadState(ar, CInstRubyEdit::kFileVersion)) << count;
  }
}

TEST_F(RubyEditStateTest, UndoStatesAndSizes) {
  CInstRubyEdit* c = Make("");
  CMultiLineStateData state;
  state.text = "def ready\n  @r = 1\nend\n40 + 2";
  state.lineFlags = {{1, 1}};
  c->SetStateData(&state);
  EXPECT_EQ(c->GetWatchText(), "42");
  // The caller owns the returned state, so the unique_ptr has to delete it.
  std::unique_ptr<CStateData> copy(c->GetStateData());
  EXPECT_EQ(static_cast<CMultiLineStateData*>(copy.get())->lineFlags, state.lineFlags);
  EXPECT_EQ(Watch(c, "@r"), "1");  // ready ran after the change
  struct Case {
    float w, h, width, height;
  };
  // The stored size is the given one less 4 in width and 2 in height, but at least 1 by 2: 44 x 27
  // gives 40 x 25, and 10 x 3 would give 6 x 1 and is raised to 6 x 2. The output pin follows at
  // width + 2, here 42, 3 and 8.
  for (const Case& k : {Case{44, 27, 40, 25}, Case{2, 1, 1, 2}, Case{10, 3, 6, 2}}) {
    c->SetSize(Gdiplus::SizeF(k.w, k.h));
    EXPECT_EQ(c->GetWidth(), k.width);
    EXPECT_EQ(c->GetHeight(), k.height);
    EXPECT_EQ(c->GetOutputs()[0]->GetPinX(), static_cast<int16_t>(k.width + 2));
  }
}

}  // namespace
