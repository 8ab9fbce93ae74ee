// The code component's own record: fixtures written byte by byte by a python script
// (tests/fixtures/dsp/make_code_records.py) at old and current file versions, saved again where
// the layout is unchanged, and damaged in every count and at every length.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/run/CodeBlockRecord.h"
#include "dsp/component/StreamCodeRecord.h"
#include "platform/mfc/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) { return twtest::ReadFileBytes(twtest::FixturePath("dsp/" + name)); }

// Takes the record by value, so a caller may pass one that already holds state. The position check
// makes leftover bytes a failure as well as a wrong field; being an EXPECT, it still lets the
// record be returned and compared.
CStreamCodeRecord LoadBytes(const std::vector<uint8_t>& bytes, int version, const SStreamCodeLoadOptions& options,
                            CStreamCodeRecord record = {}) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  record.Load(ar, version, options);
  EXPECT_EQ(file.GetPosition(), bytes.size()) << "the record was not read to its end";
  return record;
}

std::vector<uint8_t> SaveBytes(const CStreamCodeRecord& record) {
  CMemFile file;
  {
    // The inner scope destroys the archive before Bytes() is called, so output it still buffers
    // has reached the file by then.
    CArchive ar(&file, CArchive::store);
    record.Save(ar);
  }
  return file.Bytes();
}

const std::string kCompat = kCodeCompatibilityLine;
const std::string kDspText = "streamin x;\r\nstreamout y;\r\ny = x * 0.5;\r\n";

// One load: the fixture and the options it is read with, then the record expected from it. The
// version is what Load is told, not necessarily the one in the file name: v161_x86_64.rec is also
// read as 160.
struct LoadCase {
  const char* file;
  int version;
  int mode;
  bool exportMode;
  bool ownPayload;
  std::string text;
  float width, height;
  int inputs, outputs;
  std::map<int32_t, int32_t> flags;
  // A positive value is the architecture expected of r.block. A negative one means the stored code
  // sits in heldBlock while r.block carries only declarations.
  int keptArchitecture;  // 0: no block
  bool needsCompile;
  bool codeError;
};

TEST(StreamCodeRecord, FixturesLoadAtTheirVersions) {
  // The rows also pin version boundaries: the compatibility line is put before the text at 138 but
  // not at 139, and only the 112 row has its stage 1 lines turned into stage 2.
  const std::vector<LoadCase> cases = {
      {"v112.rec", 112, 0, false, false, kCompat + "stage2;\r\nmovaps xmm0,xmm1;\r\nstage2;\r\nstage12;\r\n", 20, 18, 1,
       1, {}, 0, true, false},
      {"v138.rec", 138, 0, false, false, kCompat + "stage1;\r\nret;\r\n", 20, 18, 0, 0, {}, 0, true, false},
      {"v139.rec", 139, 0, false, false, "stage1;\r\nret;\r\n", 20, 18, 0, 0, {}, 0, true, false},
      {"v150.rec", 150, 1, false, false, kDspText, 30, 12, 1, 1, {{1, 5}, {3, 1}}, 0, true, false},
      {"v153.rec", 153, 1, false, false, kDspText, 30, 12, 1, 1, {{1, 5}, {3, 1}}, 0, true, false},
      // Stored x86_32 code never runs here: the text is compiled, even from the own payload.
      {"v161_x86_32.rec", 161, 1, false, true, kDspText, 24, 10, 1, 1, {}, 0, true, false},
      {"v161_x86_64.rec", 161, 1, false, true, kDspText, 24, 10, 1, 1, {{2, 1}}, 2, false, false},
      // x86_64 code from anywhere but the own payload is compiled again, as is a version-160 record.
      {"v161_x86_64.rec", 161, 1, false, false, kDspText, 24, 10, 1, 1, {{2, 1}}, 0, true, false},
      {"v161_x86_64.rec", 160, 1, false, true, kDspText, 24, 10, 1, 1, {{2, 1}}, 0, true, false},
      // Export mode drops the stored text; the held (empty) text stays.
      {"v161_x86_64.rec", 161, 1, true, true, "", 24, 10, 1, 1, {{2, 1}}, 2, false, false},
      // Without text the stored block is held, and its declarations stand in for it; x86_32 code
      // cannot run in the plug-in either.
      {"v161_x86_32.rec", 161, 1, true, true, "", 24, 10, 1, 1, {}, -1, false, true},
      {"v161_x86_32_notext.rec", 161, 1, false, true, "", 24, 10, 1, 1, {}, -1, false, true},
      {"v161_x86_64_notext.rec", 161, 1, false, false, "", 24, 10, 1, 1, {}, -1, false, false},
      {"v161_noblock.rec", 161, 1, false, false, kDspText, 24, 10, 1, 1, {{0, 1}, {4, 0x100}}, 0, true, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.version));
    // Must exist before the load, since the message checked below is emitted while loading.
    twtest::DebugCapture debug;
    SStreamCodeLoadOptions options;
    options.codeMode = c.mode;
    options.exportMode = c.exportMode;
    options.fromOwnPayload = c.ownPayload;
    const CStreamCodeRecord r = LoadBytes(Fixture(c.file), c.version, options);
    EXPECT_EQ(std::string(r.text.GetString()), c.text);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.inputCount, c.inputs);
    EXPECT_EQ(r.outputCount, c.outputs);
    EXPECT_EQ(r.lineFlags, c.flags);
    EXPECT_EQ(r.needsCompile, c.needsCompile);
    EXPECT_EQ(r.codeError, c.codeError);
    // The message has to appear exactly when codeError is expected. An x86_32 record that still
    // has text to compile must therefore load without it.
    const bool x86Message = debug.Text().find("stored x86_32 code cannot run in a 64-bit process") != std::string::npos;
    EXPECT_EQ(x86Message, c.codeError);
    if (c.keptArchitecture == 0) {
      EXPECT_EQ(r.block, nullptr);
    } else if (c.keptArchitecture < 0) {
      // The held block's declarations and no code.
      ASSERT_NE(r.block, nullptr);
      // ASSERT rather than EXPECT because the pointer is dereferenced next; a failure here ends
      // the whole test, including the remaining rows.
      ASSERT_NE(r.heldBlock, nullptr);
      EXPECT_GT(r.heldBlock->GetStageSize(1), 0);
      ASSERT_EQ(r.block->Inputs().size(), 1u);
      EXPECT_EQ(r.block->Inputs()[0].name, "x");
      EXPECT_EQ(r.block->Outputs()[0].name, "y");
      ASSERT_NE(r.block->FindVar("gain"), nullptr);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(r.block->GetStageSize(s), 0);
    } else {
      ASSERT_NE(r.block, nullptr);
      EXPECT_EQ(r.block->GetArchitecture(), c.keptArchitecture);
      ASSERT_EQ(r.block->Inputs().size(), 1u);
      EXPECT_EQ(r.block->Inputs()[0].name, "x");
      EXPECT_EQ(r.block->Outputs()[0].name, "y");
      ASSERT_NE(r.block->FindVar("gain"), nullptr);
    }
  }
}

