/*
 * Writes, as text for the stream assembler, the programs that widen, unpack, select and look up
 * trigonometric tables. Each BuildText returns one program, which the constructors generated at
 * the end hand to CInstStreamFixed. The trigonometric programs scale the phase to a table index,
 * wrap it, store four indices in "tmp" and then read the tables. A double stream keeps its four
 * lanes in two 16-byte halves, addressed [0] and [2], so packed double work is done twice.
 */
#include "audio/primitives/InstStreamConvert.h"

#include <cstdio>

#include "audio/primitives/InstStreamOsc.h"

namespace {

// Scaling by the size and masking with size - 1 drops whole cycles: phase 0.25 gives index 16384,
// 1.0 gives 65536 & 65535 = 0, and -0.25 gives -16384 & 65535 = 49152. Both numbers must change
// together and the size must stay a power of two.
std::string TableConstants(bool isDouble) {
  char text[96];
  std::snprintf(text, sizeof text, isDouble ? "double dTABLESIZE=%d;int iTABLEMASK=%d;" : "float fTABLESIZE=%d;int iTABLEMASK=%d;",
                65536, 65535);
  return text;
}

// Lane k of the int variable "tmp" indexes the double table (through rbx in x86_64) into
// lane k of out0; with a divisor table, x87 divides the two entries first.
std::string DoubleTableRead(const char* table, const char* divisor) {
  // The pops at the end must mirror these pushes. In 64-bit code a write to esi clears the upper
  // half of rsi, so the masked index can be scaled directly.
  std::string s = std::string("push rsi;push rbx;x86_64;mov rax,") + table + ";" +
                  (divisor ? std::string("mov rbx,") + divisor + ";" : std::string()) + "x86;";
  for (int k = 0; k < 4; ++k) {
    char lane[256];
    if (divisor) {
      // fdivp divides the first value loaded by the second, so the table entry goes before the
      // divisor; the storing pop then leaves the x87 stack level for the next lane.
      std::snprintf(lane, sizeof lane,
                    "mov esi,tmp[%d];x86_32;dfld [%s+rsi*8];dfld [%s+rsi*8];x86_64;dfld [rax+rsi*8];dfld [rbx+rsi*8];x86;"
                    "fdivp;dfstp out0[%d];",
                    k, table, divisor, k);
    } else {
      std::snprintf(lane, sizeof lane, "mov esi,tmp[%d];x86_32;dfld [%s+rsi*8];x86_64;dfld [rax+rsi*8];x86;dfstp out0[%d];",
                    k, table, k);
    }
    s += lane;
  }
  return s + "pop rbx;pop rsi;";
}

// Double phases of in0 to table indices in the int lanes of "tmp".
const char kDoubleIndex[] =
    "movapd xmm0,in0[0];mulpd xmm0,dTABLESIZE;cvtpd2dq xmm0,xmm0;movapd xmm1,in0[2];mulpd xmm1,dTABLESIZE;"
    "cvtpd2dq xmm1,xmm1;movlhps xmm0,xmm1;pand xmm0,iTABLEMASK;movaps tmp,xmm0;";

}  // namespace

std::string CInstStreamToDouble::BuildText() {
  return "streamdoubleout out0;fld in0[0];dfstp out0[0];fld in0[1];dfstp out0[1];fld in0[2];dfstp out0[2];"
         "fld in0[3];dfstp out0[3];";
}

// Lane k of in0 goes to lane 0 of output k; the other output lanes are not written.
std::string CInstStreamUnpack::BuildText() {
  return "fld in0[0];fstp out0[0];fld in0[1];fstp out1[0];fld in0[2];fstp out2[0];fld in0[3];fstp out3[0];";
}

std::string CInstStreamUnpackDouble::BuildText() {
  return "streamdoublein in0;streamdoubleout out0;streamdoubleout out1;streamdoubleout out2;streamdoubleout out3;"
         "dfld in0[0];dfstp out0[0];dfld in0[1];dfstp out1[0];dfld in0[2];dfstp out2[0];dfld in0[3];dfstp out3[0];";
}

// A lane of in2 that is not equal to 0.0 (an all-ones mask is a NaN) picks in1, bit for bit.
std::string CInstStreamSelect::BuildText() {
  // Predicate 4 is "not equal" and holds for NaN, while -0.0 equals 0.0 and picks in0. andnps
  // destroys the mask in xmm2, so in1 must be masked before it.
  return "float mask=0xffffffff;xorps xmm2,xmm2;cmpps xmm2,in2,4;movaps xmm0,in1;andps xmm0,xmm2;"
         "andnps xmm2,in0;orps xmm0,xmm2;movaps out0,xmm0;";
}

