/*
 * Runs a line-based script against one engine component, setting its inputs, firing them, reading
 * its outputs and recording its audio. The new command builds a synth around the component and
 * links a sink to its outputs; a source is made for an input the first time the script touches it.
 * Values are pulled through the R2L getters, from the component by Print and from the sources by
 * whatever reads the linked inputs. Firings are pushed the other way into the sink, which calls
 * PrintFiring. Pump moves the UI loop's clock along with real time, so commands that need time to
 * pass go through it.
 */
#include "tools/twio/IoScript.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/runtime/SyncInst.h"
#include "engine/runtime/TimedEventQueue.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/Synth.h"
#include "engine/synth/SynthAudioBinding.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/UiLoop.h"
#include "tools/twio/ValueForms.h"

// A value source: one output of the input's type that answers the value last set.
class CTwioSource : public CInst {
 public:
  // The output takes its type once, here. Set compares against it later and refuses a value of
  // another type for the same input.
  CTwioSource(CInstCustom* parent, int type) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(type);
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  float R2L_GetFloat(TriggerId, int) override { return value.value; }
  int32_t R2L_GetInt(TriggerId, int) override { return value.number; }
  bool R2L_GetBoolean(TriggerId, int) override { return value.flag; }
  CString R2L_GetString(TriggerId, int) override { return value.text; }
  // The area and array getters lend pointers into value. The source keeps ownership, and a later
  // set changes what they point at.
  AreaValue* R2L_GetArea(TriggerId, int) override { return &value.area; }
  FloatArray* R2L_GetFloatArray(TriggerId, int) override { return &value.floats; }
  IntArray* R2L_GetIntArray(TriggerId, int) override { return &value.ints; }
  StringArray* R2L_GetStringArray(TriggerId, int) override { return &value.strings; }
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId, int) override { return value.bitmap.get(); }
  int Type() { return GetOutputAt(0)->GetDataType(); }

  ParsedValue value;
};

// Watches every output: input k is linked to output k.
class CTwioSink : public CInst {
 public:
  using Notice = void (CIoScript::*)(int, unsigned);
  CTwioSink(CInstCustom* parent, CIoScript* script, Notice notice)
      : CInst(0, parent->GetSynth(), parent, 0, 0), m_script(script), m_notice(notice) {}
  CConnectorIn* AddIn(int type) {
    // The index is the input count before the push, so the first call makes input 0. AddIn must be
    // called in output order for input k to stand for output k. The last argument runs 1, 3, 5 and
    // so on.
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 1));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  bool TriggerOnLinkChange(int) override { return false; }
  // i is the sink's own input number, which is also the number of the component's output that
  // fired.
  void L2R_TriggerId(TriggerId id, int i) override { (m_script->*m_notice)(i, id); }

 private:
  CIoScript* m_script;
  Notice m_notice;
};

namespace {

// Both ends are told only once the link exists. The input may fire during these calls, which is
// what LinkSource looks for.
CLink* Connect(CInstCustom* root, CConnectorOut* output, CConnectorIn* input) {
  CLink* link = root->LinkConnectors(output, input);
  output->OnLinksChanged();
  input->OnLinksChanged();
  return link;
}

// Accepts a whole word holding a decimal number from 0 to 100000; "12x" and "-1" fail and leave
// *index as it was. Times in milliseconds are read here too, so a single run or wait is limited to
// 100 seconds.
bool ReadIndex(std::istringstream& words, int* index) {
  std::string word;
  if (!(words >> word)) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end != 0 || v < 0 || v > 100000) return false;
  *index = static_cast<int>(v);
  return true;
}

// The rest of the line after the words read, without leading blanks.
std::string Rest(std::istringstream& words) {
  // Only the start is trimmed; trailing blanks stay part of the result.
  std::string rest;
  std::getline(words, rest);
  const size_t start = rest.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : rest.substr(start);
}

