/*
 * Turns the words of one script line into calls on the hosted plug-in and returns the result as
 * text. Run looks the command up in kCommands, checks the number of arguments and calls the
 * handler; failures leave as ScriptError. Handlers share the plug-in host, the editor window, the
 * queued MIDI events, the sine position and the thread and text size settings, so earlier commands
 * shape later ones. Memory lent to the plug-in mostly sits in a GuardedBuffer, which is checked
 * after the call. Cycles, FullCycle and Race are built from the same handlers.
 */
#include "tools/twhost/ScriptRunner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "platform/mfc/CString.h"
#include "tools/twhost/ProcessResources.h"
#include "tools/twhost/WavFile.h"

namespace {

constexpr double kSineFrequency = 440.0;
// About 0.5012, so a plug-in that passes the sine through unchanged shows a peak near 0.501 and an
// RMS near 0.354 over whole periods.
const double kSineAmplitude = std::pow(10.0, -6.0 / 20.0);  // -6 dBFS
// Bounds what Process allocates: 65536 frames of float are 256 KiB for each channel.
constexpr VstInt32 kMaxBlockSize = 1 << 16;
constexpr VstInt32 kMaxChannels = 256;

// Escapes quotes and backslashes, so that the end of a text stays recognizable within a result
// line: a"b becomes "a\"b". Other characters, control characters included, pass unchanged.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Num(double v) { return FormatCLocale("%.6f", v); }

// Reads the id from its highest byte down: 0x41424344 gives "ABCD". Bytes outside printable ASCII
// show as '?', so the result is four characters long for any id.
std::string FourCC(VstInt32 id) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((id >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// Takes "--name value" options out of args; the rest stays positional.
std::map<std::string, std::string> TakeOptions(ScriptRunner::Args& args, const std::vector<std::string>& withValue,
                                               const std::vector<std::string>& flags) {
  std::map<std::string, std::string> options;
  ScriptRunner::Args rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find(withValue.begin(), withValue.end(), a) != withValue.end()) {
      if (i + 1 >= args.size()) throw ScriptError(a + " needs a value");
      // The next word is taken as it stands, even if it begins with dashes, which lets --prefill
      // take -1. When an option is repeated, the last value wins.
      options[a] = args[++i];
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      options[a] = "1";
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Only words longer than two characters that begin with two dashes are refused here, so a
      // negative number such as -5 stays positional.
      throw ScriptError("unknown option " + a);
    } else {
      rest.push_back(a);
    }
  }
  // Callers check the number of positional words after this call, when the options are gone from
  // args.
  args = rest;
  return options;
}

VstInt32 ParseIndex(const std::string& text, const char* what) {
  int64_t v = ParseInteger(text, what);
  // Checked before the cast, so that a number too large for the plug-in interface is reported
  // instead of wrapping to another index.
  if (v < INT32_MIN || v > INT32_MAX) throw ScriptError(std::string(what) + " out of range: " + text);
  return static_cast<VstInt32>(v);
}

}  // namespace

int64_t ParseInteger(const std::string& text, const char* what) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: "0x90" is 144, "60" is 60 and "010" is octal 8.
  long long v = std::strtoll(text.c_str(), &end, 0);
  // A character left over after the number is an error, so "12x" fails instead of counting as 12.
  if (text.empty() || *end || errno == ERANGE) throw ScriptError(std::string("bad ") + what + ": " + text);
  return v;
}

double ParseNumber(const std::string& text, const char* what) {
  char* end = nullptr;
  // Parsed independently of the process locale, which a plug-in or library could switch to a
  // decimal comma.
  double v = ParseDoubleCLocale(text.c_str(), &end);
  // Infinity and NaN are refused here, so range checks in the callers meet only finite values.
  if (text.empty() || *end || !std::isfinite(v)) throw ScriptError(std::string("bad ") + what + ": " + text);
  return v;
}

// Each row holds the name, the least and greatest number of arguments without the command word,
// the handler and the usage text. Run and CommandSummary both read this table, so a new command
// needs only its row and its handler. Commands with subcommands allow a range here and check the
// exact count themselves.
const ScriptRunner::Command ScriptRunner::kCommands[] = {
    {"open", 1, 1, &ScriptRunner::Open, "open PATH"},
    {"close", 0, 0, &ScriptRunner::Close, "close"},
    {"samplerate", 1, 1, &ScriptRunner::SampleRate, "samplerate HZ"},
    {"blocksize", 1, 1, &ScriptRunner::BlockSize, "blocksize FRAMES"},
    {"resume", 0, 0, &ScriptRunner::Resume, "resume"},
    {"suspend", 0, 0, &ScriptRunner::Suspend, "suspend"},
    {"midi", 4, 4, &ScriptRunner::Midi, "midi OFFSET STATUS DATA1 DATA2"},
    {"process", 1, 11, &ScriptRunner::Process,
     "process N [--in IN.wav] [--out OUT.wav] [--accumulate] [--prefill VALUE] [--block FRAMES] [--midi-as-is]"},
    {"param", 2, 3, &ScriptRunner::Param,
     "param set|get|name|label|display|props|fromstring|automatable INDEX [VALUE]"},
    {"params", 0, 0, &ScriptRunner::Params, "params"},
    {"program", 1, 2, &ScriptRunner::Program, "program get|set P|name|rename TEXT|indexed I|list"},
    {"chunk", 2, 3, &ScriptRunner::Chunk, "chunk get|set FILE [--program]"},
    {"cando", 1, 1, &ScriptRunner::CanDo, "cando TEXT"},
    {"pin", 2, 2, &ScriptRunner::Pin, "pin in|out INDEX"},
    {"speakers", 1, 3, &ScriptRunner::Speakers, "speakers get|set IN_CHANNELS OUT_CHANNELS"},
    {"effectname", 0, 0, &ScriptRunner::EffectName, "effectname"},
    {"vendor", 0, 0, &ScriptRunner::Vendor, "vendor"},
    {"product", 0, 0, &ScriptRunner::Product, "product"},
    {"vendorversion", 0, 0, &ScriptRunner::VendorVersion, "vendorversion"},
    {"category", 0, 0, &ScriptRunner::Category, "category"},
    {"vstversion", 0, 0, &ScriptRunner::VstVersion, "vstversion"},
    {"info", 0, 0, &ScriptRunner::Info, "info"},
    {"editor", 1, 64, &ScriptRunner::Editor,
     "editor rect|open [WINDOW]|close|tree [root]|snapshot FILE.png|mouse down|up|move|rdown|rup|dbl|wheel X Y [N]|"
     "key down|up KEY|type TEXT"},
    {"idle", 0, 0, &ScriptRunner::Idle, "idle"},
    {"processing", 1, 1, &ScriptRunner::Processing, "processing start|stop"},
    {"host", 1, 2, &ScriptRunner::HostSetting,
     "host version N|vendor TEXT|product TEXT|vendorversion N|processlevel N|auto|automation N|tempo BPM|"
     "playing 0|1|timeinfo on|off|textsize N|official"},
    {"hostlog", 0, 1, &ScriptRunner::HostLog, "hostlog [clear|midi]"},
    {"thread", 1, 1, &ScriptRunner::Thread, "thread on|off"},
    {"echo", 0, 64, &ScriptRunner::Echo, "echo TEXT..."},
    {"resources", 0, 0, &ScriptRunner::Resources, "resources"},
    {"wait", 1, 1, &ScriptRunner::Wait, "wait MS"},
    {"cycles", 2, 3, &ScriptRunner::Cycles, "cycles N PATH [--full]"},
    {"race", 1, 11, &ScriptRunner::Race, "race N [process options]"},
};

