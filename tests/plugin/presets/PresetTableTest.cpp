// Preset table text: the writer's exact text, escaping, and the reader's keys, rows and failures.
#include <gtest/gtest.h>

#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "tests/plugin/presets/PresetTestKit.h"

namespace {

// Serves both directions: the writer must produce exactly this text and the reader must accept it.
// Lines end in CR LF, cells are split by TABs and floats have six decimals; the values are those
// GainPanSchematic sets up.
const char kGainPan[] =
    "Preset Table Format\r\n"
    "Number of programs = 2\r\n"
    "Number of parameters = 2\r\n"
    "\r\n"
    "Parameter\tType\tA\tB\r\n"
    "Gain\tFloat\t0.500000\t0.250000\r\n"
    "Pan\tFloat\t0.000000\t1.000000\r\n";

// The list order decides the row order, so Gain comes before Pan.
PresetList GainPan(GainPanSchematic& s) { return {s.gain, s.pan}; }

}  // namespace

TEST(PresetTable, WriterReproducesTheGainPanExample) {
  GainPanSchematic s;
  CString text;
  std::vector<CString> names{"A", "B"};
  // The result is the number of program columns written, here 2.
  EXPECT_EQ(WritePresetTable(text, GainPan(s), names, false), 2);
  EXPECT_EQ(text, kGainPan);
  // The same through the manager's storage operation, which collects the components itself.
  CString again;
  s.manager->WriteTableText(again, names, false);
  EXPECT_EQ(again, kGainPan);
}

TEST(PresetTable, OneProgramAndNoComponents) {
  GainPanSchematic s;
  CString text;
  std::vector<CString> names{"A", "B"};
  // With the last argument true only the current program is written: program 0, so the second name
  // is ignored and Gain shows 0.5 without 0.25.
  EXPECT_EQ(WritePresetTable(text, GainPan(s), names, true), 1);
  EXPECT_EQ(text,
            "Preset Table Format\r\nNumber of programs = 1\r\nNumber of parameters = 2\r\n\r\n"
            "Parameter\tType\tA\r\nGain\tFloat\t0.500000\r\nPan\tFloat\t0.000000\r\n");
  names.clear();
  // The text still holds the previous table, so the exact match below shows that the writer
  // replaces it. Without components there is neither a blank line nor a column heading.
  WritePresetTable(text, {}, names, false);
  EXPECT_EQ(text, "Preset Table Format\r\nNumber of programs = 0\r\nNumber of parameters = 0\r\n");
}

