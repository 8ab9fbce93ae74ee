/*
 * Builds the assembler text of the table oscillators and of a cosine lookup, and hands it to
 * CInstStreamFixed, which caches the compiled code by class name. An oscillator's text finds the
 * sync edge, takes the start phase, stores the advanced phase in ramp for the next run, adds the
 * phase input, scales the sum to a table position and reads four lanes. The variables ramp and
 * lastsync are the state kept between runs. Indices pass through integer variables in memory,
 * because each lane is read at its own address.
 */
#include "audio/primitives/InstStreamOsc.h"

#include <cstdio>

// The text carries two variants between its mode markers: the 32-bit one copies each lane through
// the x87 stack, the 64-bit one loads the table address into rax once. Writing esi clears the
// upper half of rsi in 64-bit code, so rsi can be used as the index directly. Names must fit the
// lane buffers, because snprintf cuts longer text.
std::string ScatteredTableRead(const char* table, const char* index, const char* dest) {
  std::string s = std::string("push rsi;x86_32;");
  for (int k = 0; k < 4; ++k) {
    char lane[128];
    std::snprintf(lane, sizeof lane, "mov esi,%s[%d];fld [%s+rsi*4];fstp %s[%d];", index, k, table, dest, k);
    s += lane;
  }
  s += std::string("x86_64;mov rax,") + table + ";";
  // xmm1 serves lane 1 and then lane 2, which works only because lanes 0 and 1 are merged into
  // xmm0 right after k = 1.
  static const char* const kRegisters[4] = {"xmm0", "xmm1", "xmm1", "xmm2"};
  for (int k = 0; k < 4; ++k) {
    char lane[96];
    std::snprintf(lane, sizeof lane, "mov esi,%s[%d];movss %s,[rax+rsi*4];", index, k, kRegisters[k]);
    s += lane;
    if (k == 1) s += "unpcklps xmm0,xmm1;";
  }
  s += std::string("unpcklps xmm1,xmm2;movlhps xmm0,xmm1;movaps ") + dest + ",xmm0;x86;";
  return s + "pop rsi;";
}

namespace {

// Sync edge into xmm1, start phase p into xmm3, the advanced phase stored in "ramp".
const char kPhaseSteps[] =
    "movaps xmm0,in2;movaps xmm1,lastsync;andnps xmm1,xmm0;movaps lastsync,xmm0;"
    "movaps xmm3,xmm1;andnps xmm3,ramp;"
    "movaps xmm4,in0;mulps xmm4,half;addps xmm4,xmm3;cvttps2dq xmm5,xmm4;cvtdq2ps xmm5,xmm5;subps xmm4,xmm5;"
    "movaps ramp,xmm4;";

}  // namespace

std::string PairedTableRead(const char* table, const char* first, const char* second, const char* one, const char* two,
                            const char* secondTable) {
  if (!secondTable) secondTable = table;
  // The names are compared as strings, so passing the same table twice also takes the short form,
  // which leaves rbx alone.
  const bool twoTables = std::string(secondTable) != table;
  std::string s = twoTables ? "push rsi;push rbx;x86_32;" : "push rsi;x86_32;";
  for (int k = 0; k < 4; ++k) {
    char lane[160];
    std::snprintf(lane, sizeof lane, "mov esi,%s[%d];fld [%s+rsi*4];fstp %s[%d];", first, k, table, one, k);
    s += lane;
  }
  for (int k = 0; k < 4; ++k) {
    char lane[160];
    std::snprintf(lane, sizeof lane, "mov esi,%s[%d];fld [%s+rsi*4];fstp %s[%d];", second, k, secondTable, two, k);
    s += lane;
  }
  s += std::string("movaps xmm0,") + one + ";movaps xmm1," + two + ";";
  s += std::string("x86_64;mov rax,") + table + ";";
  if (twoTables) s += std::string("mov rbx,") + secondTable + ";";
  const char* const base2 = twoTables ? "rbx" : "rax";
  // Lanes 0 and 1 are joined in xmm0 and xmm1, lanes 2 and 3 in xmm2 and xmm3, then the halves.
  static const char* const kFirst[4] = {"xmm0", "xmm2", "xmm2", "xmm4"};
  // xmm6 is free again for lane 3 once lane 1 has been merged into xmm1. Neither list uses xmm5,
  // where the sawtooth text keeps its interpolation weight across this read.
  static const char* const kSecond[4] = {"xmm1", "xmm6", "xmm3", "xmm6"};
  for (int k = 0; k < 4; ++k) {
    char lane[192];
    // When both reads share one index variable, esi is loaded once per lane and serves both
    // tables.
    if (std::string(first) == second)
      std::snprintf(lane, sizeof lane, "mov esi,%s[%d];movss %s,[rax+rsi*4];movss %s,[%s+rsi*4];", first, k,
                    kFirst[k], kSecond[k], base2);
    else
      std::snprintf(lane, sizeof lane, "mov esi,%s[%d];movss %s,[rax+rsi*4];mov esi,%s[%d];movss %s,[%s+rsi*4];",
                    first, k, kFirst[k], second, k, kSecond[k], base2);
    s += lane;
    if (k == 1) s += "unpcklps xmm0,xmm2;unpcklps xmm1,xmm6;";
  }
  s += "unpcklps xmm2,xmm4;unpcklps xmm3,xmm6;movlhps xmm0,xmm2;movlhps xmm1,xmm3;x86;";
  return s + (twoTables ? "pop rbx;pop rsi;" : "pop rsi;");
}