std::string ScriptRunner::CommandSummary() {
  std::string text;
  for (const Command& c : kCommands) text += std::string("  ") + c.usage + "\n";
  return text;
}

std::string ScriptRunner::Run(const Args& words) {
  // An empty line is no error and gives an empty result.
  if (words.empty()) return std::string();
  for (const Command& c : kCommands) {
    if (words[0] != c.name) continue;
    Args args(words.begin() + 1, words.end());
    // Handlers rely on this check when they read a[0] or a[1] without testing the size.
    if (args.size() < c.minArgs || args.size() > c.maxArgs) throw ScriptError(std::string("usage: ") + c.usage);
    return (this->*c.handler)(args);
  }
  throw ScriptError("unknown command " + words[0]);
}

void ScriptRunner::RequireOpen() const {
  if (!const_cast<HostedPlugin&>(m_host).IsOpen()) throw ScriptError("no plug-in is open");
}

size_t ScriptRunner::TextSize(TextKind kind) const {
  // A size set with "host textsize" replaces the size of every kind of text; 0 means the sizes by
  // kind below, each with one byte for the terminator.
  if (m_textSize) return m_textSize;
  switch (kind) {
    // The official limit for parameter texts is 8 characters; hosts give more and plug-ins use it.
    case TextKind::ParamText: return kVstMaxProgNameLen + 1;
    case TextKind::ProgramName: return kVstMaxProgNameLen + 1;
    case TextKind::EffectName: return kVstMaxEffectNameLen + 1;
    case TextKind::VendorProduct: return kVstMaxVendorStrLen + 1;
  }
  return 256;
}

void ScriptRunner::CheckGuards(const GuardedBuffer& buffer, const char* what) const {
  // Runs after the plug-in has returned, so it reports an overrun and does not prevent one. The
  // guards on both sides absorb writes that stay within 64 bytes of the buffer.
  if (!buffer.Intact())
    throw ScriptError(FormatCLocale("the plug-in wrote outside the %zu-byte buffer of %s", buffer.Size(), what));
}

// The common path for opcodes that fill a text. The buffer starts zeroed, so a plug-in that writes
// nothing yields an empty string, and a text without a terminator ends at the buffer's size. The
// plug-in's return value is passed out only when answer is given.
std::string ScriptRunner::GetText(VstInt32 opcode, VstInt32 index, TextKind kind, const char* what, VstIntPtr* answer) {
  RequireOpen();
  GuardedBuffer buffer(TextSize(kind));
  VstIntPtr r = m_host.Dispatch(opcode, index, 0, buffer.Text());
  CheckGuards(buffer, what);
  if (answer) *answer = r;
  return buffer.TextValue();
}

std::string ScriptRunner::Open(const Args& a) {
  std::string error;
  // The host closes a plug-in that is still open before it loads the new one, so a second open
  // without a close replaces the first.
  if (!m_host.Open(a[0], error)) throw ScriptError(error);
  AEffect* e = m_host.Effect();
  return FormatCLocale("%s uniqueID '%s' (0x%08X) version %d programs %d params %d inputs %d outputs %d flags 0x%X "
                       "initialDelay %d",
                       a[0].c_str(), FourCC(e->uniqueID).c_str(), static_cast<unsigned>(e->uniqueID), e->version,
                       e->numPrograms, e->numParams, e->numInputs, e->numOutputs, static_cast<unsigned>(e->flags),
                       e->initialDelay);
}

std::string ScriptRunner::Close(const Args&) {
  RequireOpen();
  m_host.Close();
  // Events queued for this plug-in must not reach the next one.
  m_pendingMidi.clear();
  return "closed";
}

std::string ScriptRunner::SampleRate(const Args& a) {
  double rate = ParseNumber(a[0], "sample rate");
  if (rate <= 0 || rate > 1e6) throw ScriptError("sample rate out of range: " + a[0]);
  // Kept even when no plug-in is open, because HostedPlugin::Open announces the stored rate to the
  // plug-in it loads.
  m_host.sampleRate = static_cast<float>(rate);
  if (m_host.IsOpen()) m_host.Dispatch(effSetSampleRate, 0, 0, nullptr, m_host.sampleRate);
  return Num(rate);
}

std::string ScriptRunner::BlockSize(const Args& a) {
  int64_t size = ParseInteger(a[0], "block size");
  // 0 is announced as hosts do; processing then needs --block.
  if (size < 0 || size > kMaxBlockSize) throw ScriptError("block size out of range: " + a[0]);
  // Stored for the next open as well, and used by Process as the length of its calls when --block
  // is absent.
  m_host.blockSize = static_cast<VstInt32>(size);
  if (m_host.IsOpen()) m_host.Dispatch(effSetBlockSize, 0, m_host.blockSize);
  return std::to_string(size);
}

std::string ScriptRunner::Resume(const Args&) {
  RequireOpen();
  m_host.Dispatch(effMainsChanged, 0, 1);
  // HostedPlugin::Close reads this flag to decide whether the plug-in must be suspended before
  // effClose.
  m_host.resumed = true;
  return "resumed";
}

std::string ScriptRunner::Suspend(const Args&) {
  RequireOpen();
  m_host.Dispatch(effMainsChanged, 0, 0);
  m_host.resumed = false;
  return "suspended";
}

// Needs no open plug-in: the event only joins m_pendingMidi, where it waits for the next process
// command. Its offset counts from the first frame of that command, not from a block. A rejected
// byte leaves the queue unchanged, since the event is added last.
std::string ScriptRunner::Midi(const Args& a) {
  int64_t offset = ParseInteger(a[0], "offset");
  // Negative offsets reach the plug-in only with process --midi-as-is.
  if (offset < INT32_MIN || offset > INT32_MAX) throw ScriptError("offset out of range: " + a[0]);
  VstMidiEvent ev{};
  ev.type = kVstMidiType;
  ev.byteSize = sizeof(VstMidiEvent);
  ev.deltaFrames = static_cast<VstInt32>(offset);
  for (int i = 0; i < 3; ++i) {
    int64_t b = ParseInteger(a[1 + i], "MIDI byte");
    if (b < 0 || b > 255) throw ScriptError("MIDI byte out of range: " + a[1 + i]);
    ev.midiData[i] = static_cast<char>(b);
  }
  m_pendingMidi.push_back(ev);
  // The bytes pass through uint8_t, because 0x90 in a signed char would otherwise widen to
  // 0xFFFFFF90 when printed.
  return FormatCLocale("queued at %lld: %02X %02X %02X", static_cast<long long>(offset),
                       static_cast<unsigned>(static_cast<uint8_t>(ev.midiData[0])),
                       static_cast<unsigned>(static_cast<uint8_t>(ev.midiData[1])),
                       static_cast<unsigned>(static_cast<uint8_t>(ev.midiData[2])));
}