TEST(PresetTable, ReadsTheExampleBackInAnyLetterCase) {
  for (const char* header : {"Preset Table Format", "preset table format", "PRESET TABLE FORMAT"}) {
    GainPanSchematic s;
    // Overwrites the values that the schematic sets up; otherwise the comparisons below would pass
    // even if nothing was read.
    s.gain->L2R_SetNProgs(2, 0, 1);
    s.pan->L2R_SetNProgs(2, 0, 1);
    CString text = CString(kGainPan);
    text.Replace("Preset Table Format", header);
    text.Replace("Number of programs", "NUMBER OF PROGRAMS");
    std::vector<CString> names;
    EXPECT_TRUE(ReadPresetTable(text, GainPan(s), names, false)) << header;
    EXPECT_EQ(names, (std::vector<CString>{"A", "B"}));
    EXPECT_EQ(s.gain->GetProgramValues(), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(s.pan->GetProgramValues(), (std::vector<float>{0.0f, 1.0f}));
    // The reader takes its text by reference and cuts off what it has read, so success on this
    // table leaves nothing behind.
    EXPECT_TRUE(text.IsEmpty());
  }
}

TEST(PresetTable, HeaderFailures) {
  GainPanSchematic s;
  // Each text breaks one rule: a misspelt title, a missing "=", zero programs, a wrong first
  // column heading, an unknown type, and an array type without its count.
  const char* bad[] = {
      "Preset Tabel Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\r\n",
      "Preset Table Format\r\nNumber of programs 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\r\n",
      "Preset Table Format\r\nNumber of programs = 0\r\nNumber of parameters = 2\r\n\r\nParameter\tType\r\n",
      "Preset Table Format\r\nNumber of programs = 1\r\nNumber of parameters = 1\r\n\r\nName\tType\r\n",
      "Preset Table Format\r\nNumber of programs = 1\r\nNumber of parameters = 1\r\n\r\nParameter\tType\r\n"
      "Gain\tInteger\t1\r\n",
      "Preset Table Format\r\nNumber of programs = 1\r\nNumber of parameters = 1\r\n\r\nParameter\tType\r\n"
      "Gain\tFloat Array\t1\r\n",
  };
  PresetList list = GainPan(s);
  // The last row names a Float Array that the schematic lacks, without its "(count)".
  for (const char* t : bad) {
    // A new copy for each case, because reading consumes the text.
    CString text = t;
    std::vector<CString> names;
    EXPECT_FALSE(ReadPresetTable(text, list, names, false)) << t;
  }
  CString text = kGainPan;
  std::vector<CString> names;
  // The text is the valid example, so the empty list alone makes this fail.
  EXPECT_FALSE(ReadPresetTable(text, {}, names, false));  // no components
}

TEST(PresetTable, RowsMatchedByNameAndType) {
  PresetSchematic s;
  auto* names = s.Add(new SourceInst(s.Synth(), s.root, {CT_String, CT_String, CT_Float}));
  names->strings[0] = "Level";
  names->strings[1] = "Tab\tName";
  names->floats[2] = 0.75f;
  // Both components get the name "Level", which leaves the order in the list to decide which row
  // goes to which.
  auto* l1 = Make<CInstPresetFloat>(s, 189);
  auto* l2 = Make<CInstPresetFloat>(s, 189);
  auto* tab = Make<CInstPresetString>(s, 536);
  s.Link(names, 0, l1, 2);
  s.Link(names, 0, l2, 2);
  s.Link(names, 1, tab, 2);
  s.Link(names, 2, l2, 7);  // reset value of the second Level
  // Gives each component two programs to fill, matching the two columns of the text below.
  for (CInstPresetBase* c : PresetList{l1, l2, tab}) c->L2R_SetNProgs(2, 0, 0);
  PresetList list{l1, l2, tab};

  // A TAB in a name is written escaped and read back.
  std::vector<CString> programs{"A", "B"};
  CString written;
  WritePresetTable(written, list, programs, false);
  // The doubled backslash is one backslash in the text: the name's TAB is written as a backslash
  // and "t", while the TAB after the name stays real and ends the cell.
  EXPECT_NE(written.Find("Tab\\tName\tString"), -1);

  // With ordering, each row has an extra Order cell that must not be taken for a value: "Level 9 1
  // 2" gives 1 and 2. "Missing" and the array "Other" match no component, so they are passed over,
  // the array together with its two element lines; the blank line is skipped too. The first Level
  // row goes to l1 and the second to l2.
  CString text =
      "Preset Table Format with Ordering\r\nNumber of programs = 2\r\nNumber of parameters = 5\r\n\r\n"
      "Parameter\tType\tOrder\tA\tB\r\n"
      "Missing\tFLOAT\t1\t3\t4\r\n"
      "\r\n"
      "Level\tFloat\t9\t1\t2\r\n"
      "Level\tFloat\t8\t5\r\n"
      "Other\tFloat Array (2)\t7\r\n1\t\t1\t2\r\n2\t\t3\t4\r\n"
      "Tab\\tName\tString\t6\tx\\ty\tz\r\n";
  std::vector<CString> read;
  EXPECT_TRUE(ReadPresetTable(text, list, read, false));
  EXPECT_EQ(l1->GetProgramValues(), (std::vector<float>{1, 2}));
  // Fewer cells than programs: the missing program takes the reset value.
  EXPECT_EQ(l2->GetProgramValues(), (std::vector<float>{5, 0.75f}));
  // The first cell's escape becomes a real TAB inside the value, while the plain TAB after it
  // separates the two programs.
  EXPECT_EQ(tab->GetProgramValues(), (std::vector<CString>{"x\ty", "z"}));
}

TEST(PresetTable, FloatArrayRowsAndSurplusElementLines) {
  PresetSchematic s;
  auto* src = s.Add(new SourceInst(s.Synth(), s.root, {CT_String, CT_Int, CT_String}));
  src->strings[0] = "Arr";
  src->ints[1] = 2;
  src->strings[2] = "After";
  auto* arr = Make<CInstPresetFloatArray>(s, 409);
  auto* after = Make<CInstPresetFloat>(s, 189);
  s.Link(src, 0, arr, 4);
  s.Link(src, 1, arr, 1);
  s.Link(src, 2, after, 2);
  // Input 1 is linked to the element count 2; the trigger announces it before the programs are set
  // up.
  arr->L2R_TriggerId(500, 1);
  arr->L2R_SetNProgs(2, 0, 0);
  after->L2R_SetNProgs(2, 0, 0);
  // Three element lines for a component of two: the third is dropped and the next row reads.
  CString text =
      "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\tA\tB\r\n"
      "Arr\tFloat Array\t(3)\r\n1\t\t1\t2\r\n2\t\t3\t4\r\n3\t\t5\t6\r\n"
      "After\tFloat\t7\t8\r\n";
  std::vector<CString> names;
  EXPECT_TRUE(ReadPresetTable(text, {arr, after}, names, false));
  EXPECT_EQ(arr->GetProgramValues(), (std::vector<std::vector<float>>{{1, 3}, {2, 4}}));
  EXPECT_EQ(after->GetProgramValues(), (std::vector<float>{7, 8}));
}

TEST(PresetTable, DamagedTextsNeverThrow) {
  GainPanSchematic s;
  // The array rows bring the count and element-line parsing into reach of the damage as well,
  // although no component matches them.
  const std::string good = std::string(kGainPan) + "Arr\tFloat Array\t(2)\r\n1\t\t1\t2\r\n2\t\t3\t4\r\n";
  // Mostly characters the parser treats specially, such as separators, brackets, signs, number
  // parts and the escape, so that damage often hits its decisions.
  const char alphabet[] = "\t\r\n ()-+.e9Ff\\";
  // A constant seed repeats the same damaged texts on each run, so a failure can be reproduced.
  // The multiplication wraps in 32-bit unsigned arithmetic, which is well defined.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Tries all prefixes, from the empty text to the complete one, and switches the one-program flag
  // with each length.
  for (size_t n = 0; n <= good.size(); ++n) {
    CString text = CString(good.substr(0, n));
    std::vector<CString> names;
    EXPECT_NO_THROW(ReadPresetTable(text, GainPan(s), names, n % 2 == 0)) << n;
  }
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = good;
    // Replaces up to three characters, fewer if a position repeats, and keeps the length. The -1
    // leaves the closing zero of the alphabet out of the choice.
    for (int k = 0; k < 3; ++k) damaged[next() % damaged.size()] = alphabet[next() % (sizeof(alphabet) - 1)];
    CString text = CString(damaged);
    std::vector<CString> names;
    EXPECT_NO_THROW(ReadPresetTable(text, GainPan(s), names, round % 2 == 0)) << damaged;
  }
}