// Splits "VALUE [MS]" where VALUE may be quoted with blanks inside.
void SplitValueAndTime(const std::string& rest, std::string* value, std::string* time) {
  // end becomes the position just after the value. From "a b" 500, with the quotes typed in the
  // script, the value is "a b" with its quotes and the time is 500. The quotes are kept because
  // Wait compares with Print's quoted form. Without a closing quote the whole rest is the value
  // and the time is empty.
  size_t end = 0;
  if (!rest.empty() && rest[0] == '"') {
    for (end = 1; end < rest.size(); ++end) {
      // Skips the character after a backslash, so an escaped quote does not end the value.
      if (rest[end] == '\\') {
        ++end;
      } else if (rest[end] == '"') {
        ++end;
        break;
      }
    }
  } else {
    end = rest.find_first_of(" \t");
    if (end == std::string::npos) end = rest.size();
  }
  *value = rest.substr(0, end);
  const size_t start = rest.find_first_not_of(" \t", end);
  *time = start == std::string::npos ? std::string() : rest.substr(start);
}

}  // namespace

CIoScript::CIoScript() {
  CTimedEventQueue::DefaultOptions().tickThread = false;
  UiLoop& loop = UiLoop::Instance();
  // The loop is started in manual mode with the current time, and Pump then advances it. A loop
  // that already runs is left as it is.
  if (!loop.IsRunning()) loop.StartManual(loop.NowMs());
  // Shutting down first makes the queue start from a stopped state, whatever ran before.
  CSyncEventQueue::Instance().Shutdown();
  CSyncEventQueue::Instance().Start();
}

// The engine goes first, while the event queue and the UI loop it may still use are running.
CIoScript::~CIoScript() {
  DropEngine();
  CSyncEventQueue::Instance().Shutdown();
  UiLoop::Instance().Stop();
}

// The sources, the sink and the component are plain pointers to objects placed in the synth's root
// module. They are forgotten before the synth is destroyed, so none is left dangling. Firing
// counts start again from zero with the next component.
void CIoScript::DropEngine() {
  m_sources.clear();
  m_fireCounts.clear();
  m_sink = nullptr;
  m_inst = nullptr;
  m_synth.reset();
}

// Returns 0 when the script ran to its end, 1 at the first failed line, and 2 when New found that
// the type is not built. In the last case New has printed its own message, so no line report
// follows. Blank and comment lines count towards the reported line number.
int CIoScript::Run(std::istream& script) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    // Scripts with CR LF line ends would otherwise pass the CR on through Rest as part of a value
    // or file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string reason;
    if (!Execute(line.substr(start), &reason)) {
      if (m_exit == 2) return 2;
      std::fprintf(stdout, "twio: line %d: %s\n", number, reason.c_str());
      std::fflush(stdout);
      return 1;
    }
    // Flushed after each command, so a program reading through a pipe sees the results as they
    // come.
    std::fflush(stdout);
  }
  return 0;
}

// Dispatches on the first word. Failures use the comma operator: the assignment to *reason runs
// first, then false is returned.
bool CIoScript::Execute(const std::string& line, std::string* reason) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "new") {
    int type = 0;
    if (!ReadIndex(words, &type)) return *reason = "new needs a type number", false;
    return New(type, reason);
  }
  if (command == "run") {
    int ms = 0;
    if (!ReadIndex(words, &ms)) return *reason = "run needs milliseconds", false;
    Pump(ms);
    return true;
  }
  // new and run work without a component and are handled above. The commands below use m_inst
  // without testing it again.
  if (!m_inst) return *reason = "no component: start with new TYPE", false;
  int pin = 0;
  if (command == "set" || command == "send") {
    if (!ReadIndex(words, &pin)) return *reason = command + " needs an input number", false;
    // set and send differ only in the fire flag.
    return Set(pin, Rest(words), command == "send", reason);
  }
  if (command == "trigger") {
    if (!ReadIndex(words, &pin)) return *reason = "trigger needs an input number", false;
    return Trigger(pin, reason);
  }
  if (command == "print") {
    if (!ReadIndex(words, &pin)) return *reason = "print needs an output number", false;
    std::string text;
    if (!Print(pin, &text, reason)) return false;
    std::printf("%d = %s\n", pin, text.c_str());
    return true;
  }
  if (command == "wait") {
    if (!ReadIndex(words, &pin)) return *reason = "wait needs an output number", false;
    std::string value, time;
    SplitValueAndTime(Rest(words), &value, &time);
    // Without a time, wait gives up after 10 seconds.
    int ms = 10000;
    if (!time.empty()) {
      std::istringstream t(time);
      if (!ReadIndex(t, &ms)) return *reason = "bad time " + time, false;
    }
    return Wait(pin, value, ms, reason);
  }
  if (command == "audio") {
    std::string secondsWord, file;
    if (!(words >> secondsWord >> file)) return *reason = "audio needs seconds and a file name", false;
    char* end = nullptr;
    const double seconds = ParseDoubleCLocale(secondsWord.c_str(), &end);
    // Written as a negated comparison so that NaN is refused as well as zero and negative values.
    // The upper limit is one hour.
    if (*end != 0 || !(seconds > 0.0) || seconds > 3600.0) return *reason = "bad seconds " + secondsWord, false;
    int frames = 512;
    std::string blockWord;
    if (words >> blockWord) {
      std::istringstream b(blockWord);
      // A block of 0 frames would keep the loop in Audio from ever advancing.
      if (!ReadIndex(b, &frames) || frames < 1) return *reason = "bad block size " + blockWord, false;
    }
    return Audio(seconds, file, frames, reason);
  }
  if (command == "pixel") {
    int x = 0, y = 0;
    if (!ReadIndex(words, &pin) || !ReadIndex(words, &x) || !ReadIndex(words, &y)) {
      return *reason = "pixel needs an output number, x and y", false;
    }
    return Pixel(pin, x, y, reason);
  }
  if (command == "save") {
    if (!ReadIndex(words, &pin)) return *reason = "save needs an output number", false;
    // The name is the rest of the line and may contain blanks, whereas audio takes its file name
    // as a single word.
    const std::string file = Rest(words);
    if (file.empty()) return *reason = "save needs a file name", false;
    return Save(pin, file, reason);
  }
  *reason = "unknown command " + command;
  return false;
}