// Renders N frames in blocks through the plug-in and reports peak and RMS for each output.
// Everything that can be refused is checked first; then the queued MIDI events are taken over and
// the blocks run, here or on a worker thread. Afterwards the sine position moves on, later MIDI
// events return to the queue, and only then are failures thrown. The input is a WAV file or a sine
// that continues from command to command.
std::string ScriptRunner::Process(const Args& original) {
  RequireOpen();
  Args args = original;
  auto options = TakeOptions(args, {"--in", "--out", "--prefill", "--block"}, {"--accumulate", "--midi-as-is"});
  if (args.size() != 1)
    throw ScriptError("usage: process N [--in IN.wav] [--out OUT.wav] [--accumulate] [--prefill VALUE] "
                      "[--block FRAMES] [--midi-as-is]");
  // What the output buffers hold before each block (an accumulating plug-in adds to it).
  const float prefill = options.count("--prefill") ? static_cast<float>(ParseNumber(options["--prefill"], "prefill value")) : 0.0f;
  int64_t frames = ParseInteger(args[0], "frame count");
  if (frames < 0 || frames > (int64_t(1) << 31)) throw ScriptError("frame count out of range: " + args[0]);
  AEffect* effect = m_host.Effect();
  // The counts come from the plug-in and size the vectors below, so a negative or huge one must
  // stop here, before the cast to size_t.
  if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
      effect->numOutputs > kMaxChannels)
    throw ScriptError("the plug-in declares an impossible number of channels");
  const int inputs = effect->numInputs;
  const int outputs = effect->numOutputs;
  // A WAV file of no channels holds nothing a player or a check could read.
  if (outputs == 0 && options.count("--out"))
    throw ScriptError("the plug-in has no outputs: nothing to write to " + options["--out"]);
  // --block: the frames of each call, whatever was announced with effSetBlockSize; 0 makes one
  // call of no frames.
  int64_t blockOption = options.count("--block") ? ParseInteger(options["--block"], "block size") : m_host.blockSize;
  if (blockOption < 0 || blockOption > kMaxBlockSize) throw ScriptError("block size out of range: " + options["--block"]);
  const VstInt32 block = static_cast<VstInt32>(blockOption);
  // With blocks of 0 frames the position would not advance, and the loop would have no end for a
  // positive frame count.
  if (block == 0 && frames != 0) throw ScriptError("blocks of 0 frames process 0 frames");
  // --midi-as-is: every queued event goes with the first call, its offset unchanged (even outside
  // the block); otherwise each event goes with the block it falls into.
  const bool midiAsIs = options.count("--midi-as-is") > 0;
  // Checked before the queue is taken over, so the refused events stay queued and can still be
  // sent with the option.
  if (!midiAsIs)
    for (const VstMidiEvent& ev : m_pendingMidi)
      if (ev.deltaFrames < 0) throw ScriptError("negative MIDI offsets need process --midi-as-is");

  WavData input;
  if (options.count("--in")) {
    std::string error;
    if (!ReadWavFile(options["--in"], input, error)) throw ScriptError(error);
  }
  // The replacing call is chosen only when the plug-in both sets the flag and supplies the
  // function; otherwise, or with --accumulate, the older process entry is used.
  bool replacing = !options.count("--accumulate") && (effect->flags & effFlagsCanReplacing) && effect->processReplacing;
  AEffectProcessProc proc = replacing ? effect->processReplacing : effect->process;
  if (!proc) throw ScriptError("the plug-in has no process entry");

  std::vector<GuardedBuffer> in(static_cast<size_t>(inputs)), out(static_cast<size_t>(outputs));
  // Each buffer has exactly the length of one block, so its guards begin right behind the last
  // frame a full block may touch.
  for (auto& b : in) b.Resize(static_cast<size_t>(block) * sizeof(float));
  for (auto& b : out) b.Resize(static_cast<size_t>(block) * sizeof(float));
  // The pointer arrays are guarded too, because the plug-in receives them as writable memory.
  GuardedBuffer inPointers(static_cast<size_t>(inputs) * sizeof(float*));
  GuardedBuffer outPointers(static_cast<size_t>(outputs) * sizeof(float*));
  auto** inArray = reinterpret_cast<float**>(inPointers.Data());
  auto** outArray = reinterpret_cast<float**>(outPointers.Data());

  std::vector<double> peak(static_cast<size_t>(outputs)), sumSquares(static_cast<size_t>(outputs));
  std::vector<uint64_t> nonFinite(static_cast<size_t>(outputs));
  WavData output;
  output.channels = outputs;
  output.sampleRate = static_cast<int>(m_host.sampleRate);
  bool keepOutput = options.count("--out") > 0;
  if (keepOutput) output.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(outputs));
  std::vector<VstMidiEvent> midi;
  // The swap empties the queue; events that lie beyond this run are put back after the blocks.
  midi.swap(m_pendingMidi);
  size_t blocks = 0;
  std::string failure;

  // Runs the blocks on whichever thread calls it. It records a failure in a string instead of
  // throwing, since an exception that leaves a std::thread function ends the process.
  auto run = [&] {
    // 1000 frames in blocks of 512 make calls of 512 and 488 frames. A block size of 0 makes
    // exactly one call of no frames, while 0 frames with a larger block size make no call. The
    // first failure ends the loop.
    for (int64_t pos = 0; (pos < frames || (block == 0 && blocks == 0)) && failure.empty(); pos += block) {
      VstInt32 n = static_cast<VstInt32>(std::min<int64_t>(block, frames - pos));
      for (int ch = 0; ch < inputs; ++ch) {
        float* p = in[static_cast<size_t>(ch)].Floats();
        for (VstInt32 i = 0; i < n; ++i) {
          uint64_t frame = static_cast<uint64_t>(pos + i);
          if (options.count("--in")) {
            // Inputs beyond the file's channels repeat its last one: a stereo file on four inputs
            // supplies channels 0, 1, 1, 1.
            int source = std::min(ch, input.channels - 1);
            // Samples are interleaved: frame 10 of channel 1 in a stereo file is at 10 * 2 + 1 =
            // 21. Frames past the end of the file are silence.
            p[i] = frame < input.Frames() ? input.samples[frame * static_cast<size_t>(input.channels) + static_cast<size_t>(source)] : 0.0f;
          } else {
            // Time counts from m_sineFrame, so the phase runs on across blocks and across process
            // commands without a jump.
            double t = static_cast<double>(m_sineFrame + frame) / m_host.sampleRate;
            p[i] = static_cast<float>(kSineAmplitude * std::sin(2.0 * M_PI * kSineFrequency * t));
          }
        }
        // The pointers are set again for each block, as the plug-in may have changed the array
        // during the last call.
        inArray[ch] = p;
      }
      for (int ch = 0; ch < outputs; ++ch) {
        // Clears the contents but not the guards, so that damage to a guard is not hidden before
        // it is checked.
        out[static_cast<size_t>(ch)].Clear();
        outArray[ch] = out[static_cast<size_t>(ch)].Floats();
        // The whole block is filled, even when the last call has fewer frames.
        if (prefill != 0.0f) std::fill(outArray[ch], outArray[ch] + block, prefill);
      }
      // MIDI events falling into this block go to the plug-in first, with offsets inside it.
      std::vector<VstEvent*> due;
      // Without --midi-as-is an event belongs to the block that contains its offset: with blocks
      // of 256, offset 600 falls into the third, which covers 512 to 767.
      for (VstMidiEvent& ev : midi)
        if (midiAsIs ? blocks == 0 : (ev.deltaFrames >= pos && ev.deltaFrames < pos + n))
          due.push_back(reinterpret_cast<VstEvent*>(&ev));
      if (!due.empty()) {
        // The plug-in gets copies whose offsets count from the block's start, so 600 becomes 600 -
        // 512 = 88. The originals keep their offsets within the command.
        std::vector<VstMidiEvent> copies;
        for (VstEvent* e : due) {
          VstMidiEvent c = *reinterpret_cast<VstMidiEvent*>(e);
          if (!midiAsIs) c.deltaFrames -= static_cast<VstInt32>(pos);
          copies.push_back(c);
        }
        // Built in raw bytes, because the record ends in a pointer array that has to hold as many
        // entries as there are events.
        std::vector<uint8_t> storage(sizeof(VstEvents) + copies.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<VstInt32>(copies.size());
        // The addresses are taken only after the last push_back, since a growing vector moves its
        // elements.
        for (size_t k = 0; k < copies.size(); ++k) events->events[k] = reinterpret_cast<VstEvent*>(&copies[k]);
        m_host.Dispatch(effProcessEvents, 0, 0, events);
      }
      // While this is set, a plug-in that asks for the process level is told it runs in realtime,
      // unless the user fixed a level. The MIDI dispatch above is still outside it.
      m_host.SetProcessing(true);
      proc(effect, inArray, outArray, n);
      m_host.SetProcessing(false);
      ++blocks;
      // All guards are checked after each call, so a failure belongs to the block just rendered.
      // If several are damaged, the message names the one found last.
      for (int ch = 0; ch < inputs; ++ch)
        if (!in[static_cast<size_t>(ch)].Intact()) failure = FormatCLocale("the plug-in wrote outside input buffer %d", ch);
      for (int ch = 0; ch < outputs; ++ch)
        if (!out[static_cast<size_t>(ch)].Intact()) failure = FormatCLocale("the plug-in wrote outside output buffer %d", ch);
      if (!inPointers.Intact() || !outPointers.Intact()) failure = "the plug-in wrote outside the channel pointer arrays";
      for (int ch = 0; ch < outputs; ++ch) {
        const float* p = out[static_cast<size_t>(ch)].Floats();
        for (VstInt32 i = 0; i < n; ++i) {
          double v = p[i];
          if (!std::isfinite(v)) {
            // A NaN would spoil the sum of squares and an infinity the peak, so such samples are
            // only counted, and left out of the file data as well.
            ++nonFinite[static_cast<size_t>(ch)];
            continue;
          }
          peak[static_cast<size_t>(ch)] = std::max(peak[static_cast<size_t>(ch)], std::fabs(v));
          sumSquares[static_cast<size_t>(ch)] += v * v;
          if (keepOutput) output.samples[static_cast<size_t>(pos + i) * static_cast<size_t>(outputs) + static_cast<size_t>(ch)] = p[i];
        }
      }
      // Advanced after the call, so that time queries made during a block report the position of
      // its first frame.
      m_host.AdvanceTime(n);
    }
  };
  if (m_threaded) {
    // The worker is joined at once: the blocks leave the main thread but do not run alongside it.
    // The locals captured by reference therefore outlive the worker.
    std::thread worker(run);
    worker.join();
  } else {
    run();
  }
  // Moves on by the full count even after a failure or with a WAV input.
  m_sineFrame += static_cast<uint64_t>(frames);
  for (VstMidiEvent& ev : midi)
    if (!midiAsIs && ev.deltaFrames >= frames) {
      // The offset is rebased to the next process command: an event at 1500 after a run of 1024
      // frames waits at 476.
      ev.deltaFrames -= static_cast<VstInt32>(frames);
      m_pendingMidi.push_back(ev);
    }
  // Thrown only now, after the later events are back in the queue, and before a file is written
  // from damaged output.
  if (!failure.empty()) throw ScriptError(failure);
  if (keepOutput) {
    std::string error;
    if (!WriteFloatWavFile(options["--out"], output, error)) throw ScriptError(error);
  }
  std::string result = FormatCLocale("%lld frames in %zu blocks, %s%s, outputs %d", static_cast<long long>(frames),
                                     blocks, replacing ? "replacing" : "accumulating", m_threaded ? " on a second thread" : "",
                                     outputs);
  for (int ch = 0; ch < outputs; ++ch) {
    // Divides by all frames, so skipped non-finite samples count as zeros. No frames give an RMS
    // of 0 instead of a division by zero.
    double rms = frames ? std::sqrt(sumSquares[static_cast<size_t>(ch)] / static_cast<double>(frames)) : 0.0;
    result += FormatCLocale(", ch%d peak %s rms %s", ch, Num(peak[static_cast<size_t>(ch)]).c_str(), Num(rms).c_str());
  }
  // This check comes last, after the output file is written, so the file can still be examined.
  // The message carries the whole result line.
  for (int ch = 0; ch < outputs; ++ch)
    if (nonFinite[static_cast<size_t>(ch)])
      throw ScriptError(FormatCLocale("output %d has %llu non-finite samples (%s)", ch,
                                      static_cast<unsigned long long>(nonFinite[static_cast<size_t>(ch)]), result.c_str()));
  return result;
}

