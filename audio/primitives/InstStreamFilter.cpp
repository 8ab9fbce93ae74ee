/*
 * Holds the stream programs of a second-order filter, of its low-pass coefficients and of a glide
 * that is re-planned in blocks. The coefficient programs put out b0, b1, b2, a1, a2 on out0 to
 * out4, the order in which the filters take them on in1 to in5. The low bits of the frame count in
 * ecx decide when the costly part runs: every 4 frames for coefficients, every 128 for the glide.
 * Between those frames the coefficient outputs keep their last values.
 */
#include "audio/primitives/InstStreamFilter.h"

#include <cstdio>

#include "audio/primitives/InstStreamOsc.h"

// w = in0 - a1 d1 - a2 d2; out = b0 w + b1 d1 + b2 d2; the value moving into d2 is quantised by
// adding and subtracting 1e-18, so that decaying state reaches exactly zero. The state is read
// once into xmm5 and xmm6 and each product takes it from there.
const char* const CInstStreamBiquad::kCodeText =
    "float d1=0;float d2=0;float DENORM=1e-18;"
    "movaps xmm5,d1;movaps xmm6,d2;"
    "movaps xmm0,in4;mulps xmm0,xmm5;movaps xmm1,in5;mulps xmm1,xmm6;movaps xmm2,in0;subps xmm2,xmm0;subps xmm2,xmm1;"
    "movaps xmm3,in1;mulps xmm3,xmm2;movaps xmm4,in2;mulps xmm4,xmm5;addps xmm3,xmm4;"
    "movaps xmm4,in3;mulps xmm4,xmm6;addps xmm3,xmm4;movaps out0,xmm3;"
    "addps xmm5,DENORM;subps xmm5,DENORM;movaps d2,xmm5;movaps d1,xmm2;";

CInstStreamBiquad::CInstStreamBiquad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamBiquad", kCodeText, 20001, 20000, typeId, synth, parent, x, y) {}

// One two-lane half of the recurrence, with h as "[0]" or "[2]". The products read d1 and d2 from
// memory, so the state is replaced last, and d1 must be copied to d2 before w overwrites it.
#define TW_BIQUAD_HALF(h)                                                                                     \
  "movapd xmm0,in4" h ";mulpd xmm0,d1" h ";movapd xmm1,in5" h ";mulpd xmm1,d2" h ";movapd xmm2,in0" h          \
  ";subpd xmm2,xmm0;subpd xmm2,xmm1;movapd xmm3,in1" h ";mulpd xmm3,xmm2;movapd xmm4,in2" h ";mulpd xmm4,d1" h \
  ";addpd xmm3,xmm4;movapd xmm4,in3" h ";mulpd xmm4,d2" h ";addpd xmm3,xmm4;movapd out0" h                     \
  ",xmm3;movapd xmm0,d1" h ";movapd d2" h ",xmm0;movapd d1" h ",xmm2;"

const char* const CInstStreamBiquadDouble::kCodeText =
    "streamdoublein in0;streamdoublein in1;streamdoublein in2;streamdoublein in3;streamdoublein in4;"
    "streamdoublein in5;streamdoubleout out0;double d1=0;double d2=0;" TW_BIQUAD_HALF("[0]") TW_BIQUAD_HALF("[2]");

CInstStreamBiquadDouble::CInstStreamBiquadDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamBiquadDouble", kCodeText, 20010, 20009, typeId, synth, parent, x, y) {}

// K is the tangent of cutoff times a quarter cycle and R is K / in1. With N = 1 / (1 + R + K2) the
// outputs are K2 N, 2 K2 N, K2 N, 2 (K2 - 1) N and (1 - R + K2) N. Cutoff 0.5 gives index 8192 and
// K = 1; with in1 = 1, N is 1/3 and the outputs are about 1/3, 2/3, 1/3, 0, 1/3, since rcpps only
// estimates N.
std::string CInstStreamBiquadCoefs::BuildText() {
  char constants[160];
  std::snprintf(constants, sizeof constants,
                "float fQUARTERTABLESIZE=%d;float fONE=1.0;float fMAXCUTOFF=0.997;float fMINCUTOFF=0.01;", 16384);
  std::string s = std::string(constants) + "float sin=0;float cos=0;int tmp=0;";
  s += "test ecx,3;jnz end;";
  // The limits keep the index between 164 and 16335, short of 16384 where the cosine reaches zero,
  // so no mask is needed. minps returns its second operand for a NaN, so a NaN cutoff becomes
  // 0.997.
  s += "movaps xmm0,in0;minps xmm0,fMAXCUTOFF;maxps xmm0,fMINCUTOFF;mulps xmm0,fQUARTERTABLESIZE;"
       "cvtps2dq xmm0,xmm0;movaps tmp,xmm0;";
  // The next instruction divides xmm0 by xmm1, so this read has to leave the sines and cosines
  // there.
  s += PairedTableRead("sine", "tmp", "tmp", "sin", "cos", "cosine");
  // K in xmm0, K2 in xmm1, R in xmm0, N in xmm3.
  s += "divps xmm0,xmm1;movaps xmm1,xmm0;mulps xmm1,xmm0;divps xmm0,in1;"
       "movaps xmm2,fONE;addps xmm2,xmm0;addps xmm2,xmm1;rcpps xmm3,xmm2;"
       "movaps xmm4,xmm1;addps xmm4,fONE;subps xmm4,xmm0;mulps xmm4,xmm3;movaps out4,xmm4;"
       "movaps xmm5,xmm1;mulps xmm5,xmm3;movaps out0,xmm5;movaps out2,xmm5;addps xmm5,xmm5;movaps out1,xmm5;"
       "movaps xmm6,xmm3;addps xmm6,xmm6;subps xmm5,xmm6;movaps out3,xmm5;";
  return s + "end:";
}