TEST(StreamCodeRecord, CurrentRecordsSaveAgainByteForByte) {
  // Needed for v161_x86_64.rec: loaded from elsewhere, its block is dropped for recompiling and
  // there would be no stored code to write back.
  SStreamCodeLoadOptions own;
  own.fromOwnPayload = true;
  for (const char* name : {"v161_noblock.rec", "v161_x86_64.rec"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Fixture(name);
    EXPECT_EQ(SaveBytes(LoadBytes(bytes, 161, own)), bytes);
  }
  // A record without text saved from what it held.
  for (const char* name : {"v161_x86_32_notext.rec", "v161_x86_64_notext.rec"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Fixture(name);
    CStreamCodeRecord record = LoadBytes(bytes, 161, SStreamCodeLoadOptions());
    // After a load without text, block holds declarations with empty stages. The held block has to
    // take its place before saving, or the fixture's code could not come out again.
    record.block = std::move(record.heldBlock);
    EXPECT_EQ(SaveBytes(record), bytes);
  }
}

TEST(StreamCodeRecord, OldRecordsSaveInTheCurrentLayout) {
  SStreamCodeLoadOptions dsp;
  dsp.codeMode = 1;
  // Only the first element spells out std::pair. Nested braced lists take no part in deduction, so
  // the list's type comes from that element and the others convert to it.
  for (auto [name, version] : {std::pair{"v112.rec", 112}, {"v150.rec", 150}, {"v153.rec", 153}}) {
    SCOPED_TRACE(name);
    const CStreamCodeRecord old = LoadBytes(Fixture(name), version, dsp);
    // The second load uses 161 whatever the first used, because Save writes the current layout.
    // Equal texts also show that what the old version's load changed is not applied a second time.
    const CStreamCodeRecord again = LoadBytes(SaveBytes(old), 161, dsp);
    EXPECT_EQ(again.text, old.text);
    EXPECT_EQ(again.width, old.width);
    EXPECT_EQ(again.height, old.height);
    EXPECT_EQ(again.inputCount, old.inputCount);
    EXPECT_EQ(again.outputCount, old.outputCount);
    EXPECT_EQ(again.lineFlags, old.lineFlags);
  }
}

TEST(StreamCodeRecord, ExportSaveWritesX8664CodeAndNoText) {
  CStreamCodeRecord record;
  record.text = kDspText.c_str();
  record.inputCount = 1;
  record.outputCount = 1;
  // The assembler source given here is what becomes the stored code. The record's own text, set
  // above, must not reach the bytes.
  record.PrepareExportSave("streamin x; streamout y; movaps xmm0,x; movaps y,xmm0;");
  const std::vector<uint8_t> bytes = SaveBytes(record);
  // Guards the index below, and requires more data after the text field.
  ASSERT_GT(bytes.size(), 11u);
  EXPECT_EQ(bytes[10], 0) << "the text field is the empty string";
  // Both options matter: the own payload lets x86_64 code be kept instead of compiled again, and
  // export mode loads without relying on text.
  SStreamCodeLoadOptions own;
  own.fromOwnPayload = true;
  own.exportMode = true;
  const CStreamCodeRecord loaded = LoadBytes(bytes, 161, own);
  ASSERT_NE(loaded.block, nullptr);
  EXPECT_EQ(loaded.block->GetArchitecture(), CAsmMem::ARCH_X86_64);
  EXPECT_EQ(loaded.block->Inputs().size(), 1u);
  EXPECT_GT(loaded.block->GetStageSize(1), 0);
  EXPECT_FALSE(loaded.needsCompile);
}

TEST(StreamCodeRecord, OverByteConnectorCountsAreRefusedNotTruncated) {
  // Each count is stored in one byte, so 256 would wrap to 0 and 300 to 44. One row exceeds only
  // the inputs, one only the outputs, one both.
  for (auto [inputs, outputs] : {std::pair{256, 0}, {0, 256}, {300, 300}}) {
    CStreamCodeRecord record;
    record.inputCount = inputs;
    record.outputCount = outputs;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_THROW(record.Save(ar), CTextException);
    // The counts have to be checked before the first write; a throw halfway through would leave a
    // partial record in the file.
    EXPECT_EQ(file.GetLength(), 0u) << "nothing is written";
  }
  // 255 is the largest count that fits and must survive the round trip unchanged.
  CStreamCodeRecord fits;
  fits.inputCount = 255;
  fits.outputCount = 255;
  const CStreamCodeRecord back = LoadBytes(SaveBytes(fits), 161, {});
  EXPECT_EQ(back.inputCount, 255);
  EXPECT_EQ(back.outputCount, 255);
}

TEST(StreamCodeRecord, LineFlagFormsByVersion) {
  struct Case {
    int version;
    std::vector<int32_t> words;
    std::map<int32_t, int32_t> expected;
  };
  // Preloaded into every record so that a map that was emptied can be told from one that was left
  // alone.
  const std::map<int32_t, int32_t> before = {{7, 2}};
  const std::vector<Case> cases = {
      {161, {2, 4, 9, 1, 3}, {{1, 3}, {4, 9}}},  // pairs, stored under their lines
      {161, {0}, {}},                            // count 0 empties the map
      {153, {-3}, {}},                           // a negative count empties it too
      {152, {3, 0, 0, 6}, {{2, 6}}},             // words from line 0
      {144, {0}, before},                        // no words: the map stays
      {144, {-1}, before},
      {143, {}, before},                         // no field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CMemFile file(c.words.data(), c.words.size() * 4);
    CArchive ar(&file, CArchive::load);
    CStreamCodeRecord record;
    record.lineFlags = before;
    record.ReadLineFlags(ar, c.version);
    EXPECT_EQ(record.lineFlags, c.expected);
    // Exactly the field's words may be consumed; for version 143 that means none, since whatever
    // follows would otherwise be read out of step.
    EXPECT_EQ(file.GetPosition(), c.words.size() * 4);
  }
}

TEST(StreamCodeRecord, OldStageOneTextsAreUpgraded) {
  struct Case {
    int mode;
    const char* text;
    const char* expected;
    bool upgraded;
  };
  // Mode 0 matches the statement with its semicolon, mode 1 the parenthesised form, both allowing
  // spaces. The replacement can be shorter than the match: "stage 1 ;" is 9 characters and
  // "stage2;" is 7, so the search has to resume right after the new text or an adjacent match is
  // missed.
  const std::vector<Case> cases = {
      {0, "stage1;", "stage2;", true},
      {0, "stage 1 ;x;stage1;", "stage2;x;stage2;", true},
      {0, "stage 1 ;stage1;", "stage2;stage2;", true},  // a match right after a longer one
      {0, "stage12; stage 2;", "stage12; stage 2;", false},
      {0, "stage1", "stage1", false},
      {1, "stage(1) { y = x; } stage ( 1 ) {}", "stage(2) { y = x; } stage(2) {}", true},
      {1, "stage(2) {} stage(11) {}", "stage(2) {} stage(11) {}", false},
      {1, "stage x(1)", "stage x(1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStreamCodeRecord record;
    record.text = c.text;
    record.UpgradeOldText(112, c.mode);
    // The compatibility line is added even where nothing matched; textUpgraded reports only the
    // stage rewrite.
    EXPECT_EQ(std::string(record.text.GetString()), kCompat + c.expected);
    EXPECT_EQ(record.textUpgraded, c.upgraded);
  }
  // From 113 on the stage rewrite stops, but the compatibility line is still added.
  CStreamCodeRecord late;
  late.text = "stage1;";
  late.UpgradeOldText(113, 0);
  EXPECT_EQ(std::string(late.text.GetString()), kCompat + "stage1;");
}

TEST(StreamCodeRecord, SizeKeepsRoomForTheConnectors) {
  struct Case {
    float w, h;
    // Outputs come before inputs, as in SetSize and unlike LoadCase; swapping them would still
    // compile.
    int outputs, inputs;
    float width, height;
  };
  // Width comes out as w - 4 but at least 1, and height as h - 2 unless the connectors need more.
  // Height 40 with five outputs gives 38, but height 4 gives 10. A NaN width must also end at 1,
  // although every ordered comparison with NaN is false.
  for (const Case& c : std::vector<Case>{{10, 3, 1, 0, 6, 2},
                                         {10, 3, 1, 3, 6, 8},
                                         {2, 40, 5, 0, 1, 38},
                                         {2, 4, 5, 0, 1, 10},
                                         {std::numeric_limits<float>::quiet_NaN(), 20, 1, 0, 1, 18}}) {
    CStreamCodeRecord record;
    record.SetSize(c.w, c.h, c.outputs, c.inputs);
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.height);
  }
}

struct SweepCase {
  const char* file;
  int version;
};
// Also serves as the name-to-version table for counts.txt, so a fixture listed there must appear
// here, under one version only.
const std::vector<SweepCase> kSweep = {{"v112.rec", 112}, {"v138.rec", 138}, {"v139.rec", 139},
                                       {"v150.rec", 150}, {"v153.rec", 153}, {"v161_x86_32.rec", 161},
                                       {"v161_x86_64.rec", 161}, {"v161_x86_32_notext.rec", 161}, {"v161_x86_64_notext.rec", 161},
                                       {"v161_noblock.rec", 161}};

// A damaged record fails with one of the load's own exceptions, never by reading past its bytes.
bool FailsCleanly(const std::vector<uint8_t>& bytes, int version) {
  SStreamCodeLoadOptions options;
  options.fromOwnPayload = true;
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  CStreamCodeRecord record;
  // Other exceptions are deliberately not caught: a std::bad_alloc from trusting a huge count, for
  // instance, escapes and fails the test. A load that completes returns false, which the callers
  // treat as a failure too.
  try {
    record.Load(ar, version, options);
  } catch (const CArchiveException&) {
    return true;
  } catch (const CTextException&) {
    return true;
  } catch (const std::runtime_error&) {
    return true;
  }
  return false;
}

TEST(StreamCodeRecord, EveryTruncationFails) {
  for (const SweepCase& c : kSweep) {
    const std::vector<uint8_t> bytes = Fixture(c.file);
    // Covers every proper prefix, including the empty one. The full length is left out because the
    // intact record loads.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_TRUE(FailsCleanly(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), c.version))
          << c.file << " cut to " << n;
  }
}

TEST(StreamCodeRecord, EveryCountRaisedPastTheBytesLeftFails) {
  std::ifstream counts(twtest::FixturePath("dsp/counts.txt"));
  ASSERT_TRUE(counts.good());
  std::map<std::string, int> versions;
  for (const SweepCase& c : kSweep) versions[c.file] = c.version;
  std::string line;
  int checked = 0;
  while (std::getline(counts, line)) {
    std::istringstream fields(line);
    std::string name;
    size_t offset = 0, width = 0;
    fields >> name >> offset >> width;
    // Checked before versions[name] is used, which would silently insert version 0 for an unknown
    // fixture.
    ASSERT_TRUE(versions.count(name)) << line;
    // Reloaded for each line so that only one count is damaged at a time. A four-byte field
    // becomes ff ff ff 7f, which is 2147483647 in little-endian order; a one-byte field becomes
    // fe, 254.
    std::vector<uint8_t> bytes = Fixture(name);
    ASSERT_LE(offset + width, bytes.size()) << line;
    // The largest value of the field that stays positive when read signed.
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = i + 1 == width ? (width == 1 ? 0xfe : 0x7f) : 0xff;
    EXPECT_TRUE(FailsCleanly(bytes, versions[name])) << line;
    ++checked;
  }
  // Without this, an empty counts file would let the test pass having checked nothing.
  EXPECT_GT(checked, 0);
}

}  // namespace