bool CIoScript::New(int type, std::string* reason) {
  // The old component goes before the new type is checked, so a failed new leaves none behind.
  DropEngine();
  // The range is tested first, so HasClass is asked only about numbers inside the table.
  if (type < 1 || type >= CPrimitiveFactoryTable::kSlots || !GetPrimitiveFactoryTable()->HasClass(type)) {
    std::printf("twio: type %d is not built\n", type);
    // Makes Run return 2 instead of 1, so a caller can tell a type that is not built from a failed
    // script.
    m_exit = 2;
    *reason = "not built";
    return false;
  }
  m_synth = std::make_unique<CSynth>();
  m_synth->SetSampleRateValue(44100.0f);
  CInstCustom* root = m_synth->GetRootModule();
  m_inst = CreatePrimitive(type, m_synth.get(), root, 20, 20);
  if (!m_inst) {
    *reason = "the factory made nothing for type " + std::to_string(type);
    return false;
  }
  root->GetContents()->AddChild(m_inst);
  m_sink = new CTwioSink(root, this, &CIoScript::PrintFiring);
  root->GetContents()->AddChild(m_sink);
  // Goes through the outputs in order, which gives each sink input the number of its output. Any
  // firing after this point is printed, including those caused by the first set.
  for (int k = 0; k < m_inst->GetOutputCount(); ++k) {
    CConnectorOut* out = m_inst->GetOutputAt(static_cast<int16_t>(k));
    Connect(root, out, m_sink->AddIn(out->GetDataType()));
  }
  // Work queued while linking is done before the next script line runs.
  UiLoop::Instance().RunPending();
  return true;
}

// Parses the text by the input's data type and stores it in the input's source, making and linking
// that source on first use. Later calls only replace the stored value, so a repeated set causes no
// firing of its own, while send fires the source's output.
bool CIoScript::Set(int input, const std::string& form, bool fire, std::string* reason) {
  CConnectorIn* in = input < m_inst->GetInputCount() ? m_inst->GetInput(input) : nullptr;
  if (!in) return *reason = "no input " + std::to_string(input), false;
  ParsedValue value;
  if (!ParseValue(in->GetDataType(), form, &value, reason)) return false;
  auto found = m_sources.find(input);
  if (found != m_sources.end() && found->second->Type() != value.type) {
    return *reason = "input " + std::to_string(input) + " already has a source of another type", false;
  }
  bool linkFired = false;
  if (found == m_sources.end()) {
    CInstCustom* root = m_synth->GetRootModule();
    auto* source = new CTwioSource(root, value.type);
    // The value must be in place before linking, because the link may fire the input and the
    // component may read it at once.
    source->value = value;
    root->GetContents()->AddChild(source);
    m_sources[input] = source;
    linkFired = LinkSource(source, in);  // the link-change rule applies
  } else {
    found->second->value = value;
  }
  // A send that has just made the link may already have fired the input through it; firing again
  // would count one send twice. From the second send on there is no new link, so the trigger is
  // always sent here.
  if (fire && !linkFired) m_sources[input]->GetOutputAt(0)->Trigger(m_synth->NextTriggerId());
  UiLoop::Instance().RunPending();
  return true;
}

