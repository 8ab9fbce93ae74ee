/*
 * Holds the tables that map type ids to the SSE text of each stream operation, for float and
 * double values. A float text handles its four lanes in one register, while a double text repeats
 * its work for lanes 0-1 and lanes 2-3. Comparisons give masks, all ones for true and zero for
 * false, instead of numbers. The constructors at the end pass their own class's table to the
 * shared base.
 */
#include "audio/primitives/InstStreamMath.h"

// The texts need no x86_64 section of their own: they address only connectors and their own
// variables, which are reached through the data base register in either form.
#define TW_F2(op) "movaps xmm0,in0;" op " xmm0,in1;movaps out0,xmm0;"
// Double connectors must be declared in the text; the float texts declare none.
#define TW_D_IN2 "streamdoublein in0;streamdoublein in1;streamdoubleout out0;"
#define TW_D_IN1 "streamdoublein in0;streamdoubleout out0;"
// The operation is pasted twice, once for each pair of lanes, with in0 as the first operand. That
// order matters for sub, div, min and max.
#define TW_D2(op)                                                                              \
  TW_D_IN2 "movapd xmm0,in0[0];" op " xmm0,in1[0];movapd out0[0],xmm0;movapd xmm0,in0[2];" op \
           " xmm0,in1[2];movapd out0[2],xmm0;"
// p is the SSE predicate as a string, pasted into the instruction: 0 equal, 1 less, 2 less or
// equal, 5 not less, 6 not less or equal.
#define TW_FCMP(p) "movaps xmm0,in0;cmpps xmm0,in1," p ";movaps out0,xmm0;"
// The four 64-bit masks are packed into four 32-bit masks (the low half of each).
#define TW_DCMP(p)                                                                                          \
  "streamdoublein in0;streamdoublein in1;streamboolout out0;movapd xmm0,in0[0];cmppd xmm0,in1[0]," p \
  ";movapd xmm1,in0[2];cmppd xmm1,in1[2]," p ";shufps xmm0,xmm1,136;movaps out0,xmm0;"
// The conversion leaves two integers in the low half of xmm0, just where cvtdq2pd reads them. A
// lane outside the 32-bit range becomes -2147483648.
#define TW_DROUND(cvt)                                                                            \
  TW_D_IN1 cvt " xmm0,in0[0];cvtdq2pd xmm0,xmm0;movapd out0[0],xmm0;" cvt                        \
               " xmm0,in0[2];cvtdq2pd xmm0,xmm0;movapd out0[2],xmm0;"

// minps and maxps return the second operand when either one is NaN, so the result depends on the
// input order. rcpps is an approximation with about 12 good bits. abs clears the sign bit, and inv
// is the negation 0 - x, not the reciprocal.
const SStreamOperation CInstStreamMath::kOperations[10] = {
    {15, {298}, "add", 21534, 21533, TW_F2("addps")},
    {295, {297}, "sub", 21586, 21585, TW_F2("subps")},
    {20, {78}, "mul", 21578, 21577, TW_F2("mulps")},
    {294, {296}, "div", 21550, 21549, TW_F2("divps")},
    {86, {307}, "min", 21576, 21575, TW_F2("minps")},
    {85, {308}, "max", 21574, 21573, TW_F2("maxps")},
    {38, {}, "rcp", 21580, 21579, "rcpps xmm0,in0;movaps out0,xmm0;"},
    {1133, {}, "abs", 22119, 22118, "float mask=0x7fffffff;movaps xmm0,in0;andps xmm0,mask;movaps out0,xmm0;"},
    {1135, {}, "inv", 22121, 22120, "xorps xmm0,xmm0;subps xmm0,in0;movaps out0,xmm0;"},
    {1137, {}, "sqrt", 22123, 22122, "sqrtps xmm0,in0;movaps out0,xmm0;"},
};