std::string CInstStreamOscSaw::BuildText(const char* table) {
  char constants[256];
  // Rows 0 to 1023 of 2048 samples each are addressed. Both sizes are powers of two, so a mask
  // wraps an index and a shift by 11 multiplies by the row length; a new size needs its mask, and
  // for the row length the shift, changed with it.
  std::snprintf(constants, sizeof constants,
                "float fLASTWAVE=%d;int iWAVEMASK=%d;float fSAMPLES=%d;int iSAMPLEMASK=%d;int iONE=1;float half=0.5;",
                1023, 1023, 2048, 2047);
  std::string s = std::string(constants) +
                  "float ramp=0;float lastsync=0;int tmp=0;int tmp2=0;float sample1=0;float sample2=0;";
  // Table row w (times the row length) into xmm7: rcp(f) limited to 1023, truncated, masked.
  s += "rcpps xmm7,in0;minps xmm7,fLASTWAVE;cvttps2dq xmm7,xmm7;pand xmm7,iWAVEMASK;pslld xmm7,11;";
  // The edge mask has ones where in2 is set now and was clear on the last run, so in2 must carry
  // full lane masks; the same mask zeroes ramp in those lanes. This frame is read at the phase
  // before the advance. Truncation keeps the fraction: ramp 0.9 with in0 0.5 gives 0.9 + 0.25 =
  // 1.15, stored as 0.15.
  s += kPhaseSteps;
  // pos = (p + in1) * 2048 in xmm3, n in xmm4, n - pos in xmm5.
  s += "addps xmm3,in1;mulps xmm3,fSAMPLES;cvtps2dq xmm4,xmm3;cvtdq2ps xmm5,xmm4;subps xmm5,xmm3;";
  // The indices of both neighbours, n and n + 1, wrapped within the row.
  s += "movaps xmm6,xmm4;pand xmm6,iSAMPLEMASK;paddd xmm6,xmm7;movaps tmp,xmm6;";
  // Masking comes before the row offset is added, so the neighbour of a row's last sample is the
  // first of the same row: n = 2047 gives 2048 & 2047 = 0.
  s += "paddd xmm4,iONE;pand xmm4,iSAMPLEMASK;paddd xmm4,xmm7;movaps tmp2,xmm4;";
  // The weight in xmm5 must survive this read. In the default rounding mode n is the nearest
  // integer, so the weight lies between -0.5 and 0.5: position 10.25 gives n = 10 and -0.25, and
  // the result is s1 + 0.25 * (s2 - s1).
  s += PairedTableRead(table, "tmp", "tmp2", "sample1", "sample2");
  // s1 + (s1 - s2) * (n - pos).
  s += "movaps xmm2,xmm0;subps xmm2,xmm1;mulps xmm2,xmm5;addps xmm0,xmm2;movaps out0,xmm0;";
  return s;
}