std::string ScriptRunner::Param(const Args& a) {
  RequireOpen();
  const std::string& what = a[0];
  VstInt32 index = ParseIndex(a[1], "parameter index");
  AEffect* e = m_host.Effect();
  bool needsValue = what == "set" || what == "fromstring";
  // The value must be present exactly where it is used, so "param get 3 0.5" is refused as well as
  // "param set 3".
  if (needsValue != (a.size() == 3)) throw ScriptError("usage: param set|fromstring INDEX VALUE, param get|name|... INDEX");
  // Only "automatable" may ask about an index outside the range, which shows how the plug-in
  // answers one. The other operations stop here, before the plug-in sees it.
  if (what != "automatable" && (index < 0 || index >= e->numParams))
    throw ScriptError(FormatCLocale("parameter index %d outside 0..%d", index, e->numParams - 1));
  std::string prefix = std::to_string(index) + " ";
  if (what == "set") {
    double v = ParseNumber(a[2], "parameter value");
    e->setParameter(e, index, static_cast<float>(v));
    // Reads the value back, so the result shows what the plug-in kept, which may differ from what
    // was sent. The value is sent without being limited to 0..1.
    return prefix + Num(e->getParameter(e, index));
  }
  if (what == "get") return prefix + Num(e->getParameter(e, index));
  if (what == "name") return prefix + Quote(GetText(effGetParamName, index, TextKind::ParamText, "effGetParamName"));
  if (what == "label") return prefix + Quote(GetText(effGetParamLabel, index, TextKind::ParamText, "effGetParamLabel"));
  if (what == "display")
    return prefix + Quote(GetText(effGetParamDisplay, index, TextKind::ParamText, "effGetParamDisplay"));
  if (what == "automatable") return prefix + std::to_string(m_host.Dispatch(effCanBeAutomated, index));
  if (what == "fromstring") {
    // Sized to the text and its terminator, so any attempt by the plug-in to write a longer text
    // back is caught.
    GuardedBuffer text(a[2].size() + 1);
    std::memcpy(text.Text(), a[2].c_str(), a[2].size() + 1);
    VstIntPtr r = m_host.Dispatch(effString2Parameter, index, 0, text.Text());
    CheckGuards(text, "effString2Parameter");
    return prefix + FormatCLocale("answer %lld value %s", static_cast<long long>(r), Num(e->getParameter(e, index)).c_str());
  }
  if (what == "props") {
    GuardedBuffer buffer(sizeof(VstParameterProperties));
    VstIntPtr r = m_host.Dispatch(effGetParameterProperties, index, 0, buffer.Data());
    CheckGuards(buffer, "effGetParameterProperties");
    // With an answer of 0 the record is not read, whatever the plug-in wrote into it.
    if (!r) return prefix + "none";
    VstParameterProperties p;
    std::memcpy(&p, buffer.Data(), sizeof p);
    // A plug-in may fill a label to its last byte; the forced zero keeps Quote from reading on
    // into the next field.
    p.label[sizeof p.label - 1] = 0;
    p.shortLabel[sizeof p.shortLabel - 1] = 0;
    p.categoryLabel[sizeof p.categoryLabel - 1] = 0;
    return prefix + FormatCLocale("flags 0x%X label %s shortLabel %s step %s small %s large %s min %d max %d "
                                  "category %d categoryLabel %s",
                                  static_cast<unsigned>(p.flags), Quote(p.label).c_str(), Quote(p.shortLabel).c_str(),
                                  Num(p.stepFloat).c_str(), Num(p.smallStepFloat).c_str(), Num(p.largeStepFloat).c_str(),
                                  p.minInteger, p.maxInteger, p.category, Quote(p.categoryLabel).c_str());
  }
  throw ScriptError("unknown param operation " + what);
}

