/*
 * Cuts the instrument text into tokens and walks them once with a shared index: ParseSfzText acts
 * on headers, and SfzReadOpcodes consumes what follows up to the next header. Group opcodes gather
 * in a record that each later region starts from as a copy, so a region's own values override
 * those of its group. A sample value is joined from its tokens, resolved to a path on disk and
 * then used to look up loop points, which makes the order of opcodes matter.
 */
#include "audio/midi/SfzInstrument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "audio/midi/MidiNoteNames.h"
#include "audio/wavefile/WavLoopPoints.h"

namespace {

namespace fs = std::filesystem;

// The position is the SfzIntField value, so both must keep the same order. These are bus names and
// can differ from the opcodes: loop_start in the text fills the array called "loopstart".
const char* const kSfzIntNames[SFZ_IntFieldCount] = {
    "lochan", "hichan", "lokey", "hikey", "lovel", "hivel", "pitch_keycenter", "pitch_keytrack",
    "loopmode", "loopcount", "loopstart", "loopend", "transpose", "tune"};
// Serves both as the opcode names and as the bus names; the position is the SfzFloatField value.
const char* const kSfzFloatNames[SFZ_FloatFieldCount] = {
    "volume", "pan", "ampeg_delay", "ampeg_attack", "ampeg_hold", "ampeg_decay", "ampeg_sustain",
    "ampeg_release", "amplfo_delay", "amplfo_freq", "amplfo_depth", "cutoff", "resonance", "fileg_delay",
    "fileg_attack", "fileg_hold", "fileg_decay", "fileg_sustain", "fileg_release", "fileg_depth",
    "fillfo_delay", "fillfo_freq", "fillfo_depth", "effect1", "effect2"};

// How an opcode's value is read and where it goes.
enum SfzOpKind { OP_Int, OP_Note, OP_Key, OP_LoopMode, OP_Count, OP_Float, OP_Sample };
struct SSfzOpcode {
  const char* name;
  SfzOpKind kind;
  int field;
};
// Searched only after the float names. For "sample" and "key" the field number is a filler, since
// their cases choose the target themselves.
const SSfzOpcode kSfzIntOpcodes[] = {
    {"sample", OP_Sample, 0},
    {"lochan", OP_Int, SFZ_LoChan},
    {"hichan", OP_Int, SFZ_HiChan},
    {"lovel", OP_Int, SFZ_LoVel},
    {"hivel", OP_Int, SFZ_HiVel},
    {"transpose", OP_Int, SFZ_Transpose},
    {"tune", OP_Int, SFZ_Tune},
    {"pitch_keytrack", OP_Int, SFZ_PitchKeyTrack},
    {"loop_start", OP_Int, SFZ_LoopStart},
    {"loop_end", OP_Int, SFZ_LoopEnd},
    {"lokey", OP_Note, SFZ_LoKey},
    {"hikey", OP_Note, SFZ_HiKey},
    {"pitch_keycenter", OP_Note, SFZ_PitchKeyCenter},
    {"key", OP_Key, 0},
    {"loop_mode", OP_LoopMode, SFZ_LoopMode},
    {"count", OP_Count, SFZ_LoopCount},
};

struct SSfzToken {
  std::string text;
  bool endsLine;
};

bool SfzIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string SfzTrim(const std::string& s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && SfzIsBlank(s[first])) ++first;
  while (last > first && SfzIsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

std::string SfzUpper(std::string s) {
  // The cast is needed because toupper is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Spaces and line ends cut the text; each piece is trimmed, so that runs of spaces give empty
// tokens. A token remembers whether a line end followed it, which ends a comment.
std::vector<SSfzToken> SfzTokenize(const std::string& text) {
  const std::string trimmed = SfzTrim(text);
  std::vector<SSfzToken> tokens;
  std::string piece;
  for (char c : trimmed) {
    if (c == ' ' || c == '\r' || c == '\n') {
      // Tabs do not cut, so one inside a piece stays. A "\r\n" pair yields the piece and then an
      // empty token, both marked as ending a line.
      tokens.push_back({SfzTrim(piece), c != ' '});
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last piece counts as ending its line, so that a comment at the end of the text also stops
  // there.
  tokens.push_back({SfzTrim(piece), true});
  return tokens;
}

bool SfzIsComment(const SSfzToken& t) { return t.text.compare(0, 2, "//") == 0; }

// Skips a comment starting at tokens[i]: up to and with the last token of its line.
size_t SfzSkipComment(const std::vector<SSfzToken>& tokens, size_t i) {
  while (i < tokens.size() && !tokens[i].endsLine) ++i;
  return i + 1;
}

int32_t SfzInt(const std::string& value) { return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)); }

// Leading decimal floating-point number in the C locale; 0 when none.
float SfzFloat(const std::string& value) {
  const char* first = value.c_str();
  const char* last = first + value.size();
  // from_chars, unlike strtol, rejects a leading plus sign, so it is stepped over here.
  if (first != last && *first == '+') ++first;
  float result = 0.0f;
  // A number out of range for a float also ends up as 0.
  if (std::from_chars(first, last, result, std::chars_format::general).ec != std::errc()) return 0.0f;
  return result;
}

// The loop of the sample's WAV file: start, end + 1 and mode 2, unless start and end were set.
void SfzApplySampleLoop(SSfzRegion& region) {
  SWavLoop loop;
  if (!ReadWavLoop(region.sample, &loop)) return;
  // Zero stands for "not set", so an explicit 0 is replaced too. A loop from 100 to 199 is stored
  // as 100 and 200. Values given after the sample opcode still override these.
  if (region.ints[SFZ_LoopStart] == 0) region.ints[SFZ_LoopStart] = static_cast<int32_t>(loop.start);
  if (region.ints[SFZ_LoopEnd] == 0) region.ints[SFZ_LoopEnd] = static_cast<int32_t>(loop.end + 1);
  region.ints[SFZ_LoopMode] = SFZ_LoopContinuous;
}

// Reads opcodes from tokens[i] up to the next header; false when a sample value runs out of tokens.
bool SfzReadOpcodes(const std::vector<SSfzToken>& tokens, size_t& i, const std::string& folder, SSfzRegion& region) {
  while (i < tokens.size()) {
    const std::string& token = tokens[i].text;
    // The index stays on the header, because ParseSfzText has to see it to start the next record.
    if (token == "<region>" || token == "<group>") return true;
    if (SfzIsComment(tokens[i])) {
      i = SfzSkipComment(tokens, i);
      continue;
    }
    // Moves on before the value is read, so that a sample value continues with the token after
    // this one.
    ++i;
    const size_t equals = token.find('=');
    if (token.empty() || equals == std::string::npos) continue;
    const std::string name = token.substr(0, equals);
    std::string value = token.substr(equals + 1);
    const auto floatField = std::find_if(std::begin(kSfzFloatNames), std::end(kSfzFloatNames),
                                         [&](const char* n) { return name == n; });
    if (floatField != std::end(kSfzFloatNames)) {
      region.floats[floatField - std::begin(kSfzFloatNames)] = SfzFloat(value);
      region.empty = false;
      continue;
    }
    const auto op = std::find_if(std::begin(kSfzIntOpcodes), std::end(kSfzIntOpcodes),
                                 [&](const SSfzOpcode& o) { return name == o.name; });
    if (op == std::end(kSfzIntOpcodes)) continue;
    region.empty = false;
    switch (op->kind) {
      // File names may hold spaces, which the tokenizer has cut, so tokens are joined again until
      // ".wav" appears in either case: "Piano" and "C4.wav" become "Piano C4.wav".
      case OP_Sample:
        // Only the newly joined end can complete ".wav", so each token is looked at once, not the
        // whole value again (a long unterminated value would take quadratic time).
        for (size_t from = 0; SfzUpper(value.substr(from)).find(".WAV") == std::string::npos;) {
          if (i >= tokens.size()) return false;
          from = value.size() < 3 ? 0 : value.size() - 3;
          // Empty tokens are joined as well, which restores runs of several spaces; a line end
          // turns into a space.
          value += " " + tokens[i++].text;
        }
        // The path must be resolved first, because the loop lookup opens the file it names.
        region.sample = ResolveSfzSamplePath(value, folder);
        SfzApplySampleLoop(region);
        break;
      case OP_Int: region.ints[op->field] = SfzInt(value); break;
      case OP_Note: region.ints[op->field] = ParseNoteValue(value); break;
      // One value sets the whole range and the centre: "key=c4" makes all three 60. A later lokey,
      // hikey or pitch_keycenter still replaces its own field.
      case OP_Key:
        region.ints[SFZ_LoKey] = region.ints[SFZ_HiKey] = region.ints[SFZ_PitchKeyCenter] = ParseNoteValue(value);
        break;
      case OP_LoopMode:
        // An unknown mode leaves the value already there, possibly inherited from the group.
        if (value == "one_shot") region.ints[SFZ_LoopMode] = SFZ_OneShot;
        else if (value == "loop_continuous") region.ints[SFZ_LoopMode] = SFZ_LoopContinuous;
        else if (value == "loop_sustain") region.ints[SFZ_LoopMode] = SFZ_LoopSustain;
        break;
      case OP_Count:
        // A count implies one-shot play and overrides a mode set earlier in the record.
        region.ints[SFZ_LoopMode] = SFZ_OneShot;
        region.ints[SFZ_LoopCount] = SfzInt(value);
        break;
      case OP_Float: break;
    }
  }
  return true;
}

bool SfzExists(const std::string& path) {
  std::error_code ec;
  // With the error_code argument a failed query gives false instead of throwing.
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The path with each part that does not exist replaced by an entry of its folder whose name
// matches without regard to case; the path unchanged when some part has no match.
std::string SfzMatchCase(const std::string& path) {
  const fs::path wanted(path);
  // Empty for a relative path, so the result stays relative.
  fs::path built = wanted.root_path();
  for (const fs::path& part : wanted.relative_path()) {
    fs::path next = built / part;
    std::error_code ec;
    // A part that exists as written is kept, so an exact match wins over one that differs in case.
    if (!fs::exists(next, ec)) {
      const std::string lower = SfzUpper(part.string());
      bool found = false;
      // An empty path cannot be listed, so the first part of a relative path is sought in the
      // current directory.
      const fs::path folder = built.empty() ? fs::path(".") : built;
      // An error while listing ends the search and counts as no match. If several names match, the
      // first one listed is taken.
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (SfzUpper(it->path().filename().string()) == lower) {
          next = built / it->path().filename();
          found = true;
          break;
        }
      }
      if (!found) return path;
    }
    built = next;
  }
  return built.string();
}

}  // namespace

const char* SfzIntFieldName(int field) { return field >= 0 && field < SFZ_IntFieldCount ? kSfzIntNames[field] : nullptr; }
const char* SfzFloatFieldName(int field) {
  // The bound stops before SFZ_Effect2, so a loop over all float fields meets one null.
  return field >= 0 && field < SFZ_Effect2 ? kSfzFloatNames[field] : nullptr;
}

// The defaults let a region without limits answer on channels 1 to 16 and on keys and velocities 0
// to 127.
SSfzRegion::SSfzRegion() {
  std::fill(std::begin(ints), std::end(ints), 0);
  std::fill(std::begin(floats), std::end(floats), 0.0f);
  ints[SFZ_LoChan] = 1;
  ints[SFZ_HiChan] = 16;
  ints[SFZ_HiKey] = 127;
  ints[SFZ_HiVel] = 127;
  ints[SFZ_PitchKeyCenter] = 60;
  ints[SFZ_PitchKeyTrack] = 100;
  floats[SFZ_AmpegSustain] = 100.0f;
  floats[SFZ_FilegSustain] = 100.0f;
}

std::string SfzFolderOf(const std::string& path) {
  // Either separator may come last: "Kits\Piano.sfz" gives "Kits/", and "/a.sfz" gives "/".
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return std::string();
  std::string folder = path.substr(0, cut);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder + "/";
}

std::string ResolveSfzSamplePath(const std::string& value, const std::string& folder) {
  std::string path = value;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path[0] == '/' && SfzExists(path)) return path;
  std::string joined;
  if (!path.empty() && path[0] != '/') {
    // Works on the text alone, without the disk: "../Wav/a.wav" in "Kits/" becomes "Wav/a.wav".
    joined = fs::path(folder + path).lexically_normal().string();
  } else {
    // The folder already ends in a separator, so the leading one is dropped: "/a.wav" in "Kits/"
    // becomes "Kits/a.wav".
    joined = folder.empty() ? path.substr(1) : folder + path.substr(1);
  }
  if (SfzExists(joined)) return joined;
  return SfzMatchCase(joined);
}

SfzParseResult ParseSfzText(const std::string& text, const std::string& folder, std::vector<SSfzRegion>& regions) {
  regions.clear();
  const std::vector<SSfzToken> tokens = SfzTokenize(text);
  // Holds the plain defaults until a group header is read, so earlier regions start from those.
  SSfzRegion group;
  size_t i = 0;
  while (i < tokens.size()) {
    const std::string& token = tokens[i].text;
    if (SfzIsComment(tokens[i])) {
      i = SfzSkipComment(tokens, i);
    } else if (token == "<region>") {
      ++i;
      SSfzRegion region = group;
      if (!SfzReadOpcodes(tokens, i, folder, region)) {
        regions.clear();
        return SFZ_BadSample;
      }
      // The copy also takes over the group's empty flag, so a bare region header after a group
      // with opcodes still yields a region.
      if (!region.empty) regions.push_back(std::move(region));
    } else if (token == "<group>") {
      ++i;
      if (!SfzReadOpcodes(tokens, i, folder, group)) {
        regions.clear();
        return SFZ_BadSample;
      }
    } else {
      // Reached only before the first header, since SfzReadOpcodes consumes the rest; opcodes
      // found here have no effect.
      ++i;
    }
  }
  return SFZ_Parsed;
}