// The type id argument is ignored and 27 goes to the base. The text is built for each instance,
// even when the code is already cached, and the temporary string lives until the base constructor
// returns.
CInstStreamOscSaw::CInstStreamOscSaw(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscSaw", BuildText("sawtooth").c_str(), 25178, 25177, 27, synth, parent, x, y) {}

// The sawtooth text with another table name. The class name has to differ as well, because it is
// the cache key and a shared one would give this class the sawtooth's code.
CInstStreamOscTriangle::CInstStreamOscTriangle(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscTriangle", CInstStreamOscSaw::BuildText("triangle").c_str(), 24710, 24709, typeId,
                       synth, parent, x, y) {}

// Four doubles fill two registers, so the work runs in two halves of two lanes. Edges, rows and
// sample numbers stay 32-bit, four to a register, in xmm7, xmm1 and xmm2; the steps inside the
// loop must leave those three alone apart from adding their own pair.
std::string CInstStreamOscSawDouble::BuildText(const char* table) {
  char constants[256];
  std::snprintf(constants, sizeof constants,
                "double dLASTWAVE=%d;int iWAVEMASK=%d;double dSAMPLES=%d;int iSAMPLEMASK=%d;int iONE=1;double dONE=1.0;"
                "double half=0.5;",
                1023, 1023, 2048, 2047);
  std::string s = std::string("streamdoublein in0;streamdoublein in1;streamdoubleout out0;") + constants +
                  "double ramp=0;float lastsync=0;int tmp=0;int nint=0;double dpos=0;double sample1=0;double sample2=0;";
  s += "movaps xmm0,in2;movaps xmm7,lastsync;andnps xmm7,xmm0;movaps lastsync,xmm0;";
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    // Row: trunc(min(1 / f, 1023)) into xmm1 (lanes 0-1, then 2-3).
    s += "movapd xmm0,dONE;divpd xmm0,in0" + h + ";minpd xmm0,dLASTWAVE;cvttpd2dq xmm0,xmm0;";
    // The conversion leaves two integers in the low half of xmm0. The first pass copies them and
    // the second puts its pair in the upper half, so lanes 0 to 3 end up in order.
    s += half ? "movlhps xmm1,xmm0;" : "movaps xmm1,xmm0;";
    // Selector 80 picks lanes 0, 0, 1, 1 and 250 picks 2, 2, 3, 3, which widens each 32-bit edge
    // mask to the 64 bits of a double lane.
    s += std::string("movaps xmm6,xmm7;shufps xmm6,xmm6,") + (half ? "250" : "80") + ";";
    s += "movapd xmm3,xmm6;andnpd xmm3,ramp" + h + ";";
    s += "movapd xmm4,in0" + h + ";mulpd xmm4,half;addpd xmm4,xmm3;cvttpd2dq xmm5,xmm4;cvtdq2pd xmm5,xmm5;subpd xmm4,xmm5;"
         "movapd ramp" + h + ",xmm4;";
    // dpos keeps the unrounded position, because the weight is worked out only after both table
    // reads.
    s += "addpd xmm3,in1" + h + ";mulpd xmm3,dSAMPLES;movapd dpos" + h + ",xmm3;cvtpd2dq xmm3,xmm3;";
    s += half ? "movlhps xmm2,xmm3;" : "movaps xmm2,xmm3;";
  }
  // A frequency of 0.25 gives 1 / f = 4, and 4 << 11 = 8192 is the start of row 4; a frequency of
  // 0 gives infinity, limited to row 1023. nint is saved before wrapping, since n - pos needs the
  // unwrapped n.
  s += "pand xmm1,iWAVEMASK;pslld xmm1,11;movaps nint,xmm2;";
  s += "movaps xmm6,xmm2;pand xmm6,iSAMPLEMASK;paddd xmm6,xmm1;movaps tmp,xmm6;";
  const std::string reads = std::string("push rsi;x86_64;mov rax,") + table + ";x86;";
  // Reads four doubles at the indices in tmp through the x87 stack. No xmm register is touched, so
  // the rows in xmm1 and the sample numbers in xmm2 are still there for the second neighbour.
  auto read = [&](const char* dest) {
    std::string r = reads;
    for (int k = 0; k < 4; ++k) {
      char lane[160];
      std::snprintf(lane, sizeof lane, "mov esi,tmp[%d];x86_32;dfld [%s+rsi*8];x86_64;dfld [rax+rsi*8];x86;dfstp %s[%d];", k,
                    table, dest, k);
      r += lane;
    }
    return r + "pop rsi;";
  };
  s += read("sample1");
  // tmp is reused here, so the first read has to come before this step.
  s += "paddd xmm2,iONE;pand xmm2,iSAMPLEMASK;paddd xmm2,xmm1;movaps tmp,xmm2;";
  s += read("sample2");
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    // cvtdq2pd converts only the low two integers, so selector 14 first brings lanes 2 and 3 down
    // for the second half.
    s += std::string("movaps xmm5,nint;") + (half ? "shufps xmm5,xmm5,14;" : "") + "cvtdq2pd xmm5,xmm5;subpd xmm5,dpos" + h +
         ";movapd xmm0,sample1" + h + ";movapd xmm1,xmm0;subpd xmm1,sample2" + h +
         ";mulpd xmm1,xmm5;addpd xmm0,xmm1;movapd out0" + h + ",xmm0;";
  }
  return s;
}

