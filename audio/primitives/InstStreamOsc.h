#pragma once
// Stream oscillators over the assembler's wave tables: band-limited sawtooth and triangle (the
// table row chosen per frame from the frequency, linear interpolation), sine (no
// interpolation) and the cosine of a phase. Frequencies are in units of half the sample rate;
// the phase, in cycles, advances by half the frequency per frame and restarts on a rising sync.
#include <string>

#include "audio/primitives/InstStreamPack.h"

// Pins of the oscillators, and of the cosine of a phase.
enum StreamOscPin { kOscFrequencyIn = 0, kOscPhaseIn = 1, kOscSyncIn = 2, kOscOut = 0 };
enum StreamCos1Pin { kCos1PhaseIn = 0, kCos1Out = 0 };

class CInstStreamOscSaw : public CInstStreamFixed {
 public:
  // The text reading the named band-limited table ("sawtooth" or "triangle").
  static std::string BuildText(const char* table);
  CInstStreamOscSaw(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// The double forms: an exact reciprocal chooses the row, the "dsawtooth"/"dtriangle" tables.
class CInstStreamOscSawDouble : public CInstStreamFixed {
 public:
  static std::string BuildText(const char* table);
  CInstStreamOscSawDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamOscTriangleDouble : public CInstStreamFixed {
 public:
  CInstStreamOscTriangleDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamOscTriangle : public CInstStreamFixed {
 public:
  CInstStreamOscTriangle(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamOscSine : public CInstStreamFixed {
 public:
  static std::string BuildText();
  CInstStreamOscSine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// The same on double lanes, reading "dsine"; the sync masks are spread over the lane pairs.
class CInstStreamOscSineDouble : public CInstStreamFixed {
 public:
  static std::string BuildText();
  CInstStreamOscSineDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamCos1 : public CInstStreamFixed {
 public:
  static std::string BuildText();
  CInstStreamCos1(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Four scattered 32-bit reads: lane k of "dest" = table[lane k of the int variable "index"],
// the table reached through rax (x86_64) or its 32-bit address. Keeps rsi. The 64-bit code gathers
// the lanes in xmm0 (with xmm1 and xmm2) and stores dest whole, so that a 16-byte read of dest
// right after takes its value from that one store; it changes xmm0 to xmm2.
std::string ScatteredTableRead(const char* table, const char* index, const char* dest);

// Two scattered reads in one pass: lane k of xmm0 = table[first[k]], lane k of xmm1 =
// secondTable[second[k]] (int index variables; secondTable defaults to table, and the two index
// variables may be one). The 64-bit code builds both values in registers and stores nothing; the
// 32-bit code reads through x87 into the float variables "one" and "two" and loads them. Keeps
// rsi and rbx; changes rax, xmm0 to xmm4 and xmm6.
std::string PairedTableRead(const char* table, const char* first, const char* second, const char* one, const char* two,
                            const char* secondTable = nullptr);
