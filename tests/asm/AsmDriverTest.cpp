// The assembler driver: stages, sections, labels, declarations and the error reports.
#include <gtest/gtest.h>

#include "tests/asm/AsmTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using asmtest::Assemble;

// Text ahead of the first stage statement goes to buffer 1: the leading ret opens it as c3, and a
// cdq under a later stage statement is appended behind it as 99.
TEST(AsmDriver, StageStatementsSelectBuffersWithOneAndTwoExchanged) {
  asmtest::Assembled a = Assemble("ret; stage1; cdq; stage0; rdtsc; stage3; ret; stage2; cdq;");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.Hex(0), "0f 31");
  EXPECT_EQ(a.Hex(1), "c3 99");
  EXPECT_EQ(a.Hex(2), "99");
  EXPECT_EQ(a.Hex(3), "c3");
}

TEST(AsmDriver, EmptyTextGivesAnEmptyBlockOfTheArchitecture) {
  for (int arch : {1, 2, 3}) {
    asmtest::Assembled a = Assemble(" // nothing\n", arch);
    ASSERT_NE(a.block, nullptr);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.block->GetArchitecture(), arch);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(a.block->GetStageSize(b), 0);
  }
}

TEST(AsmDriver, SectionsByArchitecture) {
  // Instructions and stage statements take effect only in a section that matches the architecture.
  // The closing x86 section matches all three, and its ret goes into whichever buffer was selected
  // last.
  const char* text =
      "x86_32; cdq; lbl32: stage0; streamin a;"
      "x86_64; rdtsc; stage3; float g;"
      "x86; ret;";
  asmtest::Assembled a1 = Assemble(text, 1);
  ASSERT_TRUE(a1.ok);
  EXPECT_EQ(a1.Hex(0), "c3");  // the stage statement of x86_32 ran, the one of x86_64 did not
  EXPECT_EQ(a1.Hex(1), "99");
  asmtest::Assembled a2 = Assemble(text, 2);
  EXPECT_EQ(a2.Hex(1), "0f 31");
  EXPECT_EQ(a2.Hex(3), "c3");
  // Architecture 3 takes neither of the first two sections, so no stage statement runs and ret
  // lands in buffer 1.
  asmtest::Assembled a3 = Assemble(text, 3);
  EXPECT_EQ(a3.Hex(1), "c3");
  // Declarations, unlike code, count in skipped sections too: streamin a stands under x86_32 and
  // float g under x86_64, yet both exist for all three architectures.
  for (const asmtest::Assembled* a : {&a1, &a2, &a3}) {
    EXPECT_EQ(a->block->Inputs().size(), 1u);
    EXPECT_NE(a->block->FindVar("g"), nullptr);
  }
}

TEST(AsmDriver, LabelsAndJumps) {
  // Backward: the label lies 10 bytes before the end of the displacement field.
  asmtest::Assembled back = Assemble("l: cdq; cdq; cdq; cdq; cdq; jmp l;");
  EXPECT_EQ(back.Hex(1), "99 99 99 99 99 e9 f6 ff ff ff");
  // A displacement counts from the end of its own field, so a label straight after the jump gives
  // 0.
  asmtest::Assembled forward = Assemble("jmp l; l: ret;");
  EXPECT_EQ(forward.Hex(1), "e9 00 00 00 00 c3");
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "cdq; ";
  // Twenty one-byte cdq lie between the end of je and the label, and 20 is 0x14. The 17 characters
  // compared are the six bytes of je.
  asmtest::Assembled je = Assemble("je l; " + twenty + "l:");
  EXPECT_EQ(je.Hex(1).substr(0, 17), "0f 84 14 00 00 00");
  // The first definition of a label in a stage wins; each stage has its own labels.
  asmtest::Assembled twice = Assemble("l: cdq; l: jne l; stage0; l: cdq; call l;");
  // The jne ends at offset 7 and the first l is at 0, which gives -7 (f9); the second l, at offset
  // 1, would give -6 (fa).
  EXPECT_EQ(twice.Hex(1), "99 0f 85 f9 ff ff ff");
  EXPECT_EQ(twice.Hex(0), "99 e8 fa ff ff ff");
}

TEST(AsmDriver, JumpToALabelOfAnotherStageFailsWithAReport) {
  twtest::DebugCapture capture;
  asmtest::Assembled a = Assemble("stage0; far: ret; stage2; float x; jmp far;", 2);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(capture.Text(), "ASM Code Error: undefined label far\r\n");
  // A failed assembly leaves an emptied block: neither the ret nor x remains, and the architecture
  // is 1 although 2 was requested.
  EXPECT_EQ(a.block->GetStageSize(0), 0);
  EXPECT_TRUE(a.block->Vars().empty());
  EXPECT_EQ(a.block->GetArchitecture(), 1);
}

