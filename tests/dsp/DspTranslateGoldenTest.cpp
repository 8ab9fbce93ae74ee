// Golden assembler texts of the translator, written from the generators' rules. Every text must
// also assemble as 64-bit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dsp/TranslatorGolden.h"

namespace {

using dsptest::Crlf;

// One case of the table: translator source paired with the exact assembler text it must give. The
// parameterised test at the end of the file takes these rows by value, so a row holds no state
// shared with another.
struct SGolden {
  // Becomes the last part of the test's name, so it must be non-empty, unique in the table and
  // made of letters and digits; gtest rejects anything else at registration.
  const char* name;
  // Handed to the translator as it stands. Unlike expected it gets no line end conversion, so a
  // "\n" here reaches the translator as a single newline.
  const char* code;
  // A std::string and not a plain pointer because many rows join literals with text from the
  // helper functions below.
  std::string expected;  // "\n" stands for CR LF
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SGolden. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const SGolden& g, std::ostream* os) { *os << g.name; }

// Fits rows whose value ends in xmm0; a row whose result lands in another register spells the
// store out. The std::string constants at file level are built in order of definition, before the
// tests run, and Goldens() joins them into its rows, so it must not be called while they are still
// being built.
const std::string kAssignX = "\n// Assignment to 'x'\nmovaps x,xmm0;\n";

// Expected text of a plain copy from memory to memory by way of xmm0. It suits only a statement
// for which xmm0 is the register chosen; where the value goes through xmm1 the row writes the
// lines itself.
std::string Load(const char* target, const char* source) {
  // The leading "\n" does two jobs. After text that ends in a newline it gives the blank line
  // before a statement, and after "-> optimized out", which has no newline of its own, it merely
  // ends that line, so no blank line appears there.
  return std::string("\n// Assignment to '") + target + "'\nmovaps xmm0," + source + ";\nmovaps " + target + ",xmm0;\n";
}

std::string Reg(int r) { return "xmm" + std::to_string(r); }

// A variable written lane by lane, loaded into register r lane by lane (temporaries t and u).
std::string Gather(const std::string& var, int r, int t, int u) {
  // The first unpcklps leaves lanes 0 and 1 in the low half of r, which frees t to take lane 2.
  // The second puts lanes 2 and 3 into the low half of t, and movlhps copies that to the high half
  // of r, giving lanes 0, 1, 2, 3 in order. r, t and u must be three different registers; t and u
  // are overwritten.
  return "movss " + Reg(r) + "," + var + ";\nmovss " + Reg(t) + "," + var + "[1];\nunpcklps " + Reg(r) + "," + Reg(t) +
         ";\nmovss " + Reg(t) + "," + var + "[2];\nmovss " + Reg(u) + "," + var + "[3];\nunpcklps " + Reg(t) + "," +
         Reg(u) + ";\nmovlhps " + Reg(r) + "," + Reg(t) + ";\n";
}

// The same for a double variable into the register pair r, r + 1 (temporary t).
std::string GatherDouble(const std::string& var, int r, int t) {
  // Each register holds two doubles, so the four lanes need two rounds. t is reused in both and
  // must be neither r nor r + 1.
  std::string text;
  // Round 0 reads var and var[1] into r, round 1 reads var[2] and var[3] into r + 1: the odd index
  // is 2 * half + 1, so 1 and then 3. Lane 0 is written without "[0]", as the expected text has
  // it.
  for (int half = 0; half < 2; ++half)
    text += "movsd " + Reg(r + half) + "," + var + (half ? "[2]" : "") + ";\nmovsd " + Reg(t) + "," + var + "[" +
            std::to_string(2 * half + 1) + "];\nmovlhps " + Reg(r + half) + "," + Reg(t) + ";\n";
  return text;
}

// The selected lanes of register v merged into target under mask (temporary m) and stored.
std::string Merge(const std::string& target, const std::string& mask, int v, int m) {
  // andnps inverts its destination, so the mask goes into m first and m becomes the lanes of
  // target to keep. v is then cut down to the selected lanes and the two are joined. With mask
  // lanes 1, 0, 1, 0 set, v = {5,6,7,8} and target = {1,2,3,4} the store writes {5,2,7,4}. Both v
  // and m lose their old values.
  return "movaps " + Reg(m) + "," + mask + ";\nandnps " + Reg(m) + "," + target + ";\nandps " + Reg(v) + "," + mask +
         ";\norps " + Reg(v) + "," + Reg(m) + ";\nmovaps " + target + "," + Reg(v) + ";\n";
}

// Expected text for nine nested sums, one more than the eight registers used here. The innermost
// sum must be ready before the first subtraction can run, so all nine are alive at once and one
// has to move to memory.
std::string FloatSpill() {
  std::string t = "float a, b, y, __f_st1;\n";
  // The first eight sums take xmm0 to xmm7 in source order, so xmm0 holds the outermost left
  // operand.
  for (int k = 0; k < 8; ++k)
    t += "\n// '+' Operator\nmovaps xmm" + std::to_string(k) + ",a;\naddps xmm" + std::to_string(k) + ",b;\n";
  // No register is left for the ninth sum. The value in xmm0, the first one computed and the last
  // one needed, is saved in __f_st1 and xmm0 is used again.
  t += "\n// '+' Operator\nmovaps __f_st1,xmm0;\nmovaps xmm0,a;\naddps xmm0,b;\n";
  // Subtractions unwind from the inside: the eighth sum in xmm7 minus the ninth in xmm0. After
  // this xmm0 is free.
  t += "\n// '-' Operator\nsubps xmm7,xmm0;\n";
  // Goes down because each result is the right operand of the next subtraction outwards: xmm6
  // minus xmm7, then xmm5 minus xmm6, and so on to xmm1 minus xmm2.
  for (int k = 6; k >= 1; --k)
    t += "\n// '-' Operator\nsubps xmm" + std::to_string(k) + ",xmm" + std::to_string(k + 1) + ";\n";
  // The saved first sum comes back into xmm0 just before its own subtraction, where it is the left
  // operand and so must be in a register.
  t += "\n// '-' Operator\nmovaps xmm0,__f_st1;\nsubps xmm0,xmm1;\n\n// Assignment to 'y'\nmovaps y,xmm0;\n";
  return t;
}

// The double counterpart of FloatSpill. A double value fills two registers, so four sums use up
// all eight and the fifth already forces a spill.
std::string DoubleSpill() {
  std::string t = "double a, b, y, __d_st1;\n";
  auto reg = [](int r) { return "xmm" + std::to_string(r); };
  // Sum k sits in the pair 2k and 2k + 1, for instance xmm4 and xmm5 for k = 2. The second
  // register of a pair works on the lanes that start at [2].
  for (int k = 0; k < 4; ++k)
    t += "\n// '+' Operator\nmovaps " + reg(2 * k) + ",a;\nmovaps " + reg(2 * k + 1) + ",a[2];\naddpd " + reg(2 * k) +
         ",b;\naddpd " + reg(2 * k + 1) + ",b[2];\n";
  // Both halves of the oldest pair are saved, to __d_st1 and __d_st1[2], before either register is
  // loaded with the fifth sum.
  t += "\n// '+' Operator\nmovaps __d_st1,xmm0;\nmovaps __d_st1[2],xmm1;\nmovaps xmm0,a;\nmovaps xmm1,a[2];\naddpd "
       "xmm0,b;\naddpd xmm1,b[2];\n";
  // From here the pairs are consumed from the inside out: the fifth sum in xmm0 and xmm1 is taken
  // from the fourth in xmm6 and xmm7, and each result becomes the right operand of the next step.
  t += "\n// '-' Operator\nsubpd xmm6,xmm0;\nsubpd xmm7,xmm1;\n";
  t += "\n// '-' Operator\nsubpd xmm4,xmm6;\nsubpd xmm5,xmm7;\n";
  t += "\n// '-' Operator\nsubpd xmm2,xmm4;\nsubpd xmm3,xmm5;\n";
  // xmm0 and xmm1 have been free since the first subtraction, so the saved pair is reloaded there
  // for the outermost one.
  t += "\n// '-' Operator\nmovaps xmm0,__d_st1;\nmovaps xmm1,__d_st1[2];\nsubpd xmm0,xmm2;\nsubpd xmm1,xmm3;\n";
  t += "\n// Assignment to 'y'\nmovaps y,xmm0;\nmovaps y[2],xmm1;\n";
  return t;
}

// Expected text that compares one lane in the general registers and stores all ones for true or
// zero for false. The move argument carries the operator: cmovl for "<", cmovge for ">=". The lane
// of left is in eax before result is stored, so left and result may name the same variable. edx
// must already hold 0xffffffff.
std::string IntCompareLane(int lane, const char* left, const char* right, const char* result, const char* move) {
  std::string n = std::to_string(lane), s = "[" + n + "]";
  // The channel comment counts from 1 while the index counts from 0, so lane 2 gives "SSE Channel
  // 3" and "[2]". The space after "ecx,edx;" belongs to the expected text and must stay.
  return "\n\t// SSE Channel " + std::to_string(lane + 1) + "\n\tmov eax," + left + s + ";\n\tmov ecx,0;\n\tcmp eax," +
         right + s + ";\n\t" + move + " ecx,edx; \n\tmov " + result + s + ",ecx;\n";
}

// edx is loaded once as the value for true and shared by the lanes that follow. The three
// registers are saved because surrounding code may depend on them; a hop block, for example, tests
// ecx.
const char* kIntComparePush = "\npush eax;\npush ecx;\npush edx;\nmov edx,0xffffffff;\n";
// Restores in the reverse order of kIntComparePush, as the stack demands. The two texts must
// always enclose the lane texts as a pair.
const char* kIntComparePop = "\npop edx;\npop ecx;\npop eax;\n";

// Expected text when both operands of an integer comparison are in registers. The lanes are
// compared with general registers, so both operands are first written to memory.
std::string IntCompareRegisters() {
  std::string t = "int a, b, x, __i_st1, _i_tmp;\n";
  t += "\n// '+' Operator\nmovaps xmm0,a;\npaddd xmm0,b;\n\n// '-' Operator\nmovaps xmm1,a;\npsubd xmm1,b;\n";
  // The left operand goes to __i_st1, which also takes the result; the right one goes to the
  // scratch variable _i_tmp.
  t += "\n// Comparison\nmovaps __i_st1,xmm0;\nmovaps _i_tmp,xmm1;\n";
  t += kIntComparePush;
  for (int i = 0; i < 4; ++i) t += IntCompareLane(i, "__i_st1", "_i_tmp", "__i_st1", "cmovl");
  t += kIntComparePop;
  // The result was stored in four separate parts, so it is loaded again lane by lane. By now xmm1
  // holds nothing that is still needed and can serve as a temporary.
  t += Gather("__i_st1", 0, 1, 2) + "\n// Assignment to 'x'\nmovaps x,xmm0;\n";
  return t;
}

// Expected text when the target takes a single channel. Lane 2 alone is compared, and since a and
// b are in memory already they are used directly, without _i_tmp.
std::string IntCompareOneChannel() {
  std::string t = "int a, b, x, __i_st1;\n\n// Comparison\n";
  t += kIntComparePush;
  t += IntCompareLane(2, "a", "b", "__i_st1", "cmovge");
  t += kIntComparePop;
  // The gather still loads the three lanes of __i_st1 that were not computed here, but the shuffle
  // discards them: 170 is binary 10101010, which puts lane 2 into all four positions.
  t += Gather("__i_st1", 0, 1, 2) + "\n// Broadcast assignment to float/int 'x'\nshufps xmm0,xmm0,170; \nmovaps x,xmm0;\n";
  return t;
}

// The x87 power sequence of one lane, as the operator's steps list it, then the lines for a base
// at or below zero. code is the operator's text before the lane (line ends as "\n"), whose length
// in the translator's "\r\n" text numbers the lane's labels.
std::string FloatPowerLane(int lane, const std::string& p, const char* base, const char* exponent, const char* half,
                           const char* result, const std::string& code) {
  const std::string s = "[" + std::to_string(lane) + "]";
  // The translator's text ends its lines with two characters, so each "\n" counts twice. For the
  // bare operator heading that is 18 characters plus 3 newlines, which gives the prefix _pow21. A
  // later lane sees a longer text and so gets labels of its own.
  const std::string l = "_pow" + std::to_string(code.size() + std::count(code.begin(), code.end(), '\n'));
  // p goes in front of loads and stores of variables alone: "d" turns fld into dfld for doubles.
  // Lines such as "fld st(0)" move values within the x87 stack and keep their plain form.
  const std::string b = p + "fld " + base + s + ";\n", e = p + "fld " + exponent + s + ";\n";
  const std::string h = p + "fld " + half + s + ";\n", store = p + "fstp " + result + s + ";\n";
  // Starts with the base on top of the exponent and leaves the power in their place. With v =
  // exponent * log2(base), n is v - 0.5 rounded, and the result is 2^(v - n) * 2^n. Taking off the
  // half first keeps v - n between 0 and 1, inside the range f2xm1 accepts. For 2^3, v is 3, 2.5
  // rounds to the even 2, and 2^1 * 2^2 gives 8.
  const std::vector<std::string> power = {"fyl2x;\n", "fld st(0);\n", h,         "fsub;\n",   "frndint;\n",     "fxch;\n",
                                          "fld st(1);\n", "fsub;\n",    "f2xm1;\n", "fld1;\n",   "fadd;\n",        "fxch;\n",
                                          "fld1;\n",      "fscale;\n",  "fstp st(1);\n", "fmul;\n"};
  // Sets the flags to "equal" when the exponent is an odd integer and leaves the stack as it was.
  // Half the exponent minus its rounded value is 0.5 or -0.5 just for odd integers, and squaring
  // removes the sign. For 3, 1.5 - 2 = -0.5 squares to 0.25, which matches 0.5 * 0.5; for 2 the
  // difference is 0. A NaN also sets "equal", hence the jp beside each jne that follows.
  const std::vector<std::string> odd = {e, h, "fmul;\n", "fld st(0);\n", "frndint;\n", "fsub;\n", "fld st(0);\n", "fmul;\n", h, h,
                                        "fmul;\n", "fucomip st(0),st(1);\n", "fstp st(0);\n"};
  // Compares zero with the value on top of the stack and pops both. Zero is the left side, so
  // "below" means the value is positive. The closing fstp does not touch the processor flags, so
  // the jumps after it still see the comparison.
  const std::vector<std::string> zero = {"fldz;\n", "fucomip st(0),st(1);\n", "fstp st(0);\n"};
  // The exponent is pushed before the base because fyl2x wants the base on top. This first load of
  // the base ends in "; " with a space, unlike the later ones, so it cannot use b.
  std::vector<std::string> lines = {"// SSE Channel " + std::to_string(lane + 1) + "\n", e, p + "fld " + base + s + "; \n"};
  auto add = [&lines](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  add(power);
  // The result is stored before the base is examined. That store is final for a positive base and
  // is also what remains when a branch below jumps straight to the end.
  add({store, b});
  add(zero);
  // A positive or NaN base is finished, and a zero base has its own branch. For a negative base
  // the exponent is compared with its rounded value; if they differ, or if it is NaN, the first
  // result stays. Otherwise the exponent and 0 - base are pushed, the order the power steps need.
  add({"jb " + l + "_end;\n", "je " + l + "_zero;\n", e, "fld st(0);\n", "frndint;\n", "fucomip st(0),st(1);\n",
       "fstp st(0);\n", "jp " + l + "_end;\n", "jne " + l + "_end;\n", e, "fldz;\n", b, "fsub;\n"});
  // Second run of the same steps, now with the positive size of the base. The result stays on the
  // stack while the sign is worked out.
  add(power);
  add(odd);
  // An exponent that is not odd jumps over the sign change. For an odd one the result is
  // multiplied by 0 - 1, so -2 to the power 3 goes from 8 to -8. The zero branch starts after the
  // jump, with an empty stack, and loads the exponent.
  add({"jne " + l + "_store;\n", "jp " + l + "_store;\n", "fldz;\n", "fld1;\n", "fsub;\n", "fmul;\n", l + "_store:\n", store,
       "jmp " + l + "_end;\n", l + "_zero:\n", e});
  add(zero);
  // The NaN jump must come first, because an unordered comparison also sets the flag that je
  // tests. A zero exponent goes to the branch that stores 1.
  add({"jp " + l + "_end;\n", "je " + l + "_one;\n"});
  add(odd);
  // Picks the zero to work with: plain zero, or for an odd exponent the base itself, so that the
  // sign of a negative zero is kept. fldz leaves the flags alone, which is why it may stand
  // between the odd test and its jumps. The exponent is then pushed for the next comparison.
  add({"fldz;\n", "jne " + l + "_sign;\n", "jp " + l + "_sign;\n", "fstp st(0);\n", b, l + "_sign:\n", e});
  add(zero);
  // A positive exponent stores the chosen zero. A negative one divides 1 by it first, giving an
  // infinity with the sign of that zero: -0 to the power -3 becomes minus infinity, while -0 to
  // the power 2 stays 0.
  add({"jb " + l + "_zstore;\n", "fld1;\n", "fdivr;\n", l + "_zstore:\n", store, "jmp " + l + "_end;\n", l + "_one:\n",
       "fld1;\n", store, l + "_end:\n\n"});
  std::string t;
  // Labels are indented by a tab just like instructions, so no line needs special treatment.
  for (const std::string& line : lines) t += "\t" + line;
  return t;
}

// Expected text for a float power on all four lanes, both operands being read straight from
// memory.
std::string FloatPower() {
  std::string code = "\n// '^' Operator\n\n";
  // Each lane receives the text built so far, since its length numbers the labels. The lanes
  // therefore have to be added in order, one at a time.
  for (int i = 0; i < 4; ++i) code += FloatPowerLane(i, "", "a", "b", "_f_0P5", "__f_st1", code);
  // The declarations are put in front only now. They must not be part of code, or the label
  // numbers would come out too large.
  std::string t = "float a, b, x, __f_st1, _f_0P5=0.5;\n" + code;
  t += Gather("__f_st1", 0, 1, 2) + "\n// Assignment to 'x'\nmovaps x,xmm0;\n";
  return t;
}

// Expected text for a double power assigned to one channel. Lane 1 alone is computed, yet the
// result still takes the usual route from __d_st1 through a register pair to the assignment.
std::string DoublePowerOneLane() {
  const std::string code = "\n// '^' Operator\n\n";
  // _d_tmp gets a line of its own because a declaration line holds at most five names and __d_st1
  // and _d_0P5 have filled the first.
  std::string t = "double a, b, x, __d_st1, _d_0P5=0.5;\ndouble _d_tmp;\n" + code;
  t += FloatPowerLane(1, "d", "a", "b", "_d_0P5", "__d_st1", code);
  t += GatherDouble("__d_st1", 0, 2);
  t += "\n// Broadcast/Selective assignment to double 'x'\nmovaps _d_tmp,xmm0;\nmovaps _d_tmp[2],xmm1;\n";
  // The pair was written to _d_tmp so that the chosen lane can be copied by way of the x87 stack.
  // The source index stays 1 and the target index runs over all four lanes.
  for (int i = 0; i < 4; ++i) t += "dfld _d_tmp[1]; dfstp x[" + std::to_string(i) + "];\n";
  return t;
}


// The table lookup in the 64-bit and 32-bit sections: lanes are read from the table into r (temporaries
// t and u) at the indices in _f_tmp; a lane not in lanes keeps its index.
std::string SineTable(const std::vector<int>& lanes, int r, int t, int u) {
  // Lanes 1 and 2 share t. That works because section() merges lane 1 into r before it loads lane
  // 2.
  const std::string regs[4] = {Reg(r), Reg(t), Reg(t), Reg(u)};
  // Builds the lookup for one processor mode. The two sections differ just in how the table is
  // addressed: through rax, or by the name sine.
  auto section = [&](const std::string& table) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
      const std::string element = i == 0 ? "_f_tmp" : "_f_tmp[" + std::to_string(i) + "]";
      bool read = false;
      for (int l : lanes) read = read || l == i;
      // A wanted lane takes its index into ecx and reads a four-byte entry. An unwanted lane loads
      // its index bits from _f_tmp as a filler, which does no harm as long as the caller's shuffle
      // drops that lane.
      text += read ? "\tmov ecx," + element + "; movss " + regs[i] + ",[ecx*4+" + table + "];\n"
                   : "\tmovss " + regs[i] + "," + element + ";\n";
      // Must come right after lane 1, before the next round overwrites t.
      if (i == 1) text += "\tunpcklps " + regs[0] + "," + regs[1] + ";\n";
    }
    return text + "\tunpcklps " + regs[2] + "," + regs[3] + ";\n\tmovlhps " + regs[0] + "," + regs[2] + ";\n";
  };
  // ecx carries the indices in both sections, so its save and restore enclose the two of them. eax
  // is saved within the 64-bit section alone, where rax holds the address of the table.
  return "push ecx;\n\nx86_64;\n\tpush eax;\n\tmov rax,sine;\n" + section("rax") + "\tpop eax;\n\nx86_32;\n" +
         section("sine") + "\nx86;\npop ecx;\n";
}