CInstStreamBiquadCoefs::CInstStreamBiquadCoefs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamBiquadCoefs", BuildText().c_str(), 20886, 20885, typeId, synth, parent, x, y) {}

std::string CInstStreamBiquadCoefsDouble::BuildText() {
  char constants[192];
  std::snprintf(constants, sizeof constants,
                "double dQUARTERTABLESIZE=%d;double dONE=1.0;double dMAXCUTOFF=0.997;double dMINCUTOFF=0.01;", 16384);
  std::string s = "streamdoublein in0;streamdoublein in1;streamdoubleout out0;streamdoubleout out1;"
                  "streamdoubleout out2;streamdoubleout out3;streamdoubleout out4;";
  s += std::string(constants) + "double sin=0;double cos=0;int tmp=0;";
  s += "test ecx,3;jnz end;";
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    s += "movapd xmm0,in0" + h + ";minpd xmm0,dMAXCUTOFF;maxpd xmm0,dMINCUTOFF;mulpd xmm0,dQUARTERTABLESIZE;"
         "cvtpd2dq xmm0,xmm0;";
    // cvtpd2dq fills only the low two ints. The first pair waits in xmm2, which the second pass
    // must not touch until movlhps puts its own pair above.
    s += half ? "movlhps xmm2,xmm0;" : "movaps xmm2,xmm0;";
  }
  s += "movaps tmp,xmm2;push rsi;push rbx;x86_64;mov rax,dsine;mov rbx,dcosine;x86;";
  for (int k = 0; k < 4; ++k) {
    char lane[224];
    // Each lane passes through the x87 stack into sin[k] and cos[k], so that the packed division
    // below can load two lanes at once.
    std::snprintf(lane, sizeof lane,
                  "mov esi,tmp[%d];x86_32;dfld [dsine+rsi*8];dfstp sin[%d];dfld [dcosine+rsi*8];dfstp cos[%d];"
                  "x86_64;dfld [rax+rsi*8];dfstp sin[%d];dfld [rbx+rsi*8];dfstp cos[%d];x86;",
                  k, k, k, k, k);
    s += lane;
  }
  s += "pop rbx;pop rsi;";
  for (int half = 0; half < 2; ++half) {
    const std::string h = half ? "[2]" : "[0]";
    // The float formulas again, but with N from a full division instead of an estimate.
    s += "movapd xmm0,sin" + h + ";divpd xmm0,cos" + h + ";movapd xmm1,xmm0;mulpd xmm1,xmm0;divpd xmm0,in1" + h +
         ";movapd xmm2,dONE;addpd xmm2,xmm0;addpd xmm2,xmm1;movapd xmm3,dONE;divpd xmm3,xmm2;"
         "movapd xmm4,xmm1;addpd xmm4,dONE;subpd xmm4,xmm0;mulpd xmm4,xmm3;movapd out4" + h + ",xmm4;"
         "movapd xmm5,xmm1;mulpd xmm5,xmm3;movapd out0" + h + ",xmm5;movapd out2" + h + ",xmm5;addpd xmm5,xmm5;movapd out1" +
         h + ",xmm5;movapd xmm6,xmm3;addpd xmm6,xmm6;subpd xmm5,xmm6;movapd out3" + h + ",xmm5;";
  }
  return s + "end:";
}

CInstStreamBiquadCoefsDouble::CInstStreamBiquadCoefsDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamBiquadCoefsDouble", BuildText().c_str(), 20898, 20897, typeId, synth, parent, x, y) {}

// At frames 0, 128, 256 ...: a new count (the length where the target changed while a glide
// runs, else 128 less, at least 1), the step toward the target over it, and a jump to the
// target when there is no step. Every frame adds the step.
const char* const CInstStreamGlide::kCodeText =
    "float cnt=0;float prevIn=0;float step=0;float fZERO=0;float fONE=1;float fHOP=128;"
    "test ecx,127;jnz endCalcStep;"
    "movaps xmm0,in0;cmpps xmm0,prevIn,4;movaps xmm1,cnt;cmpps xmm1,fZERO,6;andps xmm0,xmm1;"
    "movaps xmm2,cnt;subps xmm2,fHOP;movaps xmm3,xmm0;andps xmm3,in1;andnps xmm0,xmm2;orps xmm0,xmm3;"
    "maxps xmm0,fONE;movaps cnt,xmm0;"
    "movaps xmm4,in0;subps xmm4,out0;divps xmm4,xmm0;movaps xmm5,xmm0;cmpps xmm5,fONE,6;andps xmm4,xmm5;"
    "movaps step,xmm4;"
    "movaps xmm6,xmm4;cmpps xmm6,fZERO,4;movaps xmm7,out0;andps xmm7,xmm6;andnps xmm6,in0;orps xmm7,xmm6;"
    "movaps out0,xmm7;movaps xmm0,in0;movaps prevIn,xmm0;"
    "endCalcStep:"
    "movaps xmm0,out0;addps xmm0,step;movaps out0,xmm0;";

// In the first block cnt falls to 1, so there is no step and the output jumps to the input. If the
// input then goes from 1 to 3 with in1 = 256, the next multiple of 128 sets cnt to 256 and the
// step to 2 / 256. A block later cnt is 128 and the remaining 1 / 128 is the same step; after
// another, cnt is 1 again and the output is set to exactly 3. Recomputing the step in each block
// keeps rounding errors from adding up.
CInstStreamGlide::CInstStreamGlide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamGlide", kCodeText, 22245, 22246, typeId, synth, parent, x, y) {}