// Returns whether making the link alone delivered an event to the input, found by comparing its
// event count before and after.
bool CIoScript::LinkSource(CTwioSource* source, CConnectorIn* in) {
  const uint64_t before = in->GetEventCount();
  Connect(m_synth->GetRootModule(), source->GetOutputAt(0), in);
  return in->GetEventCount() != before;
}

// An input that already has a source keeps its value and is just fired. Otherwise a source with a
// default value of the input's type is made first.
bool CIoScript::Trigger(int input, std::string* reason) {
  CConnectorIn* in = input < m_inst->GetInputCount() ? m_inst->GetInput(input) : nullptr;
  if (!in) return *reason = "no input " + std::to_string(input), false;
  auto found = m_sources.find(input);
  bool linkFired = false;
  if (found == m_sources.end()) {
    CInstCustom* root = m_synth->GetRootModule();
    auto* source = new CTwioSource(root, in->GetDataType());
    root->GetContents()->AddChild(source);
    found = m_sources.emplace(input, source).first;
    linkFired = LinkSource(source, in);
  }
  // The first trigger may have come with the new link already: the input fires once.
  if (!linkFired) found->second->GetOutputAt(0)->Trigger(m_synth->NextTriggerId());
  UiLoop::Instance().RunPending();
  return true;
}

// Turns the output's current value into text, asking the component afresh under a new trigger id.
// The print command, Wait and PrintFiring all use it, so they show the same forms. Returns false
// for an output number out of range or a type without a text form.
bool CIoScript::Print(int output, std::string* text, std::string* reason) {
  CConnectorOut* out = output < m_inst->GetOutputCount() ? m_inst->GetOutputAt(static_cast<int16_t>(output)) : nullptr;
  if (!out) return *reason = "no output " + std::to_string(output), false;
  const TriggerId id = m_synth->NextTriggerId();
  const int o = output;
  switch (out->GetDataType()) {
    case CT_Boolean:
    case CT_BooleanDisabled: *text = m_inst->R2L_GetBoolean(id, o) ? "1" : "0"; return true;
    case CT_Int: *text = std::to_string(m_inst->R2L_GetInt(id, o)); return true;
    case CT_Float:
    case CT_FloatDisabled: *text = FloatForm(m_inst->R2L_GetFloat(id, o)); return true;
    case CT_String: *text = QuoteText(m_inst->R2L_GetString(id, o).str()); return true;
    // A trigger output has no value, so its text is the number of firings since new, counted by
    // PrintFiring. That lets "wait 0 3" wait for the third firing of output 0.
    case CT_Trigger: *text = std::to_string(m_fireCounts[output]); return true;
    case CT_Area: {
      const AreaValue* a = m_inst->R2L_GetArea(id, o);
      // A null area prints like a default one.
      const AreaValue area = a ? *a : AreaValue();
      *text = FloatForm(area.X) + "," + FloatForm(area.Y) + "," + FloatForm(area.Width) + "," + FloatForm(area.Height);
      return true;
    }
    case CT_Bitmap: {
      // Only the size is given, as in 64x32; Pixel and Save get at the contents.
      Gdiplus::Bitmap* bitmap = m_inst->R2L_GetBitmap(id, o);
      *text = bitmap ? std::to_string(bitmap->GetWidth()) + "x" + std::to_string(bitmap->GetHeight()) : "null";
      return true;
    }
    case CT_FloatArray:
    case CT_IntArray:
    case CT_StringArray: {
      std::string items;
      const int type = out->GetDataType();
      size_t count = 0;
      // The postfix count++ is 0 for the first item only, so the bar goes between items: 1, 2 and
      // 3 give [1|2|3]. An empty array and a null one both give [].
      auto add = [&](const std::string& item) { items += (count++ ? "|" : "") + item; };
      if (type == CT_FloatArray) {
        if (const FloatArray* a = m_inst->R2L_GetFloatArray(id, o)) for (float v : *a) add(FloatForm(v));
      } else if (type == CT_IntArray) {
        if (const IntArray* a = m_inst->R2L_GetIntArray(id, o)) for (int32_t v : *a) add(std::to_string(v));
      } else if (const StringArray* a = m_inst->R2L_GetStringArray(id, o)) {
        for (const CString& v : *a) add(QuoteText(v.str()));
      }
      *text = "[" + items + "]";
      return true;
    }
    default: *reason = "outputs of type " + std::to_string(out->GetDataType()) + " have no text form"; return false;
  }
}

