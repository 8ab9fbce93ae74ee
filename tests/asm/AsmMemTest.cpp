// Compiled code blocks: emitting, variable references, fixups, users, dump and clone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "asm/code/AsmMem.h"
#include "tests/asm/AsmFakes.h"
#include "tests/asm/AsmTestUtil.h"

namespace {

using asmtest::HexOf;

// Exercises CAsmMem first by direct calls and then through assembled text. Code goes into one of
// four stage buffers; references to variables and symbols leave fields there, which SetVarAddress
// and BindSymbol rewrite later from the recorded position and addend. Attached users receive
// variable values through StoreVarInProcesses and are detached by Reset. Most checks render a
// whole buffer as hex, so a write to the wrong place shows up as well.
std::string Hex(const CAsmMem& m, int buffer) { return HexOf(m.StageBuffer(buffer).data(), m.StageBuffer(buffer).size()); }

TEST(AsmMem, StageSelectionClampsAndReadingOutsideGivesNothing) {
  CAsmMem m;
  EXPECT_EQ(m.GetStage(), 1);
  m.SetStage(7);
  EXPECT_EQ(m.GetStage(), 3);
  m.SetStage(-1);
  EXPECT_EQ(m.GetStage(), 0);
  m.EmitByte(0x90);
  // Selecting a stage clamps to 0..3, but reading does not: buffer 4 yields nothing rather than
  // the contents of buffer 3.
  EXPECT_EQ(m.GetStageCode(4), nullptr);
  EXPECT_EQ(m.GetStageSize(4), 0);
  uint8_t dest[4] = {1, 2, 3, 4};
  // The second argument is the buffer number, not the room in dest, so the caller must make sure
  // that the code fits.
  EXPECT_EQ(m.CopyStageCode(dest, 4), 0);
  EXPECT_EQ(dest[0], 1);
  EXPECT_EQ(m.CopyStageCode(dest, 0), 1);
  EXPECT_EQ(dest[0], 0x90);
  m.EmitDword(0x11223344);
  m.EmitQword(0x0102030405060708ull);
  EXPECT_EQ(Hex(m, 0), "90 44 33 22 11 08 07 06 05 04 03 02 01");
}

TEST(AsmMem, VariableReferencesImplicitVariablesAndReservedOffsets) {
  CAsmMem m;
  m.EmitVarRef("_PI", 0);
  m.EmitVarRef("_PI", 8);
  m.EmitVarRef("_CHANNEL_MASK_OFFSET", 0);
  m.EmitVarRef("_CHANNEL_MASK_OFFSET", 4);  // an index after a reserved name is added
  m.EmitVarRef("tmp", 12);
  m.EmitVarRef("_DSQRT2", 0);
  // Only _PI, tmp and _DSQRT2 become variables; a reserved name is written as its fixed offset and
  // creates none.
  ASSERT_EQ(m.Vars().size(), 3u);
  auto* pi = dynamic_cast<CVarFloat*>(m.FindVar("_PI"));
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(pi->GetRefCount(), 2);
  uint32_t bits;
  float lane = pi->GetLane(3);
  std::memcpy(&bits, &lane, 4);
  EXPECT_EQ(bits, 0x40490FDBu);
  auto* sqrt2 = dynamic_cast<CVarDouble*>(m.FindVar("_DSQRT2"));
  ASSERT_NE(sqrt2, nullptr);
  EXPECT_EQ(sqrt2->GetLane(0), 1.4142135623730951);
  auto* tmp = dynamic_cast<CVarFloat*>(m.FindVar("tmp"));
  ASSERT_NE(tmp, nullptr);
  EXPECT_EQ(tmp->GetLane(0), 0.0f);
  // The addends 8 and 12 do not show yet. They are kept with the reference and enter the field
  // once the variable gets an address, as in 0x200 + 12 = 0x20c below.
  EXPECT_EQ(Hex(m, 1), "00 00 00 00 00 00 00 00 50 10 00 00 54 10 00 00 00 00 00 00 00 00 00 00");

  m.SetVarAddress("tmp", 0x200);
  m.SetVarAddress("_PI", 0x100);
  m.SetVarAddress("nothing", 0x300);
  EXPECT_EQ(Hex(m, 1), "00 01 00 00 08 01 00 00 50 10 00 00 54 10 00 00 0c 02 00 00 00 00 00 00");
  // A new address rewrites every field.
  m.SetVarAddress("_PI", 0x40);
  EXPECT_EQ(Hex(m, 1).substr(0, 23), "40 00 00 00 48 00 00 00");
  EXPECT_EQ(tmp->GetAddress(), 0x200);
}

// The address needs more than 32 bits, so a 32-bit field and a 64-bit one hold visibly different
// values. Zero for other names leaves the addend alone in the field.
uint64_t FakeTables(const CString& name) { return name == "sine" ? 0x7F0012345678ull : 0; }

TEST(AsmMem, TableReferencesAndSymbolBinding) {
  AsmWaveTableLookup previous = SetAsmWaveTableLookup(FakeTables);
  CAsmMem m;
  m.EmitTableRef("sine", 4);
  m.EmitTableRef64("sine", -8);
  m.EmitTableRef("K", -2);
  m.EmitTableRef64("K", -2);
  // Restored ahead of the first ASSERT, which would leave the test with the fake still set. The
  // fields checked below were already filled when the references were emitted.
  SetAsmWaveTableLookup(previous);
  ASSERT_EQ(m.Fixups().size(), 4u);
  EXPECT_FALSE(m.Fixups()[0].is64);
  EXPECT_TRUE(m.Fixups()[1].is64);
  EXPECT_EQ(m.Fixups()[1].offset, 4);
  EXPECT_EQ(Hex(m, 1), "7c 56 34 12 70 56 34 12 00 7f 00 00 fe ff ff ff fe ff ff ff ff ff ff ff");
  m.BindSymbol("K", 0x1122334455667788ll);
  // Both K fields become value plus addend, 0x1122334455667788 - 2, cut to the low half in the
  // 32-bit one. Position 36 skips 12 bytes of three characters each.
  EXPECT_EQ(Hex(m, 1).substr(36), "86 77 66 55 86 77 66 55 44 33 22 11");
  m.BindSymbol("missing", 5);
  EXPECT_EQ(m.Fixups().size(), 4u);
}

TEST(AsmMem, UsersAreAttachedOnceAndDetachedOnReset) {
  asmtest::FakeMonoProcess mono;
  asmtest::FakePolyList poly;
  {
    // The inner scope ends the block while both fakes are still alive, so their counts can be read
    // afterwards.
    CAsmMem m;
    EXPECT_TRUE(m.AddMonoUser(&mono));
    EXPECT_FALSE(m.AddMonoUser(&mono));
    EXPECT_EQ(mono.attached.size(), 1u);
    EXPECT_TRUE(m.AddPolyUser(&poly));
    EXPECT_FALSE(m.AddPolyUser(&poly));
    m.Reset();
    EXPECT_EQ(mono.detached.size(), 1u);
    EXPECT_EQ(poly.removed.size(), 1u);
    EXPECT_TRUE(m.MonoUsers().empty());
    m.AddMonoUser(&mono);
    m.RemoveMonoUser(&mono);
  }
  // Removed users are not told again when the block goes away.
  EXPECT_EQ(mono.detached.size(), 1u);
}

TEST(AsmMem, StoreVarInProcessesWritesEveryUsersData) {
  CAsmMem m;
  auto* var = new CVarInt(&m, "n", 1, 2, 3, 4);
  m.AddVar(var);
  m.SetVarAddress("n", 32);
  asmtest::FakeMonoProcess mono;
  asmtest::FakePolyList poly;
  m.AddMonoUser(&mono);
  m.AddPolyUser(&poly);
  m.StoreVarInProcesses("n", 0);
  m.StoreVarInProcesses("unknown", 0);
  EXPECT_EQ(mono.data.At<int32_t>(32 + 12), 4);
  // Four lanes from address 32 end at 47; the fill pattern at 48 must survive.
  EXPECT_EQ(mono.data.At<int32_t>(48), static_cast<int32_t>(0xABABABAB));
  for (const asmtest::FakeDataArea& voice : poly.voices) EXPECT_EQ(voice.At<int32_t>(36), 2);
  // The fakes are destroyed before m, which was declared first, so they have to be detached here
  // or m would be left with dangling pointers.
  m.RemoveMonoUser(&mono);
  m.RemovePolyUser(&poly);
}

TEST(AsmMem, DumpText) {
  asmtest::Assembled a = asmtest::Assemble(
      "streamin in; monoout out; int k = 7; stage0; ret; stage2; movaps xmm0, in; movaps out, xmm0; cdq; cdq;");
  ASSERT_TRUE(a.ok);
  // References are listed as buffer.offset while headings use stage numbers, so 1.3 lies in the
  // stage2 dump. Each movaps is 7 bytes with its field after the first 3, giving offsets 3 and 10.
  // Dump rows hold ten bytes and are numbered in decimal.
  EXPECT_EQ(a.block->Dump(),
            "----- inputs -----\r\ntype=39 name=in\r\n"
            "----- outputs -----\r\ntype=6 name=out\r\n"
            "----- vars -----\r\n"
            "in={0.000000,0.000000,0.000000,0.000000}\r\n  1.3,\r\n"
            "out={0.000000,0.000000,0.000000,0.000000}\r\n  1.10,\r\n"
            "k={7,7,7,7}\r\n"
            "\r\n----- stage0 -----\r\nsize=1\r\n000--C3 "
            "\r\n----- stage1 -----\r\nsize=0"
            "\r\n----- stage2 -----\r\nsize=16\r\n000--0F 28 85 00 00 00 00 0F 29 85 \r\n010--00 00 00 00 99 99 "
            "\r\n----- stage3 -----\r\nsize=0");
}

TEST(AsmMem, CloneCopiesCodeDeclarationsFixupsAndVariables) {
  asmtest::Assembled a = asmtest::Assemble("streamin in; float c[2] = {1,2,3,4}; __const K; stage1; mov eax, K; movaps xmm0, in;");
  ASSERT_TRUE(a.ok);
  a.block->SetVarAddress("in", 0x40);
  asmtest::FakeMonoProcess mono;
  a.block->AddMonoUser(&mono);
  std::unique_ptr<CAsmMem> copy(a.block->Clone());
  EXPECT_EQ(copy->GetStage(), 1);
  EXPECT_TRUE(copy->MonoUsers().empty());
  EXPECT_EQ(Hex(*copy, 2), Hex(*a.block, 2));
  EXPECT_EQ(copy->Inputs().size(), 1u);
  EXPECT_EQ(copy->Fixups().size(), 1u);
  ASSERT_EQ(copy->Vars().size(), 2u);
  EXPECT_EQ(copy->FindVar("in")->GetAddress(), 0x40);
  // A copied variable has to belong to the clone and not to the block it came from.
  EXPECT_EQ(copy->FindVar("in")->GetOwner(), copy.get());
  EXPECT_EQ(copy->FindVar("in")->GetRefCount(), 1);
  auto* c = dynamic_cast<CVarFloatArray*>(copy->FindVar("c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetCount(), 2);
  EXPECT_EQ(c->GetInitKind(), AIK_CONSTANT);
  EXPECT_EQ(c->GetLaneConstant(3), 4.0f);
  a.block->RemoveMonoUser(&mono);
}

}  // namespace