std::string CInstStreamSelectDouble::BuildText() {
  std::string s = "streamdoublein in0;streamdoublein in1;streamdoubleout out0;";
  // The condition is a float stream, so its lanes are widened two at a time to give masks as wide
  // as a double.
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    s += "movaps xmm2,in2;";
    // Shuffle 14 brings lanes 2 and 3 down to the low pair, which is all that cvtps2pd reads.
    if (half) s += "shufps xmm2,xmm2,14;";
    s += "cvtps2pd xmm2,xmm2;xorpd xmm3,xmm3;cmppd xmm3,xmm2,4;movapd xmm0,in1" + h +
         ";andpd xmm0,xmm3;andnpd xmm3,in0" + h + ";orpd xmm0,xmm3;movapd out0" + h + ",xmm0;";
  }
  return s;
}

std::string CInstStreamSin1::BuildText() {
  return TableConstants(false) + "int tmp=0;movaps xmm0,in0;mulps xmm0,fTABLESIZE;cvtps2dq xmm0,xmm0;pand xmm0,iTABLEMASK;"
                                 "movaps tmp,xmm0;" +
         ScatteredTableRead("sine", "tmp", "out0");
}

std::string CInstStreamSin1Double::BuildText() {
  return "streamdoublein in0;streamdoubleout out0;" + TableConstants(true) + "int tmp=0;" + kDoubleIndex +
         DoubleTableRead("dsine", nullptr);
}

std::string CInstStreamCos1Double::BuildText() {
  return "streamdoublein in0;streamdoubleout out0;" + TableConstants(true) + "int tmp=0;" + kDoubleIndex +
         DoubleTableRead("dcosine", nullptr);
}

// "cosoffset" is not declared: the assembler makes it a float variable of value 0.
std::string CInstStreamTan1::BuildText() {
  // One index serves both tables: phase 0.125 gives 8192, where sine and cosine are equal and the
  // quotient is about 1.
  std::string s = TableConstants(false) +
                  "int tmp=0;movaps xmm0,in0;addps xmm0,cosoffset;mulps xmm0,fTABLESIZE;cvtps2dq xmm0,xmm0;"
                  "pand xmm0,iTABLEMASK;movaps tmp,xmm0;push rsi;push rbx;x86_64;mov rax,sine;mov rbx,cosine;x86;";
  for (int k = 0; k < 4; ++k) {
    char lane[224];
    std::snprintf(lane, sizeof lane,
                  "mov esi,tmp[%d];x86_32;fld [sine+rsi*4];fld [cosine+rsi*4];x86_64;fld [rax+rsi*4];fld [rbx+rsi*4];x86;"
                  "fdivp;fstp out0[%d];",
                  k, k);
    s += lane;
  }
  return s + "pop rbx;pop rsi;";
}

std::string CInstStreamTan1Double::BuildText() {
  return "streamdoublein in0;streamdoubleout out0;" + TableConstants(true) + "int tmp=0;" + kDoubleIndex +
         DoubleTableRead("dsine", "dcosine");
}

// The string from BuildText is a temporary that lives only until the base constructor has
// returned.
#define TW_FIXED_STREAM_CTOR(Class, nameId, helpId)                                                          \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                                  \
      : CInstStreamFixed(#Class, BuildText().c_str(), nameId, helpId, typeId, synth, parent, x, y) {}

// The classes drawn with a title have no string of their own: 0 answers the empty text.
TW_FIXED_STREAM_CTOR(CInstStreamToDouble, 0, 0)
TW_FIXED_STREAM_CTOR(CInstStreamUnpack, 25835, 25835)
TW_FIXED_STREAM_CTOR(CInstStreamUnpackDouble, 25843, 25843)
TW_FIXED_STREAM_CTOR(CInstStreamSelect, 21198, 21198)
TW_FIXED_STREAM_CTOR(CInstStreamSelectDouble, 21203, 21203)
TW_FIXED_STREAM_CTOR(CInstStreamSin1, 0, 0)
TW_FIXED_STREAM_CTOR(CInstStreamSin1Double, 0, 0)
TW_FIXED_STREAM_CTOR(CInstStreamCos1Double, 21544, 21543)
TW_FIXED_STREAM_CTOR(CInstStreamTan1, 0, 0)
TW_FIXED_STREAM_CTOR(CInstStreamTan1Double, 0, 0)