// The number of parameters comes first, then for each one its index, name, value, display text and
// label. The texts go through GetText, so an overrun in any of them ends the whole listing with an
// error.
std::string ScriptRunner::Params(const Args&) {
  RequireOpen();
  AEffect* e = m_host.Effect();
  std::string result = std::to_string(e->numParams);
  for (VstInt32 i = 0; i < e->numParams; ++i) {
    result += FormatCLocale("; %d %s %s %s %s", i,
                            Quote(GetText(effGetParamName, i, TextKind::ParamText, "effGetParamName")).c_str(),
                            Num(e->getParameter(e, i)).c_str(),
                            Quote(GetText(effGetParamDisplay, i, TextKind::ParamText, "effGetParamDisplay")).c_str(),
                            Quote(GetText(effGetParamLabel, i, TextKind::ParamText, "effGetParamLabel")).c_str());
  }
  return result;
}

std::string ScriptRunner::Program(const Args& a) {
  RequireOpen();
  const std::string& what = a[0];
  if (what == "get") return std::to_string(m_host.Dispatch(effGetProgram));
  if (what == "name") return Quote(GetText(effGetProgramName, 0, TextKind::ProgramName, "effGetProgramName"));
  if (what == "list") {
    AEffect* e = m_host.Effect();
    std::string result = std::to_string(e->numPrograms);
    for (VstInt32 i = 0; i < e->numPrograms; ++i) {
      // GetText passes 0 as the value, whereas this listing passes -1, so its steps are repeated
      // here.
      GuardedBuffer buffer(TextSize(TextKind::ProgramName));
      VstIntPtr r = m_host.Dispatch(effGetProgramNameIndexed, i, -1, buffer.Text());
      CheckGuards(buffer, "effGetProgramNameIndexed");
      // "-" marks a program for which the plug-in answered 0, as distinct from an empty name,
      // which shows as "".
      result += FormatCLocale("; %d %s", i, r ? Quote(buffer.TextValue()).c_str() : "-");
    }
    return result;
  }
  if (a.size() != 2) throw ScriptError("usage: program set P|rename TEXT|indexed I");
  if (what == "set") {
    VstInt32 p = ParseIndex(a[1], "program");
    // The change is enclosed in its begin and end calls, and the plug-in is then asked for the
    // current program, so a refused index shows in the result.
    m_host.Dispatch(effBeginSetProgram);
    m_host.Dispatch(effSetProgram, 0, p);
    m_host.Dispatch(effEndSetProgram);
    return std::to_string(m_host.Dispatch(effGetProgram));
  }
  if (what == "rename") {
    GuardedBuffer buffer(TextSize(TextKind::ProgramName));
    // The buffer is zeroed and its last byte stays untouched, so a name that is too long is cut
    // but still terminated: a text size of 9 leaves 8 characters.
    std::strncpy(buffer.Text(), a[1].c_str(), buffer.Size() - 1);
    m_host.Dispatch(effSetProgramName, 0, 0, buffer.Text());
    CheckGuards(buffer, "effSetProgramName");
    // Asks for the name again, to show what the plug-in made of it.
    return Quote(GetText(effGetProgramName, 0, TextKind::ProgramName, "effGetProgramName"));
  }
  if (what == "indexed") {
    VstIntPtr r = 0;
    std::string name = GetText(effGetProgramNameIndexed, ParseIndex(a[1], "program"), TextKind::ProgramName,
                               "effGetProgramNameIndexed", &r);
    return FormatCLocale("answer %lld %s", static_cast<long long>(r), Quote(name).c_str());
  }
  throw ScriptError("unknown program operation " + what);
}