TEST(AsmDriver, StreamInputAndOutputDeclarations) {
  asmtest::Assembled a = Assemble(
      "streamin a; monoin b; polyin c; polyintin d; streamdoublein e; monodoublein f; polydoublein g;"
      "streamboolin h; polyboolin i; streamout j, k; polyintout l; monodoubleout m;");
  ASSERT_TRUE(a.ok);
  // One entry for each input in text order. polyin and polyintin share 5, while the stream, mono
  // and poly double inputs have three different numbers.
  const int inTypes[] = {39, 6, 5, 5, 45, 47, 46, 44, 25};
  ASSERT_EQ(a.block->Inputs().size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(a.block->Inputs()[i].dataType, inTypes[i]) << i;
  ASSERT_EQ(a.block->Outputs().size(), 4u);
  EXPECT_EQ(a.block->Outputs()[1].name, "k");
  EXPECT_EQ(a.block->Outputs()[2].dataType, 5);
  EXPECT_EQ(a.block->Outputs()[3].dataType, 47);
  EXPECT_EQ(a.block->FindVar("e")->GetType(), CVT_DOUBLE);
  EXPECT_EQ(a.block->FindVar("m")->GetType(), CVT_DOUBLE);
  EXPECT_EQ(a.block->FindVar("h")->GetType(), CVT_FLOAT);
}

TEST(AsmDriver, ArrayAndMemoryInputs) {
  asmtest::Assembled a =
      Assemble("streamin s; floatarrayin fa[4]; intarrayin ia[0x10]; memin m[2]; memrefin r; memarrayrefin ra;");
  ASSERT_TRUE(a.ok);
  const int types[] = {39, 23, 24, 35, 35, 36};
  ASSERT_EQ(a.block->Inputs().size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(a.block->Inputs()[i].dataType, types[i]);
  auto* fa = dynamic_cast<CVarFloatArray*>(a.block->FindVar("fa"));
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(fa->GetCount(), 4);
  EXPECT_EQ(fa->GetInitKind(), AIK_INPUT);
  // The index counts all input declarations, not just arrays: fa is 1 because streamin s took 0.
  EXPECT_EQ(fa->GetInputIndex(), 1);
  auto* ia = dynamic_cast<CVarIntArray*>(a.block->FindVar("ia"));
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->GetCount(), 16);
  EXPECT_EQ(ia->GetInputIndex(), 2);
  EXPECT_NE(dynamic_cast<CVarFloatArray*>(a.block->FindVar("m")), nullptr);
  auto* r = dynamic_cast<CVarMemRef*>(a.block->FindVar("r"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetInputIndex(), 4);
  auto* ra = dynamic_cast<CVarMemArrayRef*>(a.block->FindVar("ra"));
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra->GetInputIndex(), 5);
}

TEST(AsmDriver, VariableDeclarations) {
  asmtest::Assembled a = Assemble(
      "float f = 0x3f800000, f4 = {1, -2.5, .5, 1e2};"
      "double d = 0x3FF0000000000000, dz;"
      "int n = {1, 0x10, -3, true};"
      "bool b = {1, 0, true, false};"
      "int r[4] = rand(10);"
      "float fr[3] = rand(2, 5), fz[2];"
      "double dr[2] = rand();"
      "bool ba[2] = 3;");
  ASSERT_TRUE(a.ok);
  auto* f = dynamic_cast<CVarFloat*>(a.block->FindVar("f"));
  ASSERT_NE(f, nullptr);
  // 0x3f800000 is taken as the bit pattern of a float, which is 1.0, and not as an integer value.
  // The single initialiser reaches lane 2 as well.
  EXPECT_EQ(f->GetLane(2), 1.0f);
  auto* f4 = dynamic_cast<CVarFloat*>(a.block->FindVar("f4"));
  EXPECT_EQ(f4->GetLane(1), -2.5f);
  EXPECT_EQ(f4->GetLane(3), 100.0f);
  EXPECT_EQ(dynamic_cast<CVarDouble*>(a.block->FindVar("d"))->GetLane(0), 1.0);
  EXPECT_EQ(dynamic_cast<CVarDouble*>(a.block->FindVar("dz"))->GetLane(0), 0.0);
  auto* n = dynamic_cast<CVarInt*>(a.block->FindVar("n"));
  EXPECT_EQ(n->GetLane(1), 16);
  EXPECT_EQ(n->GetLane(2), -3);
  EXPECT_EQ(n->GetLane(3), -1);
  auto* b = dynamic_cast<CVarInt*>(a.block->FindVar("b"));
  ASSERT_NE(b, nullptr);
  // In a bool variable the number 1 becomes the full mask -1, just as true does.
  EXPECT_EQ(b->GetLane(0), -1);
  EXPECT_EQ(b->GetLane(1), 0);
  EXPECT_EQ(b->GetLane(2), -1);
  EXPECT_EQ(b->GetLane(3), 0);
  auto* r = dynamic_cast<CVarIntArray*>(a.block->FindVar("r"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetCount(), 4);
  EXPECT_EQ(r->GetInitKind(), AIK_RANDOM);
  // A single argument of rand is the upper bound, with 0 as the lower one. Two arguments give both
  // bounds, and for the double array an empty rand() means 0 to 1.
  EXPECT_EQ(r->GetRandomMin(), 0);
  EXPECT_EQ(r->GetRandomMax(), 10);
  auto* fr = dynamic_cast<CVarFloatArray*>(a.block->FindVar("fr"));
  EXPECT_EQ(fr->GetRandomMin(), 2.0f);
  EXPECT_EQ(fr->GetRandomMax(), 5.0f);
  auto* fz = dynamic_cast<CVarFloatArray*>(a.block->FindVar("fz"));
  EXPECT_EQ(fz->GetInitKind(), AIK_ZERO);
  EXPECT_EQ(fz->GetCount(), 2);
  auto* dr = dynamic_cast<CVarDoubleArray*>(a.block->FindVar("dr"));
  EXPECT_EQ(dr->GetRandomMin(), 0.0);
  EXPECT_EQ(dr->GetRandomMax(), 1.0);
  auto* ba = dynamic_cast<CVarIntArray*>(a.block->FindVar("ba"));
  ASSERT_NE(ba, nullptr);
  EXPECT_EQ(ba->GetInitKind(), AIK_CONSTANT);
  EXPECT_EQ(ba->GetLaneConstant(2), -1);
  EXPECT_EQ(ba->GetRandomMin(), INT32_MIN);
}

TEST(AsmDriver, ElementOffsetsAfterVariableNames) {
  asmtest::Assembled a = Assemble("double d; mov eax, d[3]; mov eax, d[3 byte]; mov eax, u[3]; fstp g[3];");
  ASSERT_TRUE(a.ok);
  // A plain index counts elements: 3 doubles of 8 bytes are 24, while "3 byte" is taken as it
  // stands. u and g are not declared, yet variables for them exist; their elements have 4 bytes,
  // so 3 gives 12.
  EXPECT_EQ(a.block->FindVar("d")->GetRef(0)->addend, 24);
  EXPECT_EQ(a.block->FindVar("d")->GetRef(1)->addend, 3);
  EXPECT_EQ(a.block->FindVar("u")->GetRef(0)->addend, 12);
  EXPECT_EQ(a.block->FindVar("g")->GetRef(0)->addend, 12);
}

TEST(AsmDriver, SymbolicConstantsAndWaveTablesBecomeFixups) {
  asmtest::Assembled a = Assemble("__const K, L; mov eax, K+4; push L; mov eax, [sine+ebx*4-8];");
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.block->Fixups().size(), 3u);
  EXPECT_EQ(a.block->Fixups()[0].name, "K");
  EXPECT_EQ(a.block->Fixups()[0].offset, 2);
  EXPECT_EQ(a.block->Fixups()[0].addend, 4);
  EXPECT_EQ(a.block->Fixups()[1].name, "L");
  EXPECT_EQ(a.block->Fixups()[2].name, "sine");
  // Only the constant part is in the addend; ebx*4 belongs to the instruction's own encoding.
  EXPECT_EQ(a.block->Fixups()[2].addend, -8);
  // Binding writes address plus addend into the stage bytes: 0x1000 + 4 is stored as 04 10 00 00,
  // lowest byte first.
  a.block->BindSymbol("K", 0x1000);
  EXPECT_EQ(a.Hex(1).substr(0, 17), "c7 c0 04 10 00 00");

  asmtest::Assembled wide = Assemble("__const S; mov rcx, S; mov rdx, S-16;", 2);
  ASSERT_TRUE(wide.ok);
  ASSERT_EQ(wide.block->Fixups().size(), 2u);
  EXPECT_TRUE(wide.block->Fixups()[0].is64);
  wide.block->BindSymbol("S", 0x7FFF00001000ll);
  EXPECT_EQ(wide.Hex(1), "48 b9 00 10 00 00 ff 7f 00 00 48 ba f0 0f 00 00 ff 7f 00 00");
}

TEST(AsmDriver, SymbolOf64BitCodeMustBeBoundToASignExtendingAddress) {
  const std::string text = "__const K; mov eax, [K+8]; mov [K+eax*4], ecx;";
  asmtest::Assembled fits = Assemble(text, 3);
  ASSERT_TRUE(fits.ok);
  // One call patches both fields that name K. 0x7FFFFFF0 + 8 is 0x7FFFFFF8, still within the
  // positive range of the signed 32-bit field that 64-bit code sign-extends.
  EXPECT_TRUE(fits.block->BindSymbol("K", 0x7FFFFFF0));
  EXPECT_EQ(fits.Hex(1), "8b 04 25 f8 ff ff 7f 89 0c 85 f0 ff ff 7f");

  // Above 4 GiB, or a sum with the addend above 0x7FFFFFFF: the field would address elsewhere.
  for (int64_t address : {0x100000000ll, 0x7FFF00001000ll, 0x7FFFFFF8ll, -0x80000009ll}) {
    // 0x7FFFFFF8 fits alone, but with the addend 8 it becomes 0x80000000, one too high.
    // -0x80000009 + 8 is -0x80000001, one below the lowest value.
    SCOPED_TRACE(address);
    twtest::DebugCapture capture;
    asmtest::Assembled a = Assemble(text, 3);
    ASSERT_TRUE(a.ok);
    EXPECT_FALSE(a.block->BindSymbol("K", address));
    EXPECT_EQ(capture.Text(), "ASM Code Error near: K\r\n");
    // A failed binding empties the block just as a failed assembly does, so no half-patched code
    // remains.
    for (int b = 0; b < 4; ++b) EXPECT_EQ(a.block->GetStageSize(b), 0);
    EXPECT_TRUE(a.block->Fixups().empty());
    EXPECT_EQ(a.block->GetArchitecture(), CAsmMem::ARCH_X86_32);
  }

  // 32-bit code takes any 32-bit address.
  asmtest::Assembled narrow = Assemble(text, 1);
  EXPECT_TRUE(narrow.block->BindSymbol("K", 0x80000000ll));
  EXPECT_EQ(narrow.Hex(1), "8b 05 08 00 00 80 89 0c 85 00 00 00 80");
}

uint64_t LowAndHighTables(const CString& name) {
  if (name == "cosine") return 0x1000;
  return name == "sine" ? 0x7F0012345678ull : 0;
}

TEST(AsmDriver, WaveTableOf64BitCodeMustLieWhereA32BitFieldReachesIt) {
  const AsmWaveTableLookup previous = SetAsmWaveTableLookup(LowAndHighTables);
  asmtest::Assembled low = Assemble("mov eax, [cosine+8];", 3);
  twtest::DebugCapture capture;
  asmtest::Assembled high = Assemble("ret; mov eax, [sine];", 3);
  // The previous lookup is put back before the assertions, because a failing ASSERT leaves the
  // test at once and later tests would then run with this lookup.
  SetAsmWaveTableLookup(previous);
  ASSERT_TRUE(low.ok);
  EXPECT_EQ(low.Hex(1), "8b 04 25 08 10 00 00");
  EXPECT_FALSE(high.ok);
  EXPECT_EQ(capture.Text(), "ASM Code Error near: mov eax, [sine];\r\n");
}

// The order of the lines matters, as each checks for leftovers of an earlier one: _PI is accepted
// only under the compatibility statement, and K can be a variable although it was a constant
// before.
TEST(AsmDriver, NamesAndModesDoNotCarryIntoTheNextAssembly) {
  EXPECT_TRUE(Assemble("#COMPATIBILITY_3_0_8 float _PI; __const K;").ok);
  EXPECT_FALSE(Assemble("float _PI;").ok);
  EXPECT_TRUE(Assemble("float K;").ok);
  EXPECT_TRUE(Assemble("x86_64; float a;", 1).ok);
  asmtest::Assembled a = Assemble("ret;", 1);
  EXPECT_EQ(a.Hex(1), "c3");  // back in section 3
}

TEST(AsmDriver, LongTextsAssemble) {
  std::string text = "float acc;\n";
  for (int i = 0; i < 5000; ++i) text += "addps xmm0, acc; // keep going\n";
  asmtest::Assembled a = Assemble(text);
  ASSERT_TRUE(a.ok);
  // Each addps takes 7 bytes: two opcode bytes, ModRM and a four-byte address. The buffer thus has
  // to grow to 35000 bytes, and each statement adds one reference to acc.
  EXPECT_EQ(a.block->GetStageSize(1), 5000 * 7);
  EXPECT_EQ(a.block->FindVar("acc")->GetRefCount(), 5000);
}

}  // namespace