// As in the float sawtooth, the type id argument is ignored; here 1149 is used.
CInstStreamOscSawDouble::CInstStreamOscSawDouble(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscSawDouble", BuildText("dsawtooth").c_str(), 25188, 25187, 1149, synth, parent, x, y) {}

CInstStreamOscTriangleDouble::CInstStreamOscTriangleDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscTriangleDouble", CInstStreamOscSawDouble::BuildText("dtriangle").c_str(), 24720,
                       24719, typeId, synth, parent, x, y) {}

// The position is rounded to the nearest of 65536 entries. The mask also wraps negative phases:
// -0.25 cycles gives -16384, and -16384 & 65535 = 49152, three quarters of the way through the
// table.
std::string CInstStreamOscSine::BuildText() {
  char constants[128];
  std::snprintf(constants, sizeof constants, "float fTABLESIZE=%d;int iTABLEMASK=%d;float half=0.5;", 65536, 65535);
  std::string s = std::string(constants) + "float ramp=0;float lastsync=0;int tmp=0;";
  s += kPhaseSteps;
  s += "addps xmm3,in1;mulps xmm3,fTABLESIZE;cvtps2dq xmm3,xmm3;pand xmm3,iTABLEMASK;movaps tmp,xmm3;";
  return s + ScatteredTableRead("sine", "tmp", "out0");
}

CInstStreamOscSine::CInstStreamOscSine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscSine", BuildText().c_str(), 25320, 25319, typeId, synth, parent, x, y) {}

std::string CInstStreamOscSineDouble::BuildText() {
  char constants[128];
  std::snprintf(constants, sizeof constants, "double dTABLESIZE=%d;int iTABLEMASK=%d;double half=0.5;", 65536, 65535);
  std::string s = std::string("streamdoublein in0;streamdoublein in1;streamdoubleout out0;") + constants +
                  "double ramp=0;float lastsync=0;int tmp=0;";
  // Rising sync edges as four 32-bit masks in xmm7.
  s += "movaps xmm0,in2;movaps xmm7,lastsync;andnps xmm7,xmm0;movaps lastsync,xmm0;";
  // Each half advances two double phases, while the rounded 32-bit indices of both gather in xmm2,
  // so that a single table pass afterwards serves all four lanes.
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    s += std::string("movaps xmm6,xmm7;shufps xmm6,xmm6,") + (half ? "250" : "80") + ";";
    s += "movapd xmm3,xmm6;andnpd xmm3,ramp" + h + ";";
    s += "movapd xmm4,in0" + h + ";mulpd xmm4,half;addpd xmm4,xmm3;cvttpd2dq xmm5,xmm4;cvtdq2pd xmm5,xmm5;subpd xmm4,xmm5;"
         "movapd ramp" + h + ",xmm4;";
    s += "addpd xmm3,in1" + h + ";mulpd xmm3,dTABLESIZE;cvtpd2dq xmm3,xmm3;";
    s += half ? "movlhps xmm2,xmm3;" : "movaps xmm2,xmm3;";
  }
  s += "pand xmm2,iTABLEMASK;movaps tmp,xmm2;push rsi;x86_64;mov rax,dsine;x86;";
  for (int k = 0; k < 4; ++k) {
    char lane[128];
    // The index load and the store are common to both modes; only the table access differs, by
    // name in 32-bit code and through rax in 64-bit code.
    std::snprintf(lane, sizeof lane, "mov esi,tmp[%d];x86_32;dfld [dsine+rsi*8];x86_64;dfld [rax+rsi*8];x86;dfstp out0[%d];",
                  k, k);
    s += lane;
  }
  return s + "pop rsi;";
}

CInstStreamOscSineDouble::CInstStreamOscSineDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamOscSineDouble", BuildText().c_str(), 25330, 25329, typeId, synth, parent, x, y) {}

// Keeps no state: the input is the phase itself. A phase of 0.25 reads entry 16384, and whole
// cycles drop out in the mask, so 1.25 reads the same entry.
std::string CInstStreamCos1::BuildText() {
  char constants[96];
  std::snprintf(constants, sizeof constants, "float fTABLESIZE=%d;int iTABLEMASK=%d;int tmp=0;", 65536, 65535);
  return std::string(constants) +
         "movaps xmm3,in0;mulps xmm3,fTABLESIZE;cvtps2dq xmm3,xmm3;pand xmm3,iTABLEMASK;movaps tmp,xmm3;" +
         ScatteredTableRead("cosine", "tmp", "out0");
}

CInstStreamCos1::CInstStreamCos1(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamCos1", BuildText().c_str(), 21542, 21541, typeId, synth, parent, x, y) {}