std::string ScriptRunner::Chunk(const Args& original) {
  RequireOpen();
  Args args = original;
  auto options = TakeOptions(args, {}, {"--program"});
  if (args.size() != 2) throw ScriptError("usage: chunk get|set FILE [--program]");
  VstInt32 oneProgram = options.count("--program") ? 1 : 0;
  if (args[0] == "get") {
    void* data = nullptr;
    // The plug-in puts the address of its own data into the pointer and returns the size. The
    // memory remains the plug-in's: it is written out before any other call and not freed here.
    VstIntPtr size = m_host.Dispatch(effGetChunk, oneProgram, 0, &data);
    if (size < 0 || (size > 0 && !data)) throw ScriptError("the plug-in answered an invalid chunk");
    // A chunk of 0 bytes is valid and leaves an empty file.
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw ScriptError("cannot write " + args[1]);
    return FormatCLocale("%lld bytes to %s", static_cast<long long>(size), args[1].c_str());
  }
  if (args[0] == "set") {
    std::ifstream in(args[1], std::ios::binary);
    if (!in) throw ScriptError("cannot read " + args[1]);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The plug-in reads a guarded copy, so writes outside the chunk are noticed. For an empty file
    // it gets a size of 0 and an address between the guards.
    GuardedBuffer buffer(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    VstIntPtr r = m_host.Dispatch(effSetChunk, oneProgram, static_cast<VstIntPtr>(bytes.size()), buffer.Data());
    CheckGuards(buffer, "effSetChunk");
    return FormatCLocale("%zu bytes from %s, answer %lld", bytes.size(), args[1].c_str(), static_cast<long long>(r));
  }
  throw ScriptError("unknown chunk operation " + args[0]);
}

std::string ScriptRunner::CanDo(const Args& a) {
  RequireOpen();
  // The dispatcher takes a writable pointer, so the question is sent as a terminated copy instead
  // of the argument's own memory.
  std::vector<char> text(a[0].begin(), a[0].end());
  text.push_back(0);
  return Quote(a[0]) + " " + std::to_string(m_host.Dispatch(effCanDo, 0, 0, text.data()));
}

std::string ScriptRunner::Pin(const Args& a) {
  RequireOpen();
  bool input = a[0] == "in";
  if (!input && a[0] != "out") throw ScriptError("usage: pin in|out INDEX");
  VstInt32 index = ParseIndex(a[1], "pin index");
  GuardedBuffer buffer(sizeof(VstPinProperties));
  // The index is not compared with the channel counts: the plug-in decides, and an answer of 0 is
  // shown as "none".
  VstIntPtr r = m_host.Dispatch(input ? effGetInputProperties : effGetOutputProperties, index, 0, buffer.Data());
  CheckGuards(buffer, input ? "effGetInputProperties" : "effGetOutputProperties");
  std::string prefix = a[0] + " " + std::to_string(index) + " ";
  if (!r) return prefix + "none";
  VstPinProperties p;
  std::memcpy(&p, buffer.Data(), sizeof p);
  // Both labels are terminated here, as in "param props", before they are read as C strings.
  p.label[sizeof p.label - 1] = 0;
  p.shortLabel[sizeof p.shortLabel - 1] = 0;
  return prefix + FormatCLocale("label %s flags 0x%X arrangement %d shortLabel %s", Quote(p.label).c_str(),
                                static_cast<unsigned>(p.flags), p.arrangementType, Quote(p.shortLabel).c_str());
}

std::string ScriptRunner::Speakers(const Args& a) {
  RequireOpen();
  if (a[0] == "get" && a.size() == 1) {
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The call returns two pointers: the address for the input arrangement travels as the integer
    // value, the one for the output as the pointer argument.
    VstIntPtr r = m_host.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    if (!r || !in || !out) return FormatCLocale("answer %lld, no arrangement", static_cast<long long>(r));
    return FormatCLocale("answer %lld, in type %d channels %d, out type %d channels %d", static_cast<long long>(r),
                         in->type, in->numChannels, out->type, out->numChannels);
  }
  if (a[0] == "set" && a.size() == 3) {
    auto make = [](const std::string& text) {
      int64_t channels = ParseInteger(text, "channel count");
      if (channels < 0 || channels > 8) throw ScriptError("channel count outside 0..8: " + text);
      VstSpeakerArrangement arr{};
      arr.numChannels = static_cast<VstInt32>(channels);
      // One channel is mono and two are stereo; any other count is user defined. Three channels
      // become left, right and undefined, named ch0 to ch2.
      arr.type = channels == 1 ? kSpeakerArrMono : channels == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
      for (int i = 0; i < arr.numChannels; ++i) {
        arr.speakers[i].type = channels == 1 ? kSpeakerM : (i == 0 ? kSpeakerL : i == 1 ? kSpeakerR : kSpeakerUndefined);
        std::snprintf(arr.speakers[i].name, sizeof arr.speakers[i].name, "ch%d", i);
      }
      return arr;
    };
    VstSpeakerArrangement in = make(a[1]);
    VstSpeakerArrangement out = make(a[2]);
    VstIntPtr r = m_host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    AEffect* e = m_host.Effect();
    // The channel counts are read after the call, because the plug-in may change them to follow
    // the arrangement.
    return FormatCLocale("answer %lld, inputs %d outputs %d", static_cast<long long>(r), e->numInputs, e->numOutputs);
  }
  throw ScriptError("usage: speakers get|set IN_CHANNELS OUT_CHANNELS");
}

std::string ScriptRunner::EffectName(const Args&) {
  // The return value is printed beside the text, so a plug-in that fills the name but answers 0
  // can be told from one that answers properly.
  VstIntPtr r = 0;
  std::string s = GetText(effGetEffectName, 0, TextKind::EffectName, "effGetEffectName", &r);
  return FormatCLocale("answer %lld %s", static_cast<long long>(r), Quote(s).c_str());
}

std::string ScriptRunner::Vendor(const Args&) {
  VstIntPtr r = 0;
  std::string s = GetText(effGetVendorString, 0, TextKind::VendorProduct, "effGetVendorString", &r);
  return FormatCLocale("answer %lld %s", static_cast<long long>(r), Quote(s).c_str());
}

std::string ScriptRunner::Product(const Args&) {
  VstIntPtr r = 0;
  std::string s = GetText(effGetProductString, 0, TextKind::VendorProduct, "effGetProductString", &r);
  return FormatCLocale("answer %lld %s", static_cast<long long>(r), Quote(s).c_str());
}

std::string ScriptRunner::VendorVersion(const Args&) {
  RequireOpen();
  return std::to_string(m_host.Dispatch(effGetVendorVersion));
}

std::string ScriptRunner::Category(const Args&) {
  RequireOpen();
  return std::to_string(m_host.Dispatch(effGetPlugCategory));
}

std::string ScriptRunner::VstVersion(const Args&) {
  RequireOpen();
  return std::to_string(m_host.Dispatch(effGetVstVersion));
}

std::string ScriptRunner::Info(const Args&) {
  RequireOpen();
  // Read afresh from the record, so changes the plug-in made since it was opened, for example to
  // its channels or delay, are visible.
  AEffect* e = m_host.Effect();
  return FormatCLocale("uniqueID '%s' version %d programs %d params %d inputs %d outputs %d flags 0x%X initialDelay %d",
                       FourCC(e->uniqueID).c_str(), e->version, e->numPrograms, e->numParams, e->numInputs,
                       e->numOutputs, static_cast<unsigned>(e->flags), e->initialDelay);
}

// Without a window id and with DISPLAY set, "open" makes twhost's own window and hands its id to
// the plug-in. With an id, or without a display, the id goes straight to the plug-in, 0 when none
// is given. Snapshots and input work only on the own window.
std::string ScriptRunner::Editor(const Args& a) {
  // The X server's tree needs no plug-in: what one left behind shows after it closed.
  if (a[0] == "tree") {
    if (a.size() > 2 || (a.size() == 2 && a[1] != "root")) throw ScriptError("usage: editor tree [root]");
    if (!std::getenv("DISPLAY")) throw ScriptError("editor tree needs a display");
    try {
      return m_editorWindow.Tree(a.size() == 2);
    } catch (const std::exception& e) {
      throw ScriptError(e.what());
    }
  }
  RequireOpen();
  if (a[0] == "rect") {
    // The plug-in fills in a pointer to its own rectangle, so a null pointer afterwards means it
    // has none, whatever it answered.
    ERect* rect = nullptr;
    VstIntPtr r = m_host.Dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) return FormatCLocale("answer %lld, no rectangle", static_cast<long long>(r));
    return FormatCLocale("answer %lld, top %d left %d bottom %d right %d", static_cast<long long>(r), rect->top,
                         rect->left, rect->bottom, rect->right);
  }
  if (a[0] == "open" && a.size() == 1 && std::getenv("DISPLAY")) {
    // As a real host: a top-level window of our own, sized by the editor's rectangle.
    ERect* rect = nullptr;
    m_host.Dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) throw ScriptError("the editor has no rectangle");
    try {
      // A rectangle with left 0, top 0, right 400 and bottom 300 makes a window of 400 by 300. An
      // empty one is refused by the window and becomes a ScriptError.
      m_editorWindow.Open(rect->right - rect->left, rect->bottom - rect->top);
    } catch (const std::exception& e) {
      throw ScriptError(e.what());
    }
    // The window must exist before this call, as the plug-in makes its own window a child of it.
    VstIntPtr r = m_host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(m_editorWindow.GetWindowId()));
    return FormatCLocale("answer %lld", static_cast<long long>(r));
  }
  if (a[0] == "snapshot" || a[0] == "mouse" || a[0] == "key" || a[0] == "type") return EditorWindowCommand(a);
  if (a[0] == "open") {
    int64_t window = a.size() == 2 ? ParseInteger(a[1], "window id") : 0;
    VstIntPtr r = m_host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<intptr_t>(window)));
    return FormatCLocale("answer %lld", static_cast<long long>(r));
  }
  if (a[0] == "close") {
    // The plug-in closes its editor first, because destroying the parent window would destroy the
    // plug-in's child window with it.
    VstIntPtr r = m_host.Dispatch(effEditClose);
    m_editorWindow.Close();
    return FormatCLocale("answer %lld", static_cast<long long>(r));
  }
  throw ScriptError("usage: editor rect|open [WINDOW]|close");
}