// Unlike the float table, rcp here is a full division of 1 by the input.
const SStreamOperation CInstStreamMathDouble::kOperations[10] = {
    {522, {}, "add", 21536, 21535, TW_D2("addpd")},
    {524, {}, "sub", 21554, 21553, TW_D2("subpd")},
    {525, {}, "mul", 21552, 21551, TW_D2("mulpd")},
    {1114, {}, "div", 20072, 20071, TW_D2("divpd")},
    {1118, {}, "min", 21572, 21571, TW_D2("minpd")},
    {1119, {}, "max", 21570, 21569, TW_D2("maxpd")},
    {1132, {}, "rcp", 21792, 21791,
     TW_D_IN1 "double f1=1;movapd xmm0,f1;divpd xmm0,in0[0];movapd out0[0],xmm0;"
              "movapd xmm0,f1;divpd xmm0,in0[2];movapd out0[2],xmm0;"},
    {1134, {}, "abs", 22125, 22124,
     TW_D_IN1 "double mask=0x7fffffffffffffff;movapd xmm0,in0[0];andpd xmm0,mask;movapd out0[0],xmm0;"
              "movapd xmm0,in0[2];andpd xmm0,mask;movapd out0[2],xmm0;"},
    {1136, {}, "inv", 22127, 22126,
     TW_D_IN1 "xorpd xmm0,xmm0;subpd xmm0,in0[0];movapd out0[0],xmm0;"
              "xorpd xmm0,xmm0;subpd xmm0,in0[2];movapd out0[2],xmm0;"},
    {1138, {}, "sqrt", 22129, 22128,
     TW_D_IN1 "sqrtpd xmm0,in0[0];movapd out0[0],xmm0;sqrtpd xmm0,in0[2];movapd out0[2],xmm0;"},
};

// gt and gte use the negated predicates 6 and 5, so a NaN on either input makes them true, while
// eq, lt and lte are false.
const SStreamOperation CInstStreamCompare::kOperations[5] = {
    {1123, {}, "eq", 21609, 21608, TW_FCMP("0")},
    {318, {322}, "lt", 21566, 21565, TW_FCMP("1")},
    {319, {323}, "lte", 21568, 21567, TW_FCMP("2")},
    {320, {324}, "gt", 21560, 21559, TW_FCMP("6")},
    {321, {325}, "gte", 21562, 21561, TW_FCMP("5")},
};

// The shuffle constant 136 is binary 10001000: it takes elements 0 and 2 of each register, giving
// one 32-bit mask per lane in lane order.
const SStreamOperation CInstStreamCompareDouble::kOperations[5] = {
    {1124, {}, "eq", 21611, 21610, TW_DCMP("0")},
    {1125, {}, "lt", 21613, 21612, TW_DCMP("1")},
    {1126, {}, "lte", 21617, 21616, TW_DCMP("2")},
    {1127, {}, "gt", 21615, 21614, TW_DCMP("6")},
    {1128, {}, "gte", 21619, 21618, TW_DCMP("5")},
};

// With the default rounding mode, nearest sends ties to the even number: 2.5 gives 2 and 3.5 gives
// 4. The entry named floor cuts toward zero, so -1.5 gives -1.
const SStreamOperation CInstStreamRound::kOperations[2] = {
    {1121, {}, "nearest", 21193, 21192, "cvtps2dq xmm0,in0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;"},
    {1122, {}, "floor", 21195, 21194, "cvttps2dq xmm0,in0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;"},
};

const SStreamOperation CInstStreamRoundDouble::kOperations[2] = {
    {523, {}, "nearest", 21189, 21188, TW_DROUND("cvtpd2dq")},
    {1120, {}, "floor", 21191, 21190, TW_DROUND("cvttpd2dq")},
};

// kOperations is looked up in the class being defined, so each constructor gets its own table. The
// casts keep the low 16 bits of the position.
#define TW_OPERATION_CTOR(Class)                                                                     \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                          \
      : CInstStreamOperation(#Class, kOperations, typeId, synth, parent, static_cast<uint16_t>(x), \
                             static_cast<uint16_t>(y)) {}

TW_OPERATION_CTOR(CInstStreamMath)
TW_OPERATION_CTOR(CInstStreamMathDouble)
TW_OPERATION_CTOR(CInstStreamCompare)
TW_OPERATION_CTOR(CInstStreamCompareDouble)
TW_OPERATION_CTOR(CInstStreamRound)
TW_OPERATION_CTOR(CInstStreamRoundDouble)