bool CIoScript::Pixel(int output, int x, int y, std::string* reason) {
  CConnectorOut* out = output < m_inst->GetOutputCount() ? m_inst->GetOutputAt(static_cast<int16_t>(output)) : nullptr;
  if (!out || out->GetDataType() != CT_Bitmap) return *reason = "output " + std::to_string(output) + " is no bitmap", false;
  Gdiplus::Bitmap* bitmap = m_inst->R2L_GetBitmap(m_synth->NextTriggerId(), output);
  if (!bitmap) return *reason = "output " + std::to_string(output) + " has no bitmap", false;
  // ReadIndex has refused negative numbers, so only the upper edges need testing.
  if (x >= static_cast<int>(bitmap->GetWidth()) || y >= static_cast<int>(bitmap->GetHeight())) {
    return *reason = "pixel outside the bitmap", false;
  }
  const Gdiplus::Color c = bitmap->GetPixel(x, y);
  // The order is red, green, blue, alpha.
  std::printf("%d@%d,%d = %u,%u,%u,%u\n", output, x, y, c.GetR(), c.GetG(), c.GetB(), c.GetA());
  return true;
}

bool CIoScript::Save(int output, const std::string& file, std::string* reason) {
  CConnectorOut* out = output < m_inst->GetOutputCount() ? m_inst->GetOutputAt(static_cast<int16_t>(output)) : nullptr;
  if (!out || out->GetDataType() != CT_Bitmap) return *reason = "output " + std::to_string(output) + " is no bitmap", false;
  Gdiplus::Bitmap* bitmap = m_inst->R2L_GetBitmap(m_synth->NextTriggerId(), output);
  if (!bitmap) return *reason = "output " + std::to_string(output) + " has no bitmap", false;
  if (bitmap->SavePng(file) != Gdiplus::Ok) return *reason = "cannot write " + file, false;
  return true;
}

// Compares text exactly, so the script must write the value just as Print would, with strings
// quoted and floats in FloatForm's form.
bool CIoScript::Wait(int output, const std::string& value, int ms, std::string* reason) {
  std::string text;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (!Print(output, &text, reason)) return false;
    if (text == value) return true;
    // The deadline is tested after the comparison, so even a wait of 0 ms looks at the output
    // once, and text holds the last value seen for the message.
    if (Clock::now() >= end) break;
    Pump(1);
  }
  *reason = "output " + std::to_string(output) + " is " + text + ", not " + value;
  return false;
}

namespace {

// A RIFF WAVE file of 32-bit float samples, the channels interleaved.
bool WriteFloatWave(const std::string& file, const std::vector<std::vector<float>>& channels, int rate) {
  const uint32_t count = static_cast<uint32_t>(channels.size());
  // The length is taken from the first channel, so the others must be at least as long. Audio
  // makes them all the same size.
  const uint32_t frames = count ? static_cast<uint32_t>(channels[0].size()) : 0;
  const uint32_t dataBytes = frames * count * 4;
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // Counts everything after this field: WAVE, the fmt chunk's header and body, the data chunk's
  // header, and the samples.
  u32(4 + 8 + 16 + 8 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(static_cast<uint16_t>(count));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * count * 4);
  u16(static_cast<uint16_t>(count * 4));
  u16(32);
  out.write("data", 4);
  u32(dataBytes);
  // Frame by frame, one sample from each channel in turn, gives the interleaved order.
  for (uint32_t f = 0; f < frames; ++f)
    for (const std::vector<float>& c : channels) out.write(reinterpret_cast<const char*>(&c[f]), 4);
  return static_cast<bool>(out);
}

}  // namespace