std::string ScriptRunner::EditorWindowCommand(const Args& a) {
  if (!m_editorWindow.IsOpen()) throw ScriptError("no editor window of twhost is open (editor open with a display)");
  try {
    if (a[0] == "snapshot") {
      if (a.size() != 2) throw ScriptError("usage: editor snapshot FILE.png");
      // Gives the plug-in a chance to draw pending changes before the pixels are read.
      Idle(Args());
      return m_editorWindow.Snapshot(a[1]);
    }
    if (a[0] == "mouse") {
      if (a.size() < 4 || a.size() > 5) throw ScriptError("usage: editor mouse down|up|move|rdown|rup|dbl|wheel X Y [N]");
      // Without a count, a wheel action turns by one notch.
      const int count = a.size() == 5 ? static_cast<int>(ParseInteger(a[4], "count")) : 1;
      m_editorWindow.Mouse(a[1], static_cast<int>(ParseInteger(a[2], "x")), static_cast<int>(ParseInteger(a[3], "y")),
                           count);
      return "sent";
    }
    if (a[0] == "key") {
      if (a.size() != 3) throw ScriptError("usage: editor key down|up KEY");
      m_editorWindow.Key(a[1], a[2]);
      return "sent";
    }
    std::string text;
    // The script was split into words, so they are joined again with single spaces.
    for (size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
    m_editorWindow.Type(text);
    return "sent";
  } catch (const ScriptError&) {
    // Usage errors pass unchanged; the clause below translates what the window and its session
    // throw.
    throw;
  } catch (const std::exception& e) {
    throw ScriptError(e.what());
  }
}

// Sends both the editor's and the plug-in's idle call, whether or not an editor is open. Snapshot
// and FullCycle call it directly and ignore the text it returns.
std::string ScriptRunner::Idle(const Args&) {
  RequireOpen();
  m_host.Dispatch(effEditIdle);
  m_host.Dispatch(effIdle);
  return "done";
}

// The start and the end of a run of blocks, which some hosts announce around their process calls.
std::string ScriptRunner::Processing(const Args& a) {
  RequireOpen();
  if (a[0] != "start" && a[0] != "stop") throw ScriptError("usage: processing start|stop");
  return std::to_string(m_host.Dispatch(a[0] == "start" ? effStartProcess : effStopProcess));
}

// Changes the answers to the plug-in's callbacks. They are read at each callback, so a setting
// works from the next one on, with or without an open plug-in. The vendor and product texts are
// cut to leave room for a terminator, and "playing" goes through SetPlaying so that the plug-in is
// told of the change.
std::string ScriptRunner::HostSetting(const Args& a) {
  HostAnswers& h = m_host.Answers();
  const std::string& what = a[0];
  if (a.size() != 2) throw ScriptError("usage: host SETTING VALUE");
  const std::string& v = a[1];
  if (what == "version") h.version = ParseIndex(v, "version");
  else if (what == "vendor") h.vendorString = v.substr(0, kVstMaxVendorStrLen - 1);
  else if (what == "product") h.productString = v.substr(0, kVstMaxProductStrLen - 1);
  else if (what == "vendorversion") h.vendorVersion = ParseIndex(v, "vendor version");
  else if (what == "processlevel") h.processLevel = v == "auto" ? -1 : ParseIndex(v, "process level");
  else if (what == "automation") h.automationState = ParseIndex(v, "automation state");
  else if (what == "tempo") h.tempo = ParseNumber(v, "tempo");
  else if (what == "playing") m_host.SetPlaying(ParseInteger(v, "playing flag") != 0);
  else if (what == "timeinfo") {
    if (v != "on" && v != "off") throw ScriptError("usage: host timeinfo on|off");
    h.timeInfo = v == "on";
  } else if (what == "textsize") {
    if (v == "official") {
      // Zero makes TextSize go back to the sizes for each kind of text.
      m_textSize = 0;
    } else {
      int64_t size = ParseInteger(v, "text size");
      // The smallest size, 1, leaves room for the terminator only.
      if (size < 1 || size > 65536) throw ScriptError("text size out of range: " + v);
      m_textSize = static_cast<size_t>(size);
    }
  } else {
    throw ScriptError("unknown host setting " + what);
  }
  return what + " " + v;
}

std::string ScriptRunner::HostLog(const Args& a) {
  if (a.size() == 1 && a[0] == "midi") {
    // Every MIDI event the plug-in sent: offset and bytes in hexadecimal.
    std::vector<ReceivedMidi> events = m_host.ReceivedMidiSnapshot();
    // This counts the MIDI events kept since the last clear, whereas the summary below gives a
    // running total that includes other event types.
    std::string result = FormatCLocale("%zu MIDI events", events.size());
    for (const ReceivedMidi& e : events)
      result += FormatCLocale(", %d:%02X %02X %02X", e.deltaFrames, e.bytes[0], e.bytes[1], e.bytes[2]);
    return result;
  }
  if (a.size() == 1) {
    if (a[0] != "clear") throw ScriptError("usage: hostlog [clear|midi]");
    m_host.ClearLog();
    return "cleared";
  }
  std::vector<HostCallRecord> log = m_host.LogSnapshot();
  std::map<std::string, size_t> counts;
  size_t offMain = 0;
  for (const HostCallRecord& r : log) {
    const char* name = HostedPlugin::HostOpcodeName(r.opcode);
    // Opcodes without a name are counted under their number, such as opcode99, so that different
    // ones do not merge into a single entry.
    counts[std::strcmp(name, "Other") ? name : "opcode" + std::to_string(r.opcode)]++;
    if (!r.onMainThread) ++offMain;
  }
  std::string result = FormatCLocale("%zu calls (%zu off the main thread), %zu MIDI events received", log.size(), offMain,
                                     m_host.ReceivedEventCount());
  // The map keeps the names sorted, so the same calls give the same line in whatever order they
  // came.
  for (const auto& [name, count] : counts) result += FormatCLocale(", %s %zu", name.c_str(), count);
  return result;
}

std::string ScriptRunner::Thread(const Args& a) {
  if (a[0] != "on" && a[0] != "off") throw ScriptError("usage: thread on|off");
  // Affects only the block loop in Process; other commands stay on the calling thread.
  m_threaded = a[0] == "on";
  return a[0];
}

std::string ScriptRunner::Echo(const Args& a) {
  std::string s;
  for (const std::string& w : a) s += (s.empty() ? "" : " ") + w;
  return s;
}

std::string ScriptRunner::Resources(const Args&) { return ProcessResources::Now().Text(); }

std::string ScriptRunner::Wait(const Args& a) {
  const int64_t ms = ParseInteger(a[0], "wait time");
  if (ms < 0 || ms > 60000) throw ScriptError("wait time out of range (0 to 60000 ms): " + a[0]);
  // Blocks the calling thread, so the plug-in gets no idle calls from twhost during the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return "waited " + std::to_string(ms) + " ms";
}

std::string ScriptRunner::Cycles(const Args& original) {
  Args a = original;
  // Also removes the flag from a, which the size check below depends on.
  const bool full = TakeOptions(a, {}, {"--full"}).count("--full") > 0;
  if (a.size() != 2) throw ScriptError("usage: cycles N PATH [--full]");
  int64_t count = ParseInteger(a[0], "cycle count");
  if (count < 0) throw ScriptError("cycle count out of range: " + a[0]);
  // The first cycle's open would close that plug-in without a word, so the script has to do it.
  if (m_host.IsOpen()) throw ScriptError("close the open plug-in before cycles");
  m_pendingMidi.clear();
  int64_t editors = 0;
  for (int64_t i = 0; i < count; ++i) {
    try {
      if (full) {
        editors += FullCycle(a[1]) ? 1 : 0;
      } else {
        std::string error;
        if (!m_host.Open(a[1], error)) throw ScriptError(error);
        m_host.Close();
      }
    } catch (const std::exception& e) {
      // Cleans up from whatever step failed, in the order of a normal end: the plug-in's editor,
      // its window, then the plug-in. The window's state tells whether an editor may be open.
      if (m_editorWindow.IsOpen() && m_host.IsOpen()) m_host.Dispatch(effEditClose);
      m_editorWindow.Close();
      if (m_host.IsOpen()) m_host.Close();
      m_pendingMidi.clear();
      // Cycles count from 0, so "cycle 0" means that the first one failed.
      throw ScriptError(FormatCLocale("cycle %lld: %s", static_cast<long long>(i), e.what()));
    }
    m_host.ClearLog();  // the host's own record of callbacks would grow with every cycle
  }
  m_pendingMidi.clear();
  if (!full) return FormatCLocale("%lld cycles", static_cast<long long>(count));
  return FormatCLocale("%lld full cycles, %lld with the editor", static_cast<long long>(count),
                       static_cast<long long>(editors));
}

// Runs one plug-in through a whole session by calling the command handlers, whose errors pass on
// to Cycles for cleaning up. The result tells whether the editor took part. The sample rate and
// block size set here stay in force afterwards.
bool ScriptRunner::FullCycle(const std::string& path) {
  Open({path});
  SampleRate({"44100"});
  BlockSize({"256"});
  Resume({});
  // A note inside the first block and its release inside the third.
  Midi({"10", "0x90", "60", "100"});
  // Blocks of 256 put offset 600 at 88 within the third block.
  Midi({"600", "0x80", "60", "0"});
  // Four blocks of 256 frames, so both events are delivered and none stays queued.
  Process({"1024"});
  const bool hasEditor = (m_host.Effect()->flags & effFlagsHasEditor) != 0;
  if (hasEditor) {
    if (!std::getenv("DISPLAY")) throw ScriptError("full cycles of a plug-in with an editor need a display");
    const std::string answer = Editor({"open"});
    // Only an answer of exactly 1 counts as an opened editor, compared in the text form that the
    // command returns.
    if (answer != "answer 1") throw ScriptError("effEditOpen: " + answer);
    // A click and a drag in the middle of the editor, then the plug-in's idle time to take them.
    const int x = m_editorWindow.Width() / 2, y = m_editorWindow.Height() / 2;
    EditorWindowCommand({"mouse", "move", std::to_string(x), std::to_string(y)});
    EditorWindowCommand({"mouse", "down", std::to_string(x), std::to_string(y)});
    EditorWindowCommand({"mouse", "move", std::to_string(x + 3), std::to_string(y + 2)});
    EditorWindowCommand({"mouse", "up", std::to_string(x + 3), std::to_string(y + 2)});
    Idle({});
    // One more block, so that whatever the clicks changed is also rendered while the editor is
    // open.
    Process({"256"});
    Editor({"close"});
  }
  Suspend({});
  Close({});
  return hasEditor;
}

// Renders blocks on the calling thread while a second one keeps changing parameters and programs,
// as a host's GUI does. The arguments are those of process. With "thread on" the blocks run on a
// worker of their own beside the control thread.
std::string ScriptRunner::Race(const Args& a) {
  RequireOpen();
  AEffect* e = m_host.Effect();
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  // The second thread only sets this flag, since an exception leaving it would end the process; it
  // is turned into an error after the join.
  std::atomic<bool> overrun{false};
  std::atomic<uint64_t> parameterChanges{0};
  std::atomic<uint64_t> programChanges{0};
  // A host's GUI thread: parameter values and texts, program changes and names, all the time.
  std::thread control([&] {
    started = true;
    for (uint64_t n = 0; !stop.load(); ++n) {
      if (e->numParams > 0) {
        // Walks through the parameters in turn, starting over after the last.
        const VstInt32 index = static_cast<VstInt32>(n % static_cast<uint64_t>(e->numParams));
        // Values step from 0.00 to 1.00 and start again: n = 150 gives 150 % 101 = 49, so 0.49.
        e->setParameter(e, index, static_cast<float>(n % 101) / 100.0f);
        (void)e->getParameter(e, index);
        GuardedBuffer text(TextSize(TextKind::ParamText));
        m_host.Dispatch(effGetParamDisplay, index, 0, text.Text());
        if (!text.Intact()) overrun = true;
        ++parameterChanges;
      }
      if (e->numPrograms > 0 && n % 4 == 0) {
        m_host.Dispatch(effBeginSetProgram);
        // Programs change on every fourth pass and also go in turn: with 8 programs, n = 12
        // selects program 3.
        m_host.Dispatch(effSetProgram, 0, static_cast<VstIntPtr>((n / 4) % static_cast<uint64_t>(e->numPrograms)));
        m_host.Dispatch(effEndSetProgram);
        GuardedBuffer name(TextSize(TextKind::ProgramName));
        m_host.Dispatch(effGetProgramName, 0, 0, name.Text());
        if (!name.Intact()) overrun = true;
        ++programChanges;
      }
    }
  });
  while (!started.load()) std::this_thread::yield();
  // The blocks are rendered again until the second thread has made a few changes of each kind
  // alongside them (a slow build, such as one under a sanitizer, makes fewer per round).
  constexpr uint64_t kWantedChanges = 16;
  // Ends the repetition even if the second thread hardly gets to run.
  constexpr int kMaxRounds = 100;
  std::string result;
  int rounds = 0;
  try {
    // Rendering goes on until there are at least 16 parameter changes and 16 / 4 = 4 program
    // changes; a kind the plug-in does not have is not waited for. Only the last round's text is
    // kept.
    do {
      result = Process(a);
      ++rounds;
    } while (rounds < kMaxRounds && ((e->numParams > 0 && parameterChanges.load() < kWantedChanges) ||
                                     (e->numPrograms > 0 && programChanges.load() < kWantedChanges / 4)));
  } catch (...) {
    // The thread must be stopped and joined before the error passes on: destroying a std::thread
    // that is still joinable ends the process, and the thread uses locals of this function.
    stop = true;
    control.join();
    throw;
  }
  stop = true;
  control.join();
  // Read after the join, so an overrun in the thread's last pass counts as well.
  if (overrun) throw ScriptError("the plug-in wrote outside a text buffer of the second thread");
  return result + FormatCLocale("; %d rounds, %llu parameter and %llu program changes from a second thread", rounds,
                                static_cast<unsigned long long>(parameterChanges.load()),
                                static_cast<unsigned long long>(programChanges.load()));
}