// Expected text for a sine by table. The phase counts whole turns: it is scaled by 65536,
// truncated, and wrapped with 65535. A phase of 1.25 gives 81920 and wraps to 16384, the entry for
// a quarter turn; -0.25 gives -16384 and wraps to 49152, the same as 0.75.
std::string SinOfVariable() {
  return "float p, y, _f_tmp, _f_65536=65536;\nint _i_65535=65535;\n\n// 'Sin' Function\nmovaps xmm0,p;\nmulps "
         "xmm0,_f_65536;\ncvttps2dq xmm0,xmm0;\npand xmm0,_i_65535;\nmovaps _f_tmp,xmm0;\n" +
         SineTable({0, 1, 2, 3}, 0, 1, 2) + "\n// Assignment to 'y'\nmovaps y,xmm0;\n";
}

// The cosine reads the sine table a quarter turn ahead by adding 16384, a quarter of 65536, before
// the truncation; phase 0 thus reads the entry where the sine is 1. The target needs lane 1 alone,
// so the others keep their indices until the shuffle by 85, binary 01010101, replaces them.
std::string CosOneChannel() {
  return "float p, y, _f_tmp, _f_65536=65536, _f_16384=16384;\nint _i_65535=65535;\n\n// 'Cos' Function\nmovaps "
         "xmm0,p;\nmulps xmm0,_f_65536;\naddps xmm0,_f_16384;\ncvttps2dq xmm0,xmm0;\npand xmm0,_i_65535;\nmovaps "
         "_f_tmp,xmm0;\n" +
         SineTable({1}, 0, 1, 2) + "\n// Broadcast assignment to float/int 'y'\nshufps xmm0,xmm0,85; \nmovaps y,xmm0;\n";
}