// Each Mono output goes to a host output channel of its own; host blocks then run as a host's
// audio thread would call them, one block each block length of the real clock, with the UI loop
// running in between.
bool CIoScript::Audio(double seconds, const std::string& file, int blockFrames, std::string* reason) {
  std::vector<int> monos;
  for (int k = 0; k < m_inst->GetOutputCount(); ++k)
    if (m_inst->GetOutputAt(static_cast<int16_t>(k))->GetDataType() == CT_Mono) monos.push_back(k);
  if (monos.empty()) return *reason = "the component has no Mono output", false;
  CSynthAudio& audio = m_synth->GetAudio();
  // The outputs are attached and the streams compiled only when the synth has no host output yet.
  // A second audio command on the same component reuses them.
  if (!audio.GetVstOutput()) {
    for (int k : monos) {
      SVstChannelLink link;
      link.instance = m_inst;
      link.index = k;
      if (!m_synth->AttachVstAudioOutput(link, "Out")) return *reason = "no host output for output " + std::to_string(k), false;
    }
    // Compiled once, after the outputs have all been attached.
    m_synth->CompileAndInitStreams();
  }
  IAudioOutputProcessing* stage = audio.GetVstOutput() ? audio.GetVstOutput()->GetOutputStage() : nullptr;
  if (!stage || !stage->IsReady()) return *reason = "the stream code did not compile", false;

  const int rate = static_cast<int>(m_synth->GetSampleRate());
  // 0.1 seconds at 44100 Hz gives 4410 frames.
  const size_t total = static_cast<size_t>(std::llround(seconds * rate));
  std::vector<std::vector<float>> channels(monos.size(), std::vector<float>(total, 0.0f));
  // Holds one host block and is reused for each call. Its vectors are never resized, so the
  // pointers collected below stay valid.
  std::vector<std::vector<float>> block(monos.size(), std::vector<float>(static_cast<size_t>(blockFrames), 0.0f));
  std::vector<float*> pointers;
  for (std::vector<float>& c : block) pointers.push_back(c.data());
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (size_t done = 0; done < total;) {
    // The last block may be shorter: 4410 frames in blocks of 512 are eight full blocks and one of
    // 314.
    const size_t n = std::min(total - done, static_cast<size_t>(blockFrames));
    audio.ProcessVstBlock(nullptr, pointers.data(), 0, static_cast<int>(n), true);
    for (size_t c = 0; c < block.size(); ++c) std::memcpy(channels[c].data() + done, block[c].data(), n * sizeof(float));
    done += n;
    // The due time is worked out from the start and the total frames done, not added up block by
    // block, so rounding does not build up. After the first 512 frames at 44100 Hz it is 11609
    // microseconds.
    const Clock::time_point due = start + std::chrono::microseconds(static_cast<int64_t>(1e6 * static_cast<double>(done) / rate));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    // When the audio is running late, a pump of 0 ms still gives the UI loop one turn between
    // blocks.
    Pump(wait > 0 ? static_cast<int>(wait) : 0);
  }
  if (!WriteFloatWave(file, channels, rate)) return *reason = "cannot write " + file, false;
  return true;
}

// Runs the UI loop for ms milliseconds of real time. The body comes before the time test, so
// pending work is run at least once even for 0. Time spent outside Pump is not made up for, as
// last starts at the moment of entry.
void CIoScript::Pump(int ms) {
  UiLoop& loop = UiLoop::Instance();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  Clock::time_point last = Clock::now();
  do {
    const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
    if (step > 0) {
      loop.AdvanceBy(static_cast<uint64_t>(step));
      // last moves by the whole milliseconds handed over, not to the present, so fractions carry
      // on. If 1.6 ms have passed, the loop advances by 1 and the other 0.6 count towards the next
      // step.
      last += std::chrono::milliseconds(step);
    }
    loop.RunPending();
    if (Clock::now() >= end) break;
    // Short enough to catch each millisecond soon after it passes, while leaving the processor to
    // other threads.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  } while (true);
}

// Called by the sink while the output is firing, so the text shows the value at that moment.
void CIoScript::PrintFiring(int output, unsigned) {
  // Counted before printing, so the first firing of trigger output 0 reads "fire 0 1".
  ++m_fireCounts[output];
  std::string text, reason;
  // Outputs without a text form still get their line, with a question mark for the value.
  if (!Print(output, &text, &reason)) text = "?";
  std::printf("fire %d %s\n", output, text.c_str());
}
