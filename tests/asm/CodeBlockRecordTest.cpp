/*
 * Checks that a code block survives saving and loading, that records of earlier versions are read
 * by their own layout, and that records with impossible sizes or offsets are refused. The bytes
 * come either from SaveCodeBlock or from a lambda that writes them field by field through Record;
 * Load then hands them to LoadCodeBlock with a version number that selects the layout. The order
 * of the writes in those lambdas is therefore the format itself: inputs and outputs, variables,
 * stage buffers, then table fixups. A field added, dropped or resized there shifts whatever is
 * read after it.
 */
#include "asm/run/CodeBlockRecord.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "asm/run/WaveTables.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"

namespace {

// Bytes of a record written field by field, as the older versions stored them.
std::vector<uint8_t> Record(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    // The archive buffers its output, so it must be closed before the file's bytes are taken;
    // otherwise the tail of the record could be absent.
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  return file.Bytes();
}

void Load(CAsmMem& block, const std::vector<uint8_t>& bytes, int version) {
  // The version is not part of the bytes. It has to be passed in to match the layout they were
  // written in, or the fields are read at the wrong widths.
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  LoadCodeBlock(ar, block, version);
}

std::string LoadError(const std::vector<uint8_t>& bytes, int version) {
  CAsmMem block;
  // An empty result means that the load succeeded. Only exceptions derived from std::exception
  // become text; others pass through to the caller.
  try {
    Load(block, bytes, version);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

void Bytes(CArchive& ar, std::initializer_list<int> bytes) {
  // The cast matters: an int sent to the archive directly would take four bytes instead of one.
  for (int b : bytes) ar << static_cast<uint8_t>(b);
}

uint32_t Field32(const CAsmMem& block, int stage, int offset) {
  uint32_t v;
  // The field may start at an odd offset, such as 3 in the table field test, so it is copied
  // rather than read through a cast pointer. The caller must make sure that four bytes exist
  // there.
  std::memcpy(&v, block.GetStageCode(stage) + offset, 4);
  return v;
}

uint64_t Field64(const CAsmMem& block, int stage, int offset) {
  uint64_t v;
  std::memcpy(&v, block.GetStageCode(stage) + offset, 8);
  return v;
}

// A block with every kind of variable, declarations and fixups, made through the block's own API.
std::unique_ptr<CAsmMem> SampleBlock() {
  auto block = std::make_unique<CAsmMem>();
  block->SetArchitecture(CAsmMem::ARCH_X86_64);
  block->Inputs().push_back({"in", 5});
  block->Inputs().push_back({"gate", 31});
  block->Outputs().push_back({"out", 45});
  for (int stage = 0; stage < 4; ++stage) {
    block->SetStage(stage);
    // Stages 0 to 3 get 8, 12, 16 and 20 bytes of 0x90 to 0x93, so buffers that were swapped on
    // the way through the record differ in both length and content.
    for (int i = 0; i < 8 + 4 * stage; ++i) block->EmitByte(static_cast<uint8_t>(0x90 + stage));
  }
  block->SetStage(1);
  // A reference is appended to the stage selected at that moment. These two follow the 12 bytes of
  // stage 1, and dsine follows the 8 bytes of stage 0. The load test finds them again by this
  // order: sawtooth is fixup 0 and dsine is fixup 2.
  block->EmitTableRef64("sawtooth", 16);
  block->EmitTableRef("__counter", 4);
  block->SetStage(0);
  block->EmitTableRef64("dsine", 0);

  auto* f = new CVarFloat(block.get(), "f", 1.5f, -2.0f, 3.25f, 0.0f);
  f->SetAddress(12608);
  // Arguments are offset, addend and stage. This one points into stage 1 and the next into stage
  // 0, so the order of the references can be checked as well.
  f->AddRef(2, 4, 1);
  f->AddRef(0, 0, 0);
  block->AddVar(f);
  auto* i = new CVarInt(block.get(), "i", 1, -2, 3, 2147483647);
  i->AddRef(4, -8, 3);
  block->AddVar(i);
  block->AddVar(new CVarDouble(block.get(), "d", 0.1, 0.2, -0.3, 1e300));
  auto* fa = new CVarFloatArray(block.get(), "fa", 3);
  fa->SetInitKind(AIK_CONSTANT);
  for (int lane = 0; lane < 4; ++lane) fa->SetLaneConstant(lane, lane + 0.5f);
  block->AddVar(fa);
  auto* ia = new CVarIntArray(block.get(), "ia", 7);
  ia->SetInitKind(AIK_RANDOM);
  ia->SetRandomRange(-5, 5);
  block->AddVar(ia);
  auto* da = new CVarDoubleArray(block.get(), "da", 2);
  da->SetInitKind(AIK_INPUT);
  da->SetInputIndex(1);
  block->AddVar(da);
  auto* fi = new CVarFloatArray(block.get(), "fi", 4);
  fi->SetInitKind(AIK_INPUT);
  // Index 0 is a real input, distinct from the -1 that an array without a stored index reports, so
  // it must come back as 0.
  fi->SetInputIndex(0);
  block->AddVar(fi);
  auto* mem = new CVarMemRef(block.get(), "mem");
  mem->SetInputIndex(2);
  mem->SetAddress(13000);
  block->AddVar(mem);
  auto* list = new CVarMemArrayRef(block.get(), "list");
  list->SetInputIndex(3);
  block->AddVar(list);
  return block;
}

TEST(CodeBlockRecordTest, SavedBlockLoadsBackAtTheCurrentVersion) {
  SetWaveTablesFilledInBackground(false);
  // The table fixups take the tables' addresses through the lookup of the one start-up.
  StartSystem(kSystemClasses);
  const auto original = SampleBlock();
  const std::vector<uint8_t> bytes = Record([&](CArchive& ar) { SaveCodeBlock(ar, *original); });
  CAsmMem loaded;
  Load(loaded, bytes, 161);

  EXPECT_EQ(loaded.GetArchitecture(), CAsmMem::ARCH_X86_64);
  // Both expectations need a 64-bit process. A block marked for 32-bit code is not runnable here,
  // as the version 153 case shows.
  EXPECT_TRUE(CodeBlockRunsInThisProcess(loaded));
  loaded.SetArchitecture(CAsmMem::ARCH_BOTH);
  EXPECT_TRUE(CodeBlockRunsInThisProcess(loaded));
  // The comparison includes the table fields. They agree because both blocks live in this process
  // and so are bound to the same table addresses.
  for (uint32_t stage = 0; stage < 4; ++stage) EXPECT_EQ(loaded.StageBuffer(stage), original->StageBuffer(stage));
  ASSERT_EQ(loaded.Inputs().size(), 2u);
  EXPECT_EQ(loaded.Inputs()[1].name, "gate");
  EXPECT_EQ(loaded.Inputs()[1].dataType, 31);
  ASSERT_EQ(loaded.Outputs().size(), 1u);
  EXPECT_EQ(loaded.Outputs()[0].dataType, 45);
  ASSERT_EQ(loaded.Fixups().size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(loaded.Fixups()[k].name, original->Fixups()[k].name);
    EXPECT_EQ(loaded.Fixups()[k].is64, original->Fixups()[k].is64);
    EXPECT_EQ(loaded.Fixups()[k].stage, original->Fixups()[k].stage);
    EXPECT_EQ(loaded.Fixups()[k].offset, original->Fixups()[k].offset);
    EXPECT_EQ(loaded.Fixups()[k].addend, original->Fixups()[k].addend);
  }
  // Wave-table fixups hold this process's 64-bit table addresses plus their addends.
  const SCodeFixup& saw = loaded.Fixups()[0];
  EXPECT_EQ(Field64(loaded, saw.stage, saw.offset), reinterpret_cast<uint64_t>(GetWaveTable("sawtooth")) + 16);
  const SCodeFixup& sine = loaded.Fixups()[2];
  EXPECT_EQ(Field64(loaded, sine.stage, sine.offset), reinterpret_cast<uint64_t>(GetWaveTable("dsine")));

  // The variables, re-saved, give the same bytes.
  ASSERT_EQ(loaded.Vars().size(), original->Vars().size());
  for (size_t k = 0; k < loaded.Vars().size(); ++k) {
    // Comparing records covers whatever SaveCodeVar writes without a getter for each value. A
    // value that it failed to write would be absent from both sides, so the checks after the loop
    // read some values directly.
    const auto a = Record([&](CArchive& ar) { SaveCodeVar(ar, *original->Vars()[k]); });
    const auto b = Record([&](CArchive& ar) { SaveCodeVar(ar, *loaded.Vars()[k]); });
    EXPECT_EQ(a, b) << original->Vars()[k]->GetName().GetString();
    // Variables must belong to the block they were loaded into.
    EXPECT_EQ(loaded.Vars()[k]->GetOwner(), &loaded);
  }
  const auto* f = static_cast<const CVarFloat*>(loaded.FindVar("f"));
  EXPECT_EQ(f->GetLane(2), 3.25f);
  EXPECT_EQ(f->GetAddress(), 12608);
  ASSERT_EQ(f->Refs().size(), 2u);
  EXPECT_EQ(f->Refs()[0].offset, 2);
  EXPECT_EQ(f->Refs()[0].stage, 1);
  EXPECT_EQ(f->Refs()[0].addend, 4);
  EXPECT_EQ(static_cast<const CVarFloatArray*>(loaded.FindVar("fi"))->GetInputIndex(), 0);
  EXPECT_EQ(static_cast<const CVarIntArray*>(loaded.FindVar("ia"))->GetRandomMin(), -5);
  EXPECT_EQ(static_cast<const CVarMemArrayRef*>(loaded.FindVar("list"))->GetInputIndex(), 3);
}

// An empty block record of an old version: no architecture byte before 154.
void EmptyBody(CArchive& ar, int buffers) {
  Bytes(ar, {0, 0});      // no inputs, no outputs
  ar << int16_t{0};       // no variables
  // Passing 0 leaves the buffers to the caller, who then writes the sizes and bytes itself. The
  // fixup list is not written here in either case.
  for (int i = 0; i < buffers; ++i) ar << int32_t{0};
}

// Stored 64-bit code whose 32-bit table field cannot hold this process's table address is not
// taken: the loaded block comes out empty, so that the code is assembled again from its text.
TEST(CodeBlockRecordTest, TableFieldOf64BitCodeIsBoundOnlyToAReachableTable) {
  CAsmMem original;
  original.SetArchitecture(CAsmMem::ARCH_X86_64);
  // In 64-bit code these bytes begin a mov eax, [disp32] with an absolute address, so the table
  // field starts at offset 3. The processor sign-extends that field, which is why an address above
  // 0x7FFFFFFF cannot be expressed in it.
  for (uint8_t b : {0x8B, 0x04, 0x25}) original.EmitByte(b);
  // The lookup is taken out while the reference is emitted, so no table address is needed at that
  // point. It is put back before the load, which binds the field.
  const AsmWaveTableLookup previous = SetAsmWaveTableLookup(nullptr);
  ASSERT_TRUE(original.EmitTableRef("sine", 4));
  SetAsmWaveTableLookup(previous);
  const std::vector<uint8_t> bytes = Record([&](CArchive& ar) { SaveCodeBlock(ar, original); });
  twtest::DebugCapture capture;
  CAsmMem loaded;
  Load(loaded, bytes, 161);
  const uint64_t sum = reinterpret_cast<uintptr_t>(GetWaveTable("sine")) + 4;
  // Where the tables lie differs between processes, so either branch may run. If address plus
  // addend fits, the field holds the sum. If not, stage 1 is emptied, the block does not count as
  // runnable, and the debug output names the table.
  if (sum <= 0x7FFFFFFF) {
    EXPECT_EQ(Field32(loaded, 1, 3), sum);
    EXPECT_TRUE(CodeBlockRunsInThisProcess(loaded));
  } else {
    EXPECT_EQ(loaded.GetStageSize(1), 0);
    EXPECT_FALSE(CodeBlockRunsInThisProcess(loaded));
    EXPECT_EQ(capture.Text(), "ASM Code Error near: sine\r\n");
  }
}

TEST(CodeBlockRecordTest, OlderVersionsReadTheirOwnLayout) {
  SetWaveTablesFilledInBackground(false);
  {
    // Version 153: no architecture byte; a Poly input stored as 26 reads as 5.
    const auto bytes = Record([](CArchive& ar) {
      Bytes(ar, {1, 26});
      // Each entry here is a type byte followed by a name, and the outputs repeat the inputs'
      // layout. The type 26 becomes 5 in both lists.
      ar << CString("in");
      Bytes(ar, {1, 26});
      ar << CString("out");
      ar << int16_t{0};
      for (int i = 0; i < 4; ++i) ar << int32_t{0};
      ar << int32_t{0};
    });
    CAsmMem block;
    Load(block, bytes, 153);
    EXPECT_EQ(block.GetArchitecture(), CAsmMem::ARCH_X86_32);
    EXPECT_FALSE(CodeBlockRunsInThisProcess(block));
    EXPECT_EQ(block.Inputs()[0].dataType, 5);
    EXPECT_EQ(block.Outputs()[0].dataType, 5);
  }
  {
    // Version 36: three buffers, the first size belongs to buffer 1; no fixup lists after 0.
    const auto bytes = Record([](CArchive& ar) {
      Bytes(ar, {0, 0});
      ar << int16_t{0};
      ar << int32_t{2};
      Bytes(ar, {0xC3, 0x99});
      ar << int32_t{1};
      Bytes(ar, {0x90});
      ar << int32_t{0};
      Bytes(ar, {0});  // first fixup list: empty
    });
    CAsmMem block;
    Load(block, bytes, 36);
    EXPECT_EQ(block.GetStageSize(0), 0);
    EXPECT_EQ(block.StageBuffer(1), (std::vector<uint8_t>{0xC3, 0x99}));
    EXPECT_EQ(block.GetStageSize(2), 1);
  }
  {
    // Version 120: table kinds with the stage folded in; a second list for buffer 0.
    const auto bytes = Record([](CArchive& ar) {
      Bytes(ar, {0, 0});
      ar << int16_t{0};
      for (int i = 0; i < 4; ++i) {
        ar << int32_t{16};
        for (int j = 0; j < 16; ++j) ar << uint8_t{0};
      }
      // The first list has two entries of a code byte and a 16-bit offset: 103 means table 3 in
      // stage 3, and 1 means table 1 in stage 1. The second list has one entry, where code 2 means
      // table 2 in stage 0. These entries carry no addend, so it reads as 0.
      Bytes(ar, {2, 103});
      ar << uint16_t{8};
      Bytes(ar, {1});
      ar << uint16_t{0};
      Bytes(ar, {1, 2});
      ar << uint16_t{12};
    });
    CAsmMem block;
    Load(block, bytes, 120);
    ASSERT_EQ(block.Fixups().size(), 3u);
    EXPECT_EQ(block.Fixups()[0].name, "triangle");
    EXPECT_EQ(block.Fixups()[0].stage, 3);
    EXPECT_EQ(block.Fixups()[0].offset, 8);
    EXPECT_EQ(block.Fixups()[0].addend, 0);
    EXPECT_FALSE(block.Fixups()[0].is64);
    EXPECT_EQ(block.Fixups()[1].name, "sine");
    EXPECT_EQ(block.Fixups()[1].stage, 1);
    EXPECT_EQ(block.Fixups()[2].name, "sawtooth");
    EXPECT_EQ(block.Fixups()[2].stage, 0);
    EXPECT_EQ(block.Fixups()[2].offset, 12);
    // The field in this 32-bit block holds just the low 32 bits of the table's address, hence the
    // cast.
    EXPECT_EQ(Field32(block, 1, 0), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetWaveTable("sine"))));
  }
  {
    // Version 141: a table code that names no table gives an empty name and stays unbound; a
    // float variable stores one lane value; a reference of version 140+ keeps its addend.
    const auto bytes = Record([](CArchive& ar) {
      Bytes(ar, {0, 0});
      ar << int16_t{1};
      Bytes(ar, {1});
      ar << CString("x") << 2.5f << int32_t{12608};
      ar << int16_t{1} << int32_t{4};
      Bytes(ar, {1});
      ar << int32_t{-8};
      for (int i = 0; i < 4; ++i) {
        ar << int32_t{8};
        for (int j = 0; j < 8; ++j) ar << uint8_t{0xAA};
      }
      ar << int32_t{1};
      // One fixup: code 4, stage 2, then offset 0 and addend 0 as 32-bit values.
      Bytes(ar, {4, 2});
      ar << int32_t{0} << int32_t{0};
    });
    CAsmMem block;
    Load(block, bytes, 141);
    ASSERT_EQ(block.Fixups().size(), 1u);
    EXPECT_EQ(block.Fixups()[0].name, "");
    // The stored fill bytes are unchanged, so no address was written for the unnamed table.
    EXPECT_EQ(Field32(block, 2, 0), 0xAAAAAAAAu);
    const auto* x = static_cast<const CVarFloat*>(block.FindVar("x"));
    ASSERT_NE(x, nullptr);
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(x->GetLane(lane), 2.5f);
    EXPECT_EQ(x->Refs()[0].addend, -8);
  }
  {
    // Version 100: references store their addend as a byte counted in 4-byte units.
    const auto bytes = Record([](CArchive& ar) {
      Bytes(ar, {0, 0});
      ar << int16_t{1};
      Bytes(ar, {3});
      ar << CString("n") << int32_t{7} << int32_t{0};
      ar << int16_t{1} << int32_t{0};
      // Stage 1 and an addend byte of 3, which loads as 3 * 4 = 12 bytes. The single value 7 above
      // is likewise spread over the four lanes.
      Bytes(ar, {1, 3});
      for (int i = 0; i < 4; ++i) {
        ar << int32_t{4};
        for (int j = 0; j < 4; ++j) ar << uint8_t{0};
      }
      Bytes(ar, {0, 0});
    });
    CAsmMem block;
    Load(block, bytes, 100);
    const CVar* n = block.FindVar("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Refs()[0].addend, 12);
    EXPECT_EQ(static_cast<const CVarInt*>(n)->GetLane(3), 7);
  }
  {
    // Version 37: float arrays end after their references; version 38 reads the kind byte.
    auto array = [](int version) {
      return Record([version](CArchive& ar) {
        Bytes(ar, {0, 0});
        ar << int16_t{1};
        Bytes(ar, {2});
        ar << CString("a") << int32_t{5} << int32_t{0} << int16_t{0};
        if (version >= 38) {
          Bytes(ar, {1});
          // One constant serves the four lanes, so lane 3 reads 0.75 too.
          ar << 0.75f;
        }
        for (int i = 0; i < 4; ++i) ar << int32_t{0};
        Bytes(ar, {0, 0});
      });
    };
    CAsmMem old;
    Load(old, array(37), 37);
    EXPECT_EQ(static_cast<const CVarFloatArray*>(old.FindVar("a"))->GetInitKind(), AIK_ZERO);
    CAsmMem newer;
    Load(newer, array(38), 38);
    const auto* a = static_cast<const CVarFloatArray*>(newer.FindVar("a"));
    EXPECT_EQ(a->GetCount(), 5);
    EXPECT_EQ(a->GetInitKind(), AIK_CONSTANT);
    EXPECT_EQ(a->GetLaneConstant(3), 0.75f);
  }
}

// A block record of the given version around one variable record written by var.
std::vector<uint8_t> OneVariable(int version, const std::function<void(CArchive&)>& var) {
  return Record([&](CArchive& ar) {
    if (version >= 154) Bytes(ar, {1});
    Bytes(ar, {0, 0});
    ar << int16_t{1};
    var(ar);
    // Before version 37 the record has no buffer 0, so just three are written. Eight bytes in each
    // leave room for a 4-byte reference at offset 4, which the version 38 case uses.
    for (int i = version >= 37 ? 0 : 1; i < 4; ++i) {
      ar << int32_t{8};
      for (int j = 0; j < 8; ++j) ar << uint8_t{0};
    }
    // From version 141 one list with a 32-bit count holds the fixups. Earlier records use one-byte
    // counts, with a second list for buffer 0 from version 92.
    if (version >= 141) {
      ar << int32_t{0};
    } else {
      Bytes(ar, {0});
      if (version >= 92) Bytes(ar, {0});
    }
  });
}

TEST(CodeBlockRecordTest, VariableRecordsFollowTheirVersion) {
  SetWaveTablesFilledInBackground(false);
  {
    // Before version 39 a reference has a 16-bit offset and a byte addend in 4-byte units.
    CAsmMem block;
    Load(block, OneVariable(38, [](CArchive& ar) {
      Bytes(ar, {2});
      // Count 2, address 16, one reference at offset 4. The bytes that follow are stage 2 and
      // addend 1, which loads as 1 * 4 = 4.
      ar << CString("a") << int32_t{2} << int32_t{16} << int16_t{1} << int16_t{4};
      Bytes(ar, {2, 1});
      Bytes(ar, {3});  // kind 3: no input index before version 138
    }), 38);
    const auto* a = static_cast<const CVarFloatArray*>(block.FindVar("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Refs()[0].offset, 4);
    EXPECT_EQ(a->Refs()[0].stage, 2);
    EXPECT_EQ(a->Refs()[0].addend, 4);
    EXPECT_EQ(a->GetInitKind(), AIK_INPUT);
    EXPECT_EQ(a->GetInputIndex(), -1);
  }
  {
    // From version 138 a float array of kind 3 stores its input index.
    CAsmMem block;
    Load(block, OneVariable(138, [](CArchive& ar) {
      Bytes(ar, {2});
      ar << CString("a") << int32_t{2} << int32_t{16} << int16_t{0};
      Bytes(ar, {3});
      ar << int32_t{4};
    }), 138);
    EXPECT_EQ(static_cast<const CVarFloatArray*>(block.FindVar("a"))->GetInputIndex(), 4);
  }
  {
    // Int and double arrays store the input index at every version, and one constant before 142.
    CAsmMem block;
    Load(block, OneVariable(100, [](CArchive& ar) {
      Bytes(ar, {6});
      ar << CString("i") << int32_t{3} << int32_t{0} << int16_t{0};
      Bytes(ar, {3});
      ar << int32_t{2};
    }), 100);
    EXPECT_EQ(static_cast<const CVarIntArray*>(block.FindVar("i"))->GetInputIndex(), 2);
    CAsmMem doubles;
    Load(doubles, OneVariable(141, [](CArchive& ar) {
      Bytes(ar, {5});
      ar << CString("d") << int32_t{3} << int32_t{0} << int16_t{0};
      Bytes(ar, {1});
      ar << 0.125;
    }), 141);
    const auto* d = static_cast<const CVarDoubleArray*>(doubles.FindVar("d"));
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(d->GetLaneConstant(lane), 0.125);
  }
  {
    // Memory references: address, references and input index; a negative count reads none.
    CAsmMem block;
    Load(block, OneVariable(161, [](CArchive& ar) {
      Bytes(ar, {8});
      // The reference count is -3. The loader must skip no bytes for it, or the 5 that follows
      // would not arrive as the input index.
      ar << CString("m") << int32_t{64} << int16_t{-3} << int32_t{5};
    }), 161);
    const auto* m = static_cast<const CVarMemArrayRef*>(block.FindVar("m"));
    EXPECT_EQ(m->GetAddress(), 64);
    EXPECT_EQ(m->GetRefCount(), 0);
    EXPECT_EQ(m->GetInputIndex(), 5);
  }
  {
    // Before version 92 there is no second table list; before 37 no buffer 0.
    CAsmMem block;
    Load(block, OneVariable(36, [](CArchive& ar) {
      Bytes(ar, {1});
      ar << CString("f") << 1.0f << int32_t{0} << int16_t{0};
    }), 36);
    EXPECT_EQ(block.GetStageSize(0), 0);
    EXPECT_EQ(block.GetStageSize(1), 8);
    EXPECT_TRUE(block.Fixups().empty());
  }
}

TEST(CodeBlockRecordTest, DamagedRecordsAreRefused) {
  SetWaveTablesFilledInBackground(false);
  auto withCode = [](int32_t size, int fixupStage, int32_t fixupOffset, bool is64) {
    return Record([=](CArchive& ar) {
      Bytes(ar, {2});
      EmptyBody(ar, 0);
      for (int i = 0; i < 4; ++i) {
        ar << (i == 1 ? size : int32_t{4});
        // A negative size is written as it stands but followed by no bytes, so the record stays
        // well formed up to the bad value.
        for (int j = 0; j < (i == 1 ? std::max(size, 0) : 4); ++j) ar << uint8_t{0};
      }
      ar << int32_t{1} << CString("__x");
      Bytes(ar, {is64 ? 1 : 0, fixupStage});
      ar << fixupOffset << int32_t{0};
    });
  };
  // A fixup must lie wholly inside its 8-byte buffer. A 32-bit field at 4 ends exactly at 8 and
  // passes, while one at 5 would end at 9. A 64-bit field at 4 would end at 12, so it fits only at
  // 0. Stage 4 is one past the last buffer.
  EXPECT_EQ(LoadError(withCode(8, 1, 4, false), 161), "");
  EXPECT_EQ(LoadError(withCode(-1, 1, 0, false), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withCode(8, 4, 0, false), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withCode(8, 1, 5, false), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withCode(8, 1, 4, true), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withCode(8, 1, 0, true), 161), "");
  EXPECT_EQ(LoadError(withCode(8, 1, -4, false), 161), "File corrupted!");

  // A stage size larger than what the record holds.
  const auto huge = Record([](CArchive& ar) {
    Bytes(ar, {2});
    EmptyBody(ar, 0);
    // Nothing follows the size, so it has to be compared with what is left in the record. Running
    // into the end while reading would raise the archive's exception instead of this message.
    ar << int32_t{0x7FFFFFFF};
  });
  EXPECT_EQ(LoadError(huge, 161), "File corrupted!");

  // A variable reference outside its buffer, and one naming buffer 7.
  auto withRef = [](int stage, int32_t offset) {
    return Record([=](CArchive& ar) {
      Bytes(ar, {2, 0, 0});
      ar << int16_t{1};
      Bytes(ar, {1});
      ar << CString("v") << 0.0f << 0.0f << 0.0f << 0.0f << int32_t{0};
      ar << int16_t{1} << offset;
      Bytes(ar, {stage});
      ar << int32_t{0};
      // The buffers hold six bytes, so a 4-byte reference fits at offset 2 but not at 3.
      // References come before the buffers in the record, so their offsets can be checked only
      // once the buffers have been read.
      for (int i = 0; i < 4; ++i) {
        ar << int32_t{6};
        for (int j = 0; j < 6; ++j) ar << uint8_t{0};
      }
      ar << int32_t{0};
    });
  };
  EXPECT_EQ(LoadError(withRef(1, 2), 161), "");
  EXPECT_EQ(LoadError(withRef(1, 3), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withRef(7, 0), 161), "File corrupted!");

  // Array counts whose data would not fit a data area.
  auto withArray = [](int type, int32_t count) {
    return OneVariable(161, [=](CArchive& ar) {
      Bytes(ar, {type});
      ar << CString("a") << count << int32_t{0} << int16_t{0};
      Bytes(ar, {0});
    });
  };
  // 1000 floats in four lanes need 16000 bytes. 0x08000000 ints of 16 bytes per element and
  // 0x04000000 doubles of 32 both come to 2^31 bytes, one more than a signed 32-bit size can hold.
  EXPECT_EQ(LoadError(withArray(2, 1000), 161), "");
  EXPECT_EQ(LoadError(withArray(2, -1), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withArray(6, 0x08000000), 161), "File corrupted!");
  EXPECT_EQ(LoadError(withArray(5, 0x04000000), 161), "File corrupted!");

  // Before version 141, codes of 150 and more name no stage buffer.
  const auto oldCode = Record([](CArchive& ar) {
    EmptyBody(ar, 4);
    // Code 151 with offset 0, then an empty second list. The offset is valid, so the code alone
    // causes the refusal.
    Bytes(ar, {1, 151});
    ar << uint16_t{0};
    Bytes(ar, {0});
  });
  EXPECT_EQ(LoadError(oldCode, 120), "File corrupted!");

  // Reading past the end is the archive's own failure.
  const auto cut = Record([](CArchive& ar) { Bytes(ar, {2, 1}); });
  EXPECT_THROW(
      {
        CAsmMem block;
        Load(block, cut, 161);
      },
      CArchiveException);
}

TEST(CodeBlockRecordTest, UnknownVariableTypeEndsTheLoad) {
  const auto bytes = Record([](CArchive& ar) {
    Bytes(ar, {2, 0, 0});
    // Two variables are announced. The first, of type 3, is complete; the second has type 9, which
    // no loader handles.
    ar << int16_t{2};
    Bytes(ar, {3});
    ar << CString("kept") << int32_t{1} << int32_t{2} << int32_t{3} << int32_t{4} << int32_t{0} << int16_t{0};
    Bytes(ar, {9});
    ar << CString("lost");
  });
  CAsmMem block;
  try {
    Load(block, bytes, 161);
    FAIL() << "no exception";
  } catch (const CTextException&) {
    // If CTextException is itself a runtime_error, the handler below would accept it too, so it is
    // ruled out first.
    FAIL() << "wrong exception type";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Missing Loader for VarType");
  }
  // Variables read before the failure stay in the block, so a caller that catches the exception
  // holds a partly loaded one.
  ASSERT_EQ(block.Vars().size(), 1u);
  EXPECT_EQ(block.Vars()[0]->GetName(), "kept");
}

TEST(CodeBlockRecordTest, BlocksOverTheCountLimitsAreNotSaved) {
  CAsmMem block;
  // The input count is stored in one byte, so 255 is the most it can express.
  for (int i = 0; i < 256; ++i) block.Inputs().push_back({"in", 5});
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  EXPECT_THROW(SaveCodeBlock(ar, block), CTextException);
  // Closing flushes what the archive still buffers, so a length of 0 proves that the limit was
  // checked before the first byte was written.
  ar.Close();
  EXPECT_EQ(file.GetLength(), 0u);

  CAsmMem many;
  auto* var = new CVarFloat(&many, "v");
  // The reference count is a signed 16-bit value with a maximum of 32767, so this is one too many.
  // The variables must be checked ahead of writing as well, since the file has to stay empty
  // again.
  for (int i = 0; i < 32768; ++i) var->AddRef(0, 0, 1);
  many.AddVar(var);
  CMemFile file2;
  CArchive ar2(&file2, CArchive::store);
  EXPECT_THROW(SaveCodeBlock(ar2, many), CTextException);
  ar2.Close();
  EXPECT_EQ(file2.GetLength(), 0u);
}

}  // namespace