// The tangent is a sine in xmm0 divided by a cosine in xmm1. The cosine's lookup takes xmm2 and
// xmm3 as temporaries so that the finished sine survives. _f_tmp can be used for both sets of
// indices because the first lookup is over by then. _f_16384 is declared last since the cosine
// part is the first to need it.
std::string TanOfVariable() {
  return "float p, y, _f_tmp, _f_65536=65536;\nint _i_65535=65535;\nfloat _f_16384=16384;\n\n// 'Tan' Function {\n\n// "
         "'Sin' Function\nmovaps xmm0,p;\nmulps xmm0,_f_65536;\ncvttps2dq xmm0,xmm0;\npand xmm0,_i_65535;\nmovaps "
         "_f_tmp,xmm0;\n" +
         SineTable({0, 1, 2, 3}, 0, 1, 2) + "\n// 'Cos' Function\nmovaps xmm1,p;\nmulps xmm1,_f_65536;\naddps "
         "xmm1,_f_16384;\ncvttps2dq xmm1,xmm1;\npand xmm1,_i_65535;\nmovaps _f_tmp,xmm1;\n" +
         SineTable({0, 1, 2, 3}, 1, 2, 3) + "\n// '/' Operator\ndivps xmm0,xmm1;\n// } 'Tan' Function\n\n// Assignment to "
         "'y'\nmovaps y,xmm0;\n";
}

// Expected text for exp as a power of the constant 2.71828183, computed for lane 2 alone. Base and
// exponent are both copied to scratch variables, _f_tmp and _f_tmp2, and the result goes to
// _f_tmp3.
std::string ExpOneChannel() {
  std::string t = "float a, y, _f_tmp, _f_tmp2, _f_tmp3;\nfloat _f_2P71828183=2.71828183, _f_0P5=0.5;\n\n// 'Exp' "
                  "Function\nmovaps xmm0,_f_2P71828183;\nmovaps _f_tmp,xmm0;\nmovaps xmm0,a;\nmovaps _f_tmp2,xmm0;\n\n";
  // The same x87 steps as in FloatPowerLane, without the lines for a base at or below zero, since
  // the base is a positive constant.
  const char* lines[] = {"// SSE Channel 3\n", "fld _f_tmp2[2];\n", "fld _f_tmp[2];\n", "fyl2x;\n", "fld st(0);\n",
                         "fld _f_0P5[2];\n",   "fsub;\n",           "frndint;\n",       "fxch;\n",  "fld st(1);\n",
                         "fsub;\n",            "f2xm1;\n",          "fld1;\n",          "fadd;\n",  "fxch;\n",
                         "fld1;\n",            "fscale;\n",         "fstp st(1);\n",    "fmul;\n",  "fstp _f_tmp3[2];\n\n"};
  for (const char* line : lines) t += std::string("\t") + line;
  // Lane 2 is the sole one written to _f_tmp3; the shuffle by 170 spreads it over the register, so
  // the other lanes do not reach y.
  return t + Gather("_f_tmp3", 0, 1, 2) + "\n// Broadcast assignment to float/int 'y'\nshufps xmm0,xmm0,170; \nmovaps y,xmm0;\n";
}

// Expected text for two logarithms in a row. The first has its operand in a register, which must
// be stored to _f_tmp before the x87 can read it.
std::string Logarithms() {
  std::string t = "float a, y, _f_tmp;\n\n// '+' Operator\nmovaps xmm0,a;\naddps xmm0,a;\n\n// 'Ln' Function\nmovaps "
                  "_f_tmp,xmm0;\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    // fyl2x multiplies the base 2 logarithm by the constant pushed first, so fldln2 yields the
    // natural logarithm. The result replaces the operand in the same lane of _f_tmp.
    t += "fldln2; fld _f_tmp" + n + "; fyl2x; fstp _f_tmp" + n + ";\n";
  }
  // The first assignment to y keeps its comment but has no store, because the second one
  // overwrites all of y and nothing reads it in between.
  t += Gather("_f_tmp", 0, 1, 2) + "\n// Assignment to 'y'\n\n// 'Log10' Function\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    // With fldlg2 as the factor the result is the base 10 logarithm. The operand is a plain
    // variable here, so it is read from a directly and _f_tmp takes the result alone.
    t += "fldlg2; fld a" + n + "; fyl2x; fstp _f_tmp" + n + ";\n";
  }
  // xmm0 still holds y.
  return t + Gather("_f_tmp", 1, 2, 3) + "\n// Assignment to 'y'\nmovaps y,xmm1;\n";
}

// Expected text that clamps an index held in xmm0. last is the highest valid index, written as it
// appears in the name of its constant, so "3" stands for _f_3. An index of 7.9 becomes 3 and -1
// becomes 0. maxps gives its second operand when the first is NaN, so a NaN index ends as 0; this
// depends on the maximum coming before the minimum.
std::string ArrayIndexOf(const char* index, const char* last) {
  return std::string("\n// Array index range check\nmovaps xmm0,") + index + ";\nmaxps xmm0,_f_0;\nminps xmm0,_f_" +
         last + ";\ncvttps2dq xmm0,xmm0;\n";
}

// Lane 0 has no offset, so the texts are "[eax]" for 0 and "[eax+2]" for 2.
std::string EaxElement(int lane) { return lane == 0 ? "[eax]" : "[eax+" + std::to_string(lane) + "]"; }

// Expected text for a store through a variable index. Each lane may have a different index, so the
// lanes are written one at a time through general registers.
std::string ArrayScatter() {
  // An array entry has four floats, 16 bytes, so the shift by 4 turns the index into a byte
  // offset: index 3 becomes 48. The offsets go to memory because eax is loaded from them lane by
  // lane.
  std::string t = "float arr[4], i, v, _f_0=0, _f_3=3;\nint _i_idx;\n" + ArrayIndexOf("i", "3") +
                  "\n// Move array index to var\npslld xmm0,4;\nmovaps _i_idx,xmm0;\npush eax;\n\n// Assign to Array "
                  "'arr'\npush ecx;\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    // ecx carries the bits of the float unchanged. Every lane writes its own column of the array,
    // so two lanes with equal indices do not overwrite each other.
    t += "mov eax,_i_idx" + n + "; mov ecx,v" + n + "; mov arr" + EaxElement(i) + ",ecx;\n";
  }
  // ecx was pushed last and is therefore restored first.
  return t + "pop ecx;\npop eax;\n";
}

