#pragma once
// The SFZ instrument text: tokens, "<group>" and "<region>" headers, the opcodes of a region
// record, note values and sample paths resolved against the instrument's folder. Loop points of a
// sample come from the "smpl" chunk of its WAV file.
#include <cstdint>
#include <string>
#include <vector>

// Integer fields of a region, in the order of their array names on the component's bus.
enum SfzIntField : int {
  SFZ_LoChan, SFZ_HiChan, SFZ_LoKey, SFZ_HiKey, SFZ_LoVel, SFZ_HiVel, SFZ_PitchKeyCenter, SFZ_PitchKeyTrack,
  SFZ_LoopMode, SFZ_LoopCount, SFZ_LoopStart, SFZ_LoopEnd, SFZ_Transpose, SFZ_Tune, SFZ_IntFieldCount
};
// Float fields, named like their opcodes.
enum SfzFloatField : int {
  SFZ_Volume, SFZ_Pan, SFZ_AmpegDelay, SFZ_AmpegAttack, SFZ_AmpegHold, SFZ_AmpegDecay, SFZ_AmpegSustain,
  SFZ_AmpegRelease, SFZ_AmplfoDelay, SFZ_AmplfoFreq, SFZ_AmplfoDepth, SFZ_Cutoff, SFZ_Resonance, SFZ_FilegDelay,
  SFZ_FilegAttack, SFZ_FilegHold, SFZ_FilegDecay, SFZ_FilegSustain, SFZ_FilegRelease, SFZ_FilegDepth,
  SFZ_FillfoDelay, SFZ_FillfoFreq, SFZ_FillfoDepth, SFZ_Effect1, SFZ_Effect2, SFZ_FloatFieldCount
};
// Loop modes: 0 none given, 1 one_shot, 2 loop_continuous, 3 loop_sustain.
enum SfzLoopMode : int { SFZ_LoopNone = 0, SFZ_OneShot = 1, SFZ_LoopContinuous = 2, SFZ_LoopSustain = 3 };

// Bus names of the fields ("loopmode" etc. for the loop fields); effect2 has no bus name (null).
const char* SfzIntFieldName(int field);
const char* SfzFloatFieldName(int field);

struct SSfzRegion {
  SSfzRegion();
  bool empty = true;  // no opcode recognised yet
  std::string sample;  // resolved path
  int32_t ints[SFZ_IntFieldCount];
  float floats[SFZ_FloatFieldCount];
};

// Outcome of reading an instrument text.
enum SfzParseResult { SFZ_Parsed, SFZ_BadSample };

// Parses the text; sample paths are resolved against folder (with its trailing '/', or empty for
// no folder). On SFZ_BadSample (a sample value that never reaches ".wav") regions is emptied.
SfzParseResult ParseSfzText(const std::string& text, const std::string& folder, std::vector<SSfzRegion>& regions);

// The folder part of a path, with its trailing separator turned into '/'; empty for a bare name.
std::string SfzFolderOf(const std::string& path);

// A sample value as a path: '\' and '/' both separate. A value starting with a separator names
// that file when it exists; else, like every other value, it is joined to the folder (relative
// values made canonical). When that file does not exist, each part is matched without regard to
// case. No globbing and no shell.
std::string ResolveSfzSamplePath(const std::string& value, const std::string& folder);