// Expected text for a compound assignment through a variable index: read all lanes, add, write all
// lanes. The index is computed and clamped once, and both halves use the same offsets in _i_idx.
std::string ArrayCompoundGather() {
  std::string t = "float arr[4], i, v, _f_0=0, _f_3=3;\nint _i_idx;\nfloat _f_arr, _f_tmp;\n" + ArrayIndexOf("i", "3") +
                  "\n// Move array index to var\npslld xmm0,4;\nmovaps _i_idx,xmm0;\npush eax;\n";
  for (int j = 0; j < 4; ++j) {
    std::string n = "[" + std::to_string(j) + "]";
    // eax serves first as the offset and then as the value read, so the offset is fetched again
    // from _i_idx for each lane.
    t += "mov eax,_i_idx" + n + "; mov eax,arr" + EaxElement(j) + "; mov _f_arr" + n + ",eax;\n";
  }
  // The sum is formed in xmm1 and parked in _f_tmp for the writing half. ecx is pushed just here,
  // as the reading half manages with eax, which stays saved from the start to the end of the
  // statement.
  t += Gather("_f_arr", 1, 2, 3) + "\n// '+' Operator\naddps xmm1,v;\n\n// Assign to Array 'arr'\nmovaps _f_tmp,xmm1;\npush "
       "ecx;\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    t += "mov eax,_i_idx" + n + "; mov ecx,_f_tmp" + n + "; mov arr" + EaxElement(i) + ",ecx;\n";
  }
  return t + "pop ecx;\npop eax;\n";
}

// Expected text for an integer index into a double array. The index is converted to float first,
// so the same clamp with float constants applies, here from 0 to 1. An entry of four doubles takes
// 32 bytes, hence the shift by 5: index 1 becomes 32.
std::string DoubleArrayIntIndex() {
  std::string t = "double arr[2];\nint i;\ndouble v;\nfloat _f_0=0, _f_1=1;\nint _i_idx;\n\n// Array index range "
                  "check\n\n// -> Cast operand to float \ncvtdq2ps xmm0,i;\nmaxps xmm0,_f_0;\nminps "
                  "xmm0,_f_1;\ncvttps2dq xmm0,xmm0;\n\n// Move array index to var\npslld xmm0,5;\nmovaps "
                  "_i_idx,xmm0;\npush eax;\n\n// Assign to Array 'arr'\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    // A double does not fit into ecx, so the values are copied through the x87 stack and ecx needs
    // no saving.
    t += "mov eax,_i_idx" + n + "; dfld v" + n + "; dfstp arr" + EaxElement(i) + ";\n";
  }
  return t + "pop eax;\n";
}

// A read through per-lane offsets; lanes maps each result lane to the element lane it reads
// (-1: a zero lane, -2: a lane not computed).
std::string ArrayGather(const std::vector<int>& lanes) {
  // The offsets go to _i_tmp here, whereas the assignments to array elements above use _i_idx.
  // xmm0 must hold the clamped index on entry, and it receives the gathered result at the end.
  std::string t = "\n// Move array index to var\npslld xmm0,4;\nmovaps _i_tmp,xmm0;\n\n// Read from Array 'a'\npush eax;\n";
  for (int i = 0; i < 4; ++i) {
    std::string n = "[" + std::to_string(i) + "]";
    // A lane that is not computed gets no line, so its part of __f_st1 is not written here. That
    // is right just when a later shuffle drops the lane, as in the row that assigns to x(2).
    if (lanes[i] == -2) continue;
    // A zero lane must be written, because the final gather reads all four lanes. The set {1} is
    // passed as {-1, 1, -1, -1}: lane 1 is read and the other three are cleared.
    if (lanes[i] == -1) t += "mov __f_st1" + n + ",0;\n";
    else t += "mov eax,_i_tmp" + n + "; mov eax,a" + EaxElement(lanes[i]) + "; mov __f_st1" + n + ",eax;\n";
  }
  return t + "pop eax;\n" + Gather("__f_st1", 0, 1, 2);
}

// Fits rows that declare a[4], i and x and read a[i]. The generated names follow in the order in
// which the statement needs them, with a new line at each change of type.
const char* kArrayReadDecl = "float a[4], i, x, _f_0=0, _f_3=3;\nint _i_tmp;\nfloat __f_st1;\n";

// Opening of a hop(2) block. eax gets the count minus one as a bit mask, and the jump skips the
// body unless ecx has those bits clear. The label number matches the offset of the count in the
// row's source, 22 characters before the block plus 4 for "hop(", so a change to the source ahead
// of the block changes it too.
const std::string kHopTwo = "\n// Hop {\npush eax;\nmov eax,1;\nand eax,ecx;\njnz hop26;\n";

// The same opening for a shorter source: "float x;" and its newline are 9 characters, and "hop("
// makes 13.
const std::string kHopOne = "\n// Hop {\npush eax;\nmov eax,1;\nand eax,ecx;\njnz hop13;\n";

// Declarations come before code, at most five names to a line, and generated variables are listed
// in order of need. A generated constant carries its type and value in its name, with P for the
// decimal point and M for minus: _f_0P5 is 0.5 and _i_M2 is -2. Special patterns keep their bits,
// as in _f_0x7fc00000. Spaces before a line end are part of the text and are compared.
const std::vector<SGolden>& Goldens() {
  // Some folded values need working out. The bits of 3.0 and 5.0 as doubles share those of 2.0, so
  // 3 & 5 gives 2, and 1 | 2 gives the pattern of infinity. A folded shift uses its count modulo
  // 32, so 1 << 33 is 2. ">>" shifts in zeros, turning -5 into 2147483645, and ">>>" keeps the
  // sign, giving -3. In an instruction the count keeps eight bits: 300 becomes 44 and -1 becomes
  // 255.
  static const std::vector<SGolden> table = {
      // Translator core: output layout and generated variables.
      {"EmptyText", "", ""},
      {"SixDeclarationsTwoLines", "float a, b, c, d, e, f;", "float a, b, c, d, e;\nfloat f;\n"},
      {"InitialiserAsWritten", "float a=1, b;\nint c;", "float a=1, b;\nint c;\n"},
      {"ArrayAndScalars", "float a, b[4] = {1,2,3,4}, c = 0.5;", "float a, b[4]= {1,2,3,4}, c= 0.5;\n"},
      {"HexArraySizeDecimal", "float arr[0x10];", "float arr[16];\n"},
      {"InputsAndOutputsKeepWords", "streamin a, b;\nstreamout y;\ny = a + b;",
       "streamin a, b;\nstreamout y;\n\n// '+' Operator\nmovaps xmm0,a;\naddps xmm0,b;\n\n// Assignment to 'y'\nmovaps "
       "y,xmm0;\n"},
      {"ConstantDeclaredOnce", "float a, y;\ny = a + 0.5 + 0.5;",
       "float a, y, _f_0P5=0.5;\n\n// '+' Operator\nmovaps xmm0,a;\naddps xmm0,_f_0P5;\n\n// '+' Operator\naddps "
       "xmm0,_f_0P5;\n\n// Assignment to 'y'\nmovaps y,xmm0;\n"},
      {"ConstantPerValueType", "float a, y;\ndouble d, z;\ny = a + 1.5;\nz = d + 1.5;",
       "float a, y;\ndouble d, z;\nfloat _f_1P5=1.5;\ndouble _d_1P5=1.5;\n\n// '+' Operator\n"
       "movaps xmm0,a;\naddps xmm0,_f_1P5;\n\n// Assignment to 'y'\nmovaps y,xmm0;\n\n// '+' Operator\n"
       "movaps xmm1,d;\nmovaps xmm2,d[2];\naddpd xmm1,_d_1P5;\naddpd xmm2,_d_1P5[2];\n\n"
       "// Assignment to 'z'\nmovaps z,xmm1;\nmovaps z[2],xmm2;\n"},
      // A plain variable's value stays in its register for later statements; stream variables and
      // reads after a block's label come from memory.
      {"AssignedValueStaysInItsRegister", "float a, y, z;\ny = a + 1;\nz = y * y;",
       "float a, y, z, _f_1=1;\n\n// '+' Operator\nmovaps xmm0,a;\naddps xmm0,_f_1;\n\n// Assignment to 'y'\nmovaps "
       "y,xmm0;\n\n// '*' Operator\nmovaps xmm1,xmm0;\nmulps xmm1,xmm0;\n\n// Assignment to 'z'\nmovaps z,xmm1;\n"},
      {"BlockLabelsForgetRegisterValues", "float a, y, z;\ny = a;\nhop(2) { z = y; }\nz = y;",
       "float a, y, z;\n" + Load("y", "a") + kHopTwo + Load("z", "y") + "hop26:\npop eax;\n// } Hop\n" +
           Load("z", "y")},
      {"StreamVariablesAreReadFromMemory", "streamin in;\nstreamout out;\nfloat y;\nout = in;\ny = out;",
       "streamin in;\nstreamout out;\nfloat y;\n" + Load("out", "in") + Load("y", "out")},
      {"SpillFloatRegister",
       "float a, b, y;\ny = (a+b) - ((a+b) - ((a+b) - ((a+b) - ((a+b) - ((a+b) - ((a+b) - ((a+b) - (a+b))))))));",
       FloatSpill()},
      {"SpillDoublePair", "double a, b, y;\ny = (a+b) - ((a+b) - ((a+b) - ((a+b) - (a+b))));", DoubleSpill()},
      {"NegativeConstantName", "int i;\ni = -2;", "int i, _i_M2=-2;\n" + Load("i", "_i_M2")},
      // The language: precedence, literals, channel forms, names.
      {"AddLooserThanCompare", "float a, b, c, x;\nx = a + b < c;",
       "float a, b, c, x;\n\n// Comparison\nmovaps xmm0,b;\ncmpps xmm0,c,1;\n\n// '+' Operator\naddps xmm0,a;\n" +
           kAssignX},
      {"ShiftByASum", "float a, b, x;\nx = a << 1 + b;",
       "float a, b, x, _f_1=1;\nint __i_st1, _i_tmp;\n\n// '+' Operator\nmovaps xmm0,_f_1;\naddps xmm0,b;\n\n// '<<' "
       "Operator\n\n// -> Cast operand to int \ncvttps2dq xmm1,xmm0;\n\n// -> Cast operand to int \ncvttps2dq "
       "xmm0,a;\n\nmovaps __i_st1,xmm0;\nmovaps _i_tmp,xmm1;\npush ecx;\nmov cl,_i_tmp[0]; shl __i_st1[0],cl;\nmov "
       "cl,_i_tmp[1]; shl __i_st1[1],cl;\nmov cl,_i_tmp[2]; shl __i_st1[2],cl;\nmov cl,_i_tmp[3]; shl "
       "__i_st1[3],cl;\npop ecx;\n" +
           Gather("__i_st1", 0, 1, 2) + "\n// -> Cast operand to float \ncvtdq2ps xmm1,xmm0;\n\n// Assignment to 'x'\nmovaps x,xmm1;\n"},
      {"SignedLiteral", "float x;\nx = -5;", "float x, _f_M5=-5;\n" + Load("x", "_f_M5")},
      {"NegateVariable", "float a, x;\nx = -a;",
       "float a, x;\n\n// '-' Unary Operator\nxorps xmm0,xmm0;\nsubps xmm0,a;\n" + kAssignX},
      {"LessEqualIsOneOperator", "float a, b, x;\nx = a<=b;",
       "float a, b, x;\n\n// Comparison\nmovaps xmm0,a;\ncmpps xmm0,b,2;\n" + kAssignX},
      {"BothChannelForms", "float x, y;\ny{0,2}(1) = x(3);",
       "float x, y, _m_1010={0xffffffff,0,0xffffffff,0};\n\n// Deal with channel selection/broadcast of float/int "
       "operand 'x'\nmovaps xmm0,x;\nshufps xmm0,xmm0,255; \n\n// Broadcast/Selective assignment to float/int "
       "'y'\nshufps xmm0,xmm0,85; \n" + Merge("y", "_m_1010", 0, 1)},
      {"FloatLiteralFromBits", "float a, x;\nx = a + 0x3f800000;",
       "float a, x, _f_1=1;\n\n// '+' Operator\nmovaps xmm0,a;\naddps xmm0,_f_1;\n" + kAssignX},
      {"SixteenDigitsAreADouble", "double d, z;\nz = d + 0x3ff0000000000000;",
       "double d, z, _d_1=1;\n\n// '+' Operator\nmovaps xmm0,d;\nmovaps xmm1,d[2];\naddpd xmm0,_d_1;\naddpd "
       "xmm1,_d_1[2];\n\n// Assignment to 'z'\nmovaps z,xmm0;\nmovaps z[2],xmm1;\n"},
      {"PredefinedNameRead", "streamout y;\ny = _PI;", "streamout y;\n" + Load("y", "_PI")},
      {"MinIsVariableOrFunction", "float min, x;\nx = min;\nx = min(1, 2);",
       "float min, x, _f_1=1;\n\n// Assignment to 'x'\nmovaps xmm0,min;\n\n"
       "// 'Min' Function -> optimized out\n// Assignment to 'x'\nmovaps xmm1,_f_1;\nmovaps x,xmm1;\n"},
      {"ReadChannelSetMasks", "float x, y;\nx = y{0,2};",
       "float x, y, _m_1010={0xffffffff,0,0xffffffff,0};\n\n// Deal with channel selection/broadcast of float/int "
       "operand 'y'\nmovaps xmm0,y;\nandps xmm0,_m_1010; \n" +
           kAssignX},
      {"DoubleReadChannelBroadcast", "double d, z;\nz = d(1);",
       "double d, z;\n\n// Deal with channel selection/broadcast of double operand 'd'\nmovlpd xmm0,d[1];\nmovhpd "
       "xmm0,d[1];\nmovlpd xmm1,d[1];\nmovhpd xmm1,d[1];\n\n// Assignment to 'z'\nmovaps z,xmm0;\nmovaps z[2],xmm1;\n"},
      {"CompoundAssignment", "float y;\ny += 2;",
       "float y, _f_2=2;\n\n// '+' Operator\nmovaps xmm0,y;\naddps xmm0,_f_2;\n\n// Assignment to 'y'\nmovaps "
       "y,xmm0;\n"},
      // Operators.
      {"RegisterLeftOperandKeepsRegister", "float a, b, c, x;\nx = a * c + b;",
       "float a, b, c, x;\n\n// '*' Operator\nmovaps xmm0,a;\nmulps xmm0,c;\n\n// '+' Operator\naddps xmm0,b;\n" +
           kAssignX},
      {"SubtractRegisterFromVariable", "float a, b, c, x;\nx = b - a * c;",
       "float a, b, c, x;\n\n// '*' Operator\nmovaps xmm0,a;\nmulps xmm0,c;\n\n// '-' Operator\nmovaps "
       "xmm1,b;\nsubps xmm1,xmm0;\n\n// Assignment to 'x'\nmovaps x,xmm1;\n"},
      {"FoldAdd", "float x;\nx = 2 + 3;", "float x, _f_5=5;\n\n// '+' Operator -> optimized out" + Load("x", "_f_5")},
      {"FoldBitwiseOnDoublePatterns", "float x, y;\nx = 3 & 5;\ny = 1 | 2;",
       "float x, y, _f_2=2, _f_0x7f800000=0x7f800000;\n\n// '&' Operator -> optimized out\n"
       "// Assignment to 'x'\nmovaps xmm0,_f_2;\nmovaps x,xmm0;\n\n// '|' Operator -> optimized out\n"
       "// Assignment to 'y'\nmovaps xmm1,_f_0x7f800000;\nmovaps y,xmm1;\n"},
      {"FoldShifts", "int x, y, z;\nx = 1 << 33;\ny = -5 >> 1;\nz = -5 >>> 1;",
       "int x, y, z, _i_2=2, _i_2147483645=2147483645;\nint _i_M3=-3;\n\n// '<<' Operator -> optimized out\n"
       "// Assignment to 'x'\nmovaps xmm0,_i_2;\nmovaps x,xmm0;\n\n// '>>' Operator -> optimized out\n"
       "// Assignment to 'y'\nmovaps xmm1,_i_2147483645;\nmovaps y,xmm1;\n\n"
       "// '>>>' Operator -> optimized out\n// Assignment to 'z'\nmovaps xmm2,_i_M3;\nmovaps z,xmm2;\n"},
      {"ConstantShiftCountEightBits", "int i, x, y;\nx = i << 300;\ny = i >>> -1;",
       "int i, x, y;\n\n// '<<' Operator\n\nmovaps xmm0,i;\npslld xmm0,44;\n\n// Assignment to 'x'\n"
       "movaps x,xmm0;\n\n// '>>>' Operator\n\nmovaps xmm1,i;\npsrad xmm1,255;\n\n// Assignment to 'y'\n"
       "movaps y,xmm1;\n"},
      {"BitwiseAndOfBoolsRelabels", "bool p, q;\nfloat x;\nx = p & q;",
       "bool p, q;\nfloat x;\n\n// '&' Operator\nmovaps xmm0,p;\nandps xmm0,q;\n" + kAssignX},
      {"XorOfBoolsConverts", "bool p, q;\nfloat x;\nx = p ~ q;",
       "bool p, q;\nfloat x, _f_1=1;\n\n// '~' Operator\n\n// -> Cast operand to float \nxorps xmm0,xmm0;\ncmpps "
       "xmm0,q,4;\nandps xmm0,_f_1;\n\n// -> Cast operand to float \nxorps xmm1,xmm1;\ncmpps xmm1,p,4;\nandps "
       "xmm1,_f_1;\nxorps xmm1,xmm0;\n\n// Assignment to 'x'\nmovaps x,xmm1;\n"},
      {"NotOnFloatComplementsBits", "float a, x;\nx = !a;",
       "float a, x, _f_0xffffffff=0xffffffff;\n\n// '~' Unary Operator\nmovaps xmm0,_f_0xffffffff;\nxorps xmm0,a;\n" +
           kAssignX},
      {"NotOnBoolIsLogical", "bool p, q;\nq = -p;",
       "bool p, q;\n\n// '-' Unary Operator\nxorps xmm0,xmm0;\ncmpps xmm0,p,0;\n\n// Assignment to 'q'\nmovaps "
       "q,xmm0;\n"},
      {"NegateRegisterFlipsSign", "double d, z;\nz = -(d + d);",
       "double d, z, _d_0x8000000000000000=0x8000000000000000;\n\n// '+' Operator\nmovaps xmm0,d;\nmovaps "
       "xmm1,d[2];\naddpd xmm0,d;\naddpd xmm1,d[2];\n\n// '-' Unary Operator\nxorpd xmm0,_d_0x8000000000000000;\nxorpd "
       "xmm1,_d_0x8000000000000000[2];\n\n// Assignment to 'z'\nmovaps z,xmm0;\nmovaps z[2],xmm1;\n"},
      {"FloatRemainder", "float a, b, x;\nx = a % b;",
       "float a, b, x;\n\n// '%' Operator\nmovaps xmm1,a;\nmovaps xmm0,xmm1;\ndivps xmm1,b;\ncvttps2dq "
       "xmm1,xmm1;\ncvtdq2ps xmm1,xmm1;\nmulps xmm1,b;\nsubps xmm0,xmm1;\n" +
           kAssignX},
      {"IntMultiplyPacked", "int a, b, x;\nx = a * b;",
       "int a, b, x;\n\n// '*' Operator\nmovaps xmm0,a;\nmovaps xmm1,b;\nmovaps xmm2,xmm0;\npmuludq "
       "xmm0,xmm1;\nshufps xmm2,xmm2,245;\nshufps xmm1,xmm1,245;\npmuludq xmm2,xmm1;\nshufps xmm0,xmm2,136;\nshufps "
       "xmm0,xmm0,216;\n" +
           kAssignX},
      {"FloatPowerOnX87", "float a, b, x;\nx = a ^ b;", FloatPower()},
      {"DoublePowerOneChannel", "double a, b, x;\nx(1) = pow(a, b);", DoublePowerOneLane()},
      // Comparisons, the conditional and folding.
      {"FoldComparisonTrue", "float x;\nx = 2 < 3;",
       "float x, _f_0xffffffff=0xffffffff;\n\n// Comparison -> optimized out" + Load("x", "_f_0xffffffff")},
      {"FoldComparisonFalseAndNaN", "float x, y;\nx = 3 < 2;\ny = 0x7fc00000 != 0x7fc00000;",
       "float x, y, _f_0=0, _f_0xffffffff=0xffffffff;\n\n// Comparison -> optimized out\n"
       "// Assignment to 'x'\nmovaps xmm0,_f_0;\nmovaps x,xmm0;\n\n// Comparison -> optimized out\n"
       "// Assignment to 'y'\nmovaps xmm1,_f_0xffffffff;\nmovaps y,xmm1;\n"},
      {"FoldedTrueAsIntIsMinusOne", "int i;\ni = 2 < 3;",
       "int i, _i_M1=-1;\n\n// Comparison -> optimized out" + Load("i", "_i_M1")},
      {"IntComparisonOfRegisters", "int a, b, x;\nx = (a + b) < (a - b);", IntCompareRegisters()},
      {"IntComparisonOneChannel", "int a, b, x;\nx(2) = a >= b;", IntCompareOneChannel()},
      {"FloatComparisonSwapped", "float a, b, c, x;\nx = a >= b * c;",
       "float a, b, c, x;\n\n// '*' Operator\nmovaps xmm0,b;\nmulps xmm0,c;\n\n// Comparison\ncmpps xmm0,a,2;\n" +
           kAssignX},
      {"DoubleComparisonOfRegisters", "double a, b, x;\nx = (a + b) < (a - b);",
       "double a, b, x;\n\n// '+' Operator\nmovaps xmm0,a;\nmovaps xmm1,a[2];\naddpd xmm0,b;\naddpd "
       "xmm1,b[2];\n\n// '-' Operator\nmovaps xmm2,a;\nmovaps xmm3,a[2];\nsubpd xmm2,b;\nsubpd "
       "xmm3,b[2];\n\n// Comparison\ncmppd xmm0,xmm2,1;\ncmppd xmm1,xmm3,1;\n\n// Assignment to 'x'\nmovaps "
       "x,xmm0;\nmovaps x[2],xmm1;\n"},
      {"ConditionalFoldsTwice", "float x;\nx = 1 < 2 ? 3 : 4;",
       "float x, _f_3=3;\n\n// Comparison -> optimized out\n// Conditional -> optimized out" + Load("x", "_f_3")},
      {"ConstantConditionPicksTrueValue", "float a, b, x;\nx = 1 < 2 ? a : b;",
       "float a, b, x;\n\n// Comparison -> optimized out\n// Conditional -> optimized out" + Load("x", "a")},
      {"ConstantConditionPicksFalseValue", "float a, b, x;\nx = 2 < 1 ? a : b;",
       "float a, b, x;\n\n// Comparison -> optimized out\n// Conditional -> optimized out" + Load("x", "b")},
      {"ConditionalAllInMemory", "float c, a, b, x;\nx = c ? a : b;",
       "float c, a, b, x, _f_0xffffffff=0xffffffff;\n\n// Conditional\nmovaps xmm0,_f_0xffffffff;\nxorps "
       "xmm0,c;\nandps xmm0,b;\nmovaps xmm1,c;\nandps xmm1,a;\norps xmm1,xmm0;\n\n// Assignment to 'x'\nmovaps "
       "x,xmm1;\n"},
      {"ConditionalConstantsTakeTargetType", "float c;\nint y;\ny = c ? 1 : 2;",
       "float c;\nint y, _i_2=2, _i_1=1, _i_0xffffffff=0xffffffff;\n\n// Conditional\nmovaps "
       "xmm0,_i_0xffffffff;\npxor xmm0,c;\npand xmm0,_i_2;\nmovaps xmm1,c;\npand xmm1,_i_1;\npor "
       "xmm1,xmm0;\n\n// Assignment to 'y'\nmovaps y,xmm1;\n"},
      {"FoldMinMax", "float x, y;\nx = max(2, 2);\ny = min(0x7fc00000, 1);",
       "float x, y, _f_2=2, _f_0x7fc00000=0x7fc00000;\n\n// 'Max' Function -> optimized out\n"
       "// Assignment to 'x'\nmovaps xmm0,_f_2;\nmovaps x,xmm0;\n\n// 'Min' Function -> optimized out\n"
       "// Assignment to 'y'\nmovaps xmm1,_f_0x7fc00000;\nmovaps y,xmm1;\n"},
      {"FoldSinAndAbs", "float x, y;\nx = sin1(0.25);\ny = abs(-0.0);",
       "float x, y, _f_1=1, _f_0=0;\n\n// 'Sin' Function -> optimized out\n// Assignment to 'x'\n"
       "movaps xmm0,_f_1;\nmovaps x,xmm0;\n\n// 'Abs' Function -> optimized out\n// Assignment to 'y'\n"
       "movaps xmm1,_f_0;\nmovaps y,xmm1;\n"},
      // Casts.
      {"IntPlusConstantTruncates", "int i, y;\ny = i + 2.7;",
       "int i, y, _i_2=2;\n\n// '+' Operator\nmovaps xmm0,i;\npaddd xmm0,_i_2;\n\n// Assignment to 'y'\nmovaps "
       "y,xmm0;\n"},
      {"BoolPlusBoolIsFloat", "bool p, q;\nfloat x;\nx = p + q;",
       "bool p, q;\nfloat x, _f_1=1;\n\n// '+' Operator\n\n// -> Cast operand to float \nxorps xmm0,xmm0;\ncmpps "
       "xmm0,q,4;\nandps xmm0,_f_1;\n\n// -> Cast operand to float \nxorps xmm1,xmm1;\ncmpps xmm1,p,4;\nandps "
       "xmm1,_f_1;\naddps xmm1,xmm0;\n\n// Assignment to 'x'\nmovaps x,xmm1;\n"},
      {"IntAndFloatRelabel", "int i;\nfloat f, x;\nx = i & f;",
       "int i;\nfloat f, x;\n\n// '&' Operator\nmovaps xmm0,i;\nandps xmm0,f;\n" + kAssignX},
      {"BoolToDoubleInTwoSteps", "bool p;\ndouble d;\nd = double(p);",
       "bool p;\ndouble d;\nfloat _f_1=1;\n\n// 'Double' Function\n// -> Cast operand to double \n\n// -> Cast operand "
       "to float \nxorps xmm0,xmm0;\ncmpps xmm0,p,4;\nandps xmm0,_f_1;\n\n// -> Cast operand to double \ncvtps2pd "
       "xmm1,xmm0;\nmovhlps xmm2,xmm0;\ncvtps2pd xmm2,xmm2;\n\n// Assignment to 'd'\nmovaps d,xmm1;\nmovaps "
       "d[2],xmm2;\n"},
      {"IntToBool", "int i;\nbool p;\np = bool(i);",
       "int i;\nbool p;\n\n// 'Bool' Function\n// -> Cast operand to bool \nxorps xmm0,xmm0;\ncmpps xmm0,i,4;\n\n// "
       "Assignment to 'p'\nmovaps p,xmm0;\n"},
      {"BoolToInt", "bool p;\nint i;\ni = p;",
       "bool p;\nint i, _i_1=1;\n\n// -> Cast operand to int \nxorps xmm0,xmm0;\ncmpps xmm0,p,4;\npand "
       "xmm0,_i_1;\n\n// Assignment to 'i'\nmovaps i,xmm0;\n"},
      {"DoubleToFloatAndInt", "double d;\nfloat x;\nint i;\nx = d;\ni = int(d);",
       "double d;\nfloat x;\nint i;\n\n// -> Cast operand to float \ncvtpd2ps xmm0,d;\ncvtpd2ps xmm1,d[2];\n"
       "shufps xmm0,xmm1,68;\n\n// Assignment to 'x'\nmovaps x,xmm0;\n\n// 'Int' Function\n"
       "// -> Cast operand to int \ncvttpd2dq xmm1,d;\ncvttpd2dq xmm2,d[2];\nshufps xmm1,xmm2,68;\n\n"
       "// Assignment to 'i'\nmovaps i,xmm1;\n"},
      {"FloatVariableToDouble", "float f;\ndouble d;\nd = f;",
       "float f;\ndouble d;\n\n// -> Cast operand to double \ncvtps2pd xmm0,f;\ncvtps2pd xmm1,f[2];\n\n// Assignment "
       "to 'd'\nmovaps d,xmm0;\nmovaps d[2],xmm1;\n"},
      {"FloatToIntTruncates", "float f;\nint i;\ni = f;",
       "float f;\nint i;\n\n// -> Cast operand to int \ncvttps2dq xmm0,f;\n\n// Assignment to 'i'\nmovaps i,xmm0;\n"},
      {"CastToOwnTypeWritesNothing", "float f, x;\nx = float(f);\nx = int(2.7);",
       "float f, x, _f_2=2;\n\n// 'Float' Function -> optimized out\n// Assignment to 'x'\nmovaps xmm0,f;\n"
       "\n// 'Int' Function -> optimized out\n// Assignment to 'x'\nmovaps xmm1,_f_2;\n"
       "movaps x,xmm1;\n"},      // The conditional's mask widened lane by lane for double values.
      {"FloatConditionPicksDoubles", "float a, b;\ndouble x, y, r;\nr = a < b ? x : y;",
       "float a, b;\ndouble x, y, r, _d_0xffffffffffffffff=0xffffffffffffffff;\n\n// Comparison\nmovaps "
       "xmm0,a;\ncmpps xmm0,b,1;\n\n// Conditional\n// -> Cast operand to double \nmovaps xmm1,xmm0;\nmovaps "
       "xmm2,xmm1;\nunpcklps xmm1,xmm1;\nunpckhps xmm2,xmm2;\n\nmovapd xmm0,_d_0xffffffffffffffff;\nmovapd "
       "xmm3,_d_0xffffffffffffffff[2];\nxorpd xmm0,xmm1;\nxorpd xmm3,xmm2;\nandpd xmm0,y;\nandpd xmm3,y[2];\nandpd "
       "xmm1,x;\nandpd xmm2,x[2];\norpd xmm1,xmm0;\norpd xmm2,xmm3;\n\n// Assignment to 'r'\nmovaps r,xmm1;\nmovaps "
       "r[2],xmm2;\n"},
      // Hop, loop and stage blocks.
      {"HopOfTwo", "float x;\nhop(2) { x = 1; }",
       "float x, _f_1=1;\n" + kHopOne + Load("x", "_f_1") + "hop13:\npop eax;\n// } Hop\n"},
      {"NestedHops", "float x;\nhop(4) { hop(8192) { x = 1; } }",
       "float x, _f_1=1;\n\n// Hop {\npush eax;\nmov eax,3;\nand eax,ecx;\njnz hop13;\n\n// Hop {\npush eax;\nmov "
       "eax,8191;\nand eax,ecx;\njnz hop22;\n" +
           Load("x", "_f_1") + "hop22:\npop eax;\n// } Hop\nhop13:\npop eax;\n// } Hop\n"},
      {"LoopOfOneIsItsBody", "float x;\nloop(1) { x = 1; }\nloop(0x1) { x = 2; }",
       "float x, _f_1=1, _f_2=2;\n\n// Assignment to 'x'\nmovaps xmm0,_f_1;\n" + Load("x", "_f_2")},
      // A store that a later whole store overwrites is dropped unless code between reads the variable
      // or a block's jump or label stands between.
      {"StoresAroundAHopStay", "float x;\nx = 1;\nhop(2) { x = 2; }\nx = 3;",
       "float x, _f_1=1, _f_2=2, _f_3=3;\n" + Load("x", "_f_1") +
           "\n// Hop {\npush eax;\nmov eax,1;\nand eax,ecx;\njnz hop20;\n" + Load("x", "_f_2") +
           "hop20:\npop eax;\n// } Hop\n" + Load("x", "_f_3")},
      {"DoubleStoreReadInBetweenStays", "double d;\nfloat y;\nd = 1;\ny = d;\nd = 2;\nd = 3;",
       "double d;\nfloat y;\ndouble _d_1=1, _d_2=2, _d_3=3;\n\n// Assignment to 'd'\nmovaps xmm0,_d_1;\n"
       "movaps xmm1,_d_1[2];\nmovaps d,xmm0;\nmovaps d[2],xmm1;\n\n// -> Cast operand to float \ncvtpd2ps xmm0,d;\n"
       "cvtpd2ps xmm1,d[2];\nshufps xmm0,xmm1,68;\n\n// Assignment to 'y'\nmovaps y,xmm0;\n\n// Assignment to 'd'\n"
       "movaps xmm1,_d_2;\nmovaps xmm2,_d_2[2];\n\n// Assignment to 'd'\nmovaps xmm1,_d_3;\nmovaps xmm2,_d_3[2];\n"
       "movaps d,xmm1;\nmovaps d[2],xmm2;\n"},
      {"LoopCountAsWritten", "float x;\nloop(0x10) { x += 1; }",
       "float x, _f_1=1;\n\n// Loop (0x10) {\npush eax;\nmov eax,0x10;\nloop20:\npush eax;\n\n// '+' "
       "Operator\nmovaps xmm0,x;\naddps xmm0,_f_1;\n\n// Assignment to 'x'\nmovaps x,xmm0;\npop eax;\ndec eax;\njg "
       "loop20; \npop eax;\n// } Loop\n"},
      {"LoopIntCountConvertedFirst", "int n;\nfloat x;\nloop(n) { x = 1; }",
       "int n;\nfloat x, _f_tmp, _f_32768=32768, _f_1=1;\n\n// Loop (using term) {\npush eax;\n\n// -> Cast operand "
       "to float \ncvtdq2ps xmm0,n;\nminps xmm0,_f_32768;\nmovaps _f_tmp,xmm0;\nfld _f_tmp[0]; fistp "
       "_f_tmp[0];\nmov eax,_f_tmp[0];\nloop24:\npush eax;\n" +
           Load("x", "_f_1") + "pop eax;\ndec eax;\njg loop24; \npop eax;\n// } Loop\n"},
      {"LoopCountAboveLimitIsAnExpression", "float x;\nloop(32769) { x = 1; }",
       "float x, _f_tmp, _f_32769=32769, _f_32768=32768, _f_1=1;\n\n// Loop (using term) {\npush eax;\nmovaps "
       "xmm0,_f_32769;\nminps xmm0,_f_32768;\nmovaps _f_tmp,xmm0;\nfld _f_tmp[0]; fistp _f_tmp[0];\nmov "
       "eax,_f_tmp[0];\nloop21:\npush eax;\n" +
           Load("x", "_f_1") + "pop eax;\ndec eax;\njg loop21; \npop eax;\n// } Loop\n"},
      {"StageBlocks", "float x;\nstage(0) { x = 1; }\nstage(0x3) { x = 2; }",
       "float x, _f_1=1, _f_2=2;\nstage0;\n" + Load("x", "_f_1") + "stage2;\nstage3;\n" + Load("x", "_f_2") +
           "stage2;\n"},
      // Arrays and selections.
      {"IntChannelSetMerges", "int x, y;\ny{0,2} = x;\ny{0,2}(3) = x;\ny{0,1,2,3} = x;",
       "int x, y;\nfloat _m_1010={0xffffffff,0,0xffffffff,0};\n\n"
       "// Broadcast/Selective assignment to float/int 'y'\nmovaps xmm0,x;\nmovaps xmm1,_m_1010;\n"
       "andnps xmm1,y;\nandps xmm0,_m_1010;\norps xmm0,xmm1;\n\n"
       "// Broadcast/Selective assignment to float/int 'y'\nmovaps xmm1,x;\nshufps xmm1,xmm1,255; \n"
       "movaps xmm2,_m_1010;\nandnps xmm2,xmm0;\nandps xmm1,_m_1010;\norps xmm1,xmm2;\n\n"
       "// Assignment to 'y'\nmovaps xmm0,x;\nmovaps y,xmm0;\n"},
      {"DoubleTargetOneChannel", "double d, z;\nz(2) = d;",
       "double d, z;\n\n// Broadcast/Selective assignment to double 'z'\ndfld d[2]; dfstp z[0];\ndfld d[2]; dfstp "
       "z[1];\ndfld d[2]; dfstp z[2];\ndfld d[2]; dfstp z[3];\n"},
      {"ConstantIndexAssignment", "float arr[4], x;\narr[2] = x;",
       "float arr[4], x;\n\n// Array index range check->optimized out\n\n// Assignment to 'arr[2]'\nmovaps "
       "xmm0,x;\nmovaps arr[8],xmm0;\n"},
      {"ConstantIndicesClamped", "float arr[4], x;\nx = arr[7.9];\nx = arr[-1];\nx = arr[0x7fc00000];",
       "float arr[4], x;\n\n// Array index range check->optimized out\n\n// Read from 'arr[3]'\n"
       "movaps xmm0,arr[12];\n\n// Assignment to 'x'\n\n"
       "// Array index range check->optimized out\n\n// Read from 'arr[0]'\nmovaps xmm1,arr[0];\n\n"
       "// Assignment to 'x'\n\n// Array index range check->optimized out\n\n"
       "// Read from 'arr[0]'\nmovaps xmm0,arr[0];\n\n// Assignment to 'x'\nmovaps x,xmm0;\n"},
      {"ArrayScatter", "float arr[4], i, v;\narr[i] = v;", ArrayScatter()},
      {"ArrayCompoundGathersAllLanes", "float arr[4], i, v;\narr[i] += v;", ArrayCompoundGather()},
      {"DoubleArrayIntIndex", "double arr[2];\nint i;\ndouble v;\narr[i] = v;", DoubleArrayIntIndex()},
      {"ArrayReadChannelSet", "float a[4], i, x;\nx = a[i]{1};",
       kArrayReadDecl + ArrayIndexOf("i", "3") + ArrayGather({-1, 1, -1, -1}) + kAssignX},
      {"ArrayReadOneTargetLane", "float a[4], i, x;\nx(2) = a[i];",
       kArrayReadDecl + ArrayIndexOf("i", "3") + ArrayGather({-2, -2, 2, -2}) +
           "\n// Broadcast assignment to float/int 'x'\nshufps xmm0,xmm0,170; \nmovaps x,xmm0;\n"},
      {"IndexSelectionStaysInTheIndex", "float a[4], b, x;\nx = a[b(2)];",
       "float a[4], b, x, _f_0=0, _f_3=3;\nint _i_tmp;\nfloat __f_st1;\n\n// Deal with channel selection/broadcast of "
       "float/int operand 'b'\nmovaps xmm0,b;\nshufps xmm0,xmm0,170; \n\n// Array index range check\nmaxps "
       "xmm0,_f_0;\nminps xmm0,_f_3;\ncvttps2dq xmm0,xmm0;\n" +
           ArrayGather({0, 1, 2, 3}) + kAssignX},
      {"ConstantIndexDoubleBroadcast", "double d[2], z;\nz = d[1](1);",
       "double d[2], z;\n\n// Array index range check->optimized out\n\n// Read from 'd[1]' and deal with channel "
       "selection/broadcast of double \nmovlpd xmm0,d[5];\nmovhpd xmm0,d[5];\nmovlpd xmm1,d[5];\nmovhpd "
       "xmm1,d[5];\n\n// Assignment to 'z'\nmovaps z,xmm0;\nmovaps z[2],xmm1;\n"},
      {"ConstantIndexChannelSet", "float a[2], x;\nx = a[1]{0,2};",
       "float a[2], x, _m_1010={0xffffffff,0,0xffffffff,0};\n\n// Array index range check->optimized out\n\n// Read "
       "from 'a[1]' and deal with channel selection/broadcast of float/int\nmovaps xmm0,a[4];\nandps xmm0,_m_1010; \n" +
           kAssignX},
      {"NamedConstantOnlyWithoutSelection", "float PI, x;\nx = PI(0);",
       "float PI, x;\n\n// Deal with channel selection/broadcast of float/int operand 'PI'\nmovaps xmm0,PI;\nshufps "
       "xmm0,xmm0,0; \n" + kAssignX},
      {"NamedConstantIsVariableInCompatibilityMode", "#COMPATIBILITY_3_0_8\ndouble E, z;\nz = E;",
       "#COMPATIBILITY_3_0_8\ndouble E, z;\n\n// Assignment to 'z'\nmovaps xmm0,E;\nmovaps xmm1,E[2];\nmovaps "
       "z,xmm0;\nmovaps z[2],xmm1;\n"},
      // Built-in functions.
      {"FoldedFunctions", "float x;\nx = abs(-3);\nx = cos1(0);\nx = trunc(-2.7);\nx = tan1(0.125);",
       "float x, _f_3=3, _f_1=1, _f_M2=-2;\n\n// 'Abs' Function -> optimized out\n// Assignment to 'x'\n"
       "movaps xmm0,_f_3;\n\n// 'Cos' Function -> optimized out\n// Assignment to 'x'\n"
       "movaps xmm1,_f_1;\n\n// 'Trunc' Function -> optimized out\n// Assignment to 'x'\n"
       "movaps xmm0,_f_M2;\n\n// 'Tan' Function { -> optimized out\n// Assignment to 'x'\n"
       "movaps xmm1,_f_1;\nmovaps x,xmm1;\n"},
      {"AbsOfIntAndDouble", "int i, j;\ndouble d;\nj = abs(i);\nd = abs(d);",
       "int i, j;\ndouble d, _d_0x7fffffffffffffff=0x7fffffffffffffff;\n\n// 'Abs' Function\n"
       "movaps xmm0,i;\nmovaps xmm1,xmm0;\npsrad xmm1,32;\npxor xmm0,xmm1;\npsubd xmm0,xmm1;\n\n"
       "// Assignment to 'j'\nmovaps j,xmm0;\n\n// 'Abs' Function\nmovaps xmm1,d;\nmovaps xmm2,d[2];\n"
       "andpd xmm1,_d_0x7fffffffffffffff;\nandpd xmm2,_d_0x7fffffffffffffff[2];\n\n// Assignment to 'd'\n"
       "movaps d,xmm1;\nmovaps d[2],xmm2;\n"},
      {"FloorOfFloatAndInt", "float x;\nint i;\ni = floor(x);\ni = floor(i);",
       "float x;\nint i, _i_M1=-1;\n\n// 'Floor' Function\ncvttps2dq xmm0,x;\ncvtdq2ps xmm1,xmm0;\n"
       "cmpgtps xmm1,x;\npand xmm1,_i_M1;\npaddd xmm0,xmm1;\n\n// Assignment to 'i'\n\n"
       "// 'Floor' Function -> optimized out\n// Assignment to 'i'\nmovaps xmm1,xmm0;\nmovaps i,xmm1;\n"},
      {"CeilOfDouble", "double d;\nint i;\ni = ceil(d);",
       "double d;\nint i, _i_1=1;\n\n// 'Ceil' Function\ncvttpd2dq xmm0,d;\ncvttpd2dq xmm1,d[2];\nshufps "
       "xmm0,xmm1,68;\ncvtdq2pd xmm1,xmm0;\nmovhlps xmm2,xmm0;\ncvtdq2pd xmm2,xmm2;\ncmpltpd xmm1,d;\ncmpltpd "
       "xmm2,d[2];\nshufps xmm1,xmm2,136;\npand xmm1,_i_1;\npaddd xmm0,xmm1;\n\n// Assignment to 'i'\nmovaps "
       "i,xmm0;\n"},
      {"SinTableAllLanes", "float p, y;\ny = sin1(p);", SinOfVariable()},
      {"CosTableOneLane", "float p, y;\ny(1) = cos1(p);", CosOneChannel()},
      {"TanNestsSinAndCos", "float p, y;\ny = tan1(p);", TanOfVariable()},
      {"ExpOneLane", "float a, y;\ny(2) = exp(a);", ExpOneChannel()},
      {"LnOfRegisterLog10OfVariable", "float a, y;\ny = ln(a + a);\ny = log10(a);", Logarithms()},
      {"MinOfVariablesMaxOfInts", "float a, b, x;\nint i, j, k;\nx = min(a, b);\nk = max(i, j);",
       "float a, b, x;\nint i, j, k, _i_M1=-1;\n\n// 'Min' Function\nmovaps xmm0,b;\nminps xmm0,a;\n\n"
       "// Assignment to 'x'\nmovaps x,xmm0;\n\n// 'Max' Function\nmovaps xmm1,i;\npsubd xmm1,j;\n"
       "psrad xmm1,32;\nmovaps xmm2,_i_M1;\npxor xmm2,xmm1;\npand xmm1,j;\npand xmm2,i;\npor xmm1,xmm2;\n\n"
       "// Assignment to 'k'\nmovaps k,xmm1;\n"},
      {"RoundFoldsHalfAwayRunsConversion", "float x;\nint i;\ni = round(x);\ni = rndint(2.5);",
       "float x;\nint i, _i_3=3;\n\n// 'RndInt' Function\ncvtps2dq xmm0,x;\n\n// Assignment to 'i'\n"
       "\n// 'RndInt' Function -> optimized out\n// Assignment to 'i'\nmovaps xmm1,_i_3;\n"
       "movaps i,xmm1;\n"},
      {"SignOfFloatIntAndNegativeZero", "float x;\nint i, j;\nx = sign(x);\nj = sign(i);\nx = sign(-0.0);",
       "float x;\nint i, j;\nfloat _f_0x80000000=0x80000000, _f_1=1;\nint _i_1=1;\nfloat _f_M1=-1;\n\n"
       "// 'Sign' Function\nmovaps xmm0,x;\nandps xmm0,_f_0x80000000;\norps xmm0,_f_1;\n\n"
       "// Assignment to 'x'\n\n// 'Sign' Function\nmovaps xmm1,i;\npsrad xmm1,31;\n"
       "por xmm1,_i_1;\n\n// Assignment to 'j'\nmovaps j,xmm1;\n\n// 'Sign' Function -> optimized out\n"
       "// Assignment to 'x'\nmovaps xmm2,_f_M1;\nmovaps x,xmm2;\n"},
      {"SqrtOfIntIsFloat", "int i;\nfloat x;\ndouble d;\nx = sqrt(i);\nd = sqrt(d);",
       "int i;\nfloat x;\ndouble d;\n\n// 'Sqrt' Function\n// -> Cast operand to float \ncvtdq2ps xmm0,i;\n"
       "\nsqrtps xmm0,xmm0;\n\n// Assignment to 'x'\nmovaps x,xmm0;\n\n// 'Sqrt' Function\nsqrtpd xmm1,d;\n"
       "sqrtpd xmm2,d[2];\n\n// Assignment to 'd'\nmovaps d,xmm1;\nmovaps d[2],xmm2;\n"},
  };
  // The table is built on the first call and lives until the program ends, so returning a
  // reference is sound.
  return table;
}

// Needs no members: a row depends on its own source and expected text alone, and gtest makes a
// fresh fixture for each one.
class DspTranslateGolden : public ::testing::TestWithParam<SGolden> {};

// Both checks use EXPECT, so a row whose text differs is still assembled and one run reports both
// results.
TEST_P(DspTranslateGolden, TextAndAssembly) {
  const SGolden& g = GetParam();
  std::string out = dsptest::Translate(g.code);
  // The comparison is exact, down to blank lines and trailing spaces. The source is printed with a
  // failure because the row's name alone does not show it.
  EXPECT_EQ(out, Crlf(g.expected)) << g.code;
  // The row with empty source expects empty text, which leaves nothing to assemble.
  if (!out.empty()) {
    // An empty message list means the text assembled. On failure the whole translated text is
    // printed, so that a message can be matched to its line.
    EXPECT_EQ(dsptest::AssembleErrors(out), "") << out;
  }
}

// The lambda names each test after its row, for example
// Table/DspTranslateGolden.TextAndAssembly/EmptyText, so one row can be picked with a filter.
// Without it the tests would carry just their position in the table, which shifts when a row is
// inserted.
INSTANTIATE_TEST_SUITE_P(Table, DspTranslateGolden, ::testing::ValuesIn(Goldens()),
                         [](const ::testing::TestParamInfo<SGolden>& info) { return std::string(info.param.name); });

}  // namespace
