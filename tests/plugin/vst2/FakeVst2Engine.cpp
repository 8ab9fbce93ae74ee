/*
 * Plays the engine behind the VST2 plugin with a small schematic: it loads one from an archive,
 * reports its pins and delay, echoes MIDI and answers audio blocks with silence. FakeSchematic's
 * Write and Read share one field order, except that LoadRootModule takes the leading type id
 * before it calls Read. The preset manager is created after that, so the preset calls work on
 * loaded data. Its host chunks are read completely into local variables before a program changes.
 */
#include "tests/plugin/vst2/FakeVst2Engine.h"

#include <algorithm>
#include <cstring>

#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/vst2/PluginHeader.h"
#include "engine/runtime/VstPlugin.h"

namespace {

// Upper limit for the list counts taken from an archive: 4096 still passes, 4097 throws.
constexpr uint32_t kMaxCount = 4096;

// Checks a count before a caller sizes a vector with it. elementSize is the fewest bytes one
// element can take, so a count that the remaining data cannot hold is refused as well.
uint32_t ReadCount(CArchive& ar, uint64_t elementSize) {
  uint32_t count = 0;
  ar >> count;
  if (count > kMaxCount) throw CTextException("File corrupted!");
  ar.CheckAvailable(count, elementSize);
  return count;
}

void WriteLabels(CArchive& ar, const std::vector<CString>& labels) {
  ar << static_cast<uint32_t>(labels.size());
  for (const CString& l : labels) ar << l;
}

std::vector<CString> ReadLabels(CArchive& ar) {
  std::vector<CString> labels(ReadCount(ar, 1));
  for (CString& l : labels) ar >> l;
  return labels;
}

}  // namespace

void FakeSchematic::Write(CArchive& ar) const {
  // The type id comes first because LoadRootModule has to check it before it can tell that the
  // rest is a schematic.
  ar << kFakeRootTypeId << label;
  WriteLabels(ar, inputLabels);
  WriteLabels(ar, outputLabels);
  ar << static_cast<uint8_t>(midiInput) << static_cast<uint8_t>(midiOutput) << static_cast<uint8_t>(midiThrough)
     << static_cast<uint8_t>(frontPanel) << delay << static_cast<uint8_t>(presetManager);
  ar << static_cast<uint32_t>(parameters.size());
  for (const FakeParameter& p : parameters) ar << p.name << p.label << p.value;
  WriteLabels(ar, programNames);
  // Writes a full grid, program by program, filling gaps with the parameter's present value. Read
  // expects exactly programs times parameters floats, for example 6 for two programs and three
  // parameters.
  for (size_t i = 0; i < programNames.size(); ++i)
    for (size_t j = 0; j < parameters.size(); ++j)
      ar << (i < programValues.size() && j < programValues[i].size() ? programValues[i][j] : parameters[j].value);
}

// Expects the archive just behind the type id.
void FakeSchematic::Read(CArchive& ar) {
  ar >> label;
  inputLabels = ReadLabels(ar);
  outputLabels = ReadLabels(ar);
  uint8_t in = 0, out = 0, through = 0, panel = 0, presets = 0;
  ar >> in >> out >> through >> panel >> delay >> presets;
  midiInput = in != 0;
  midiOutput = out != 0;
  midiThrough = through != 0;
  frontPanel = panel != 0;
  presetManager = presets != 0;
  // Six bytes is the least a parameter takes: two empty strings of one length byte each and a
  // four-byte float.
  parameters.assign(ReadCount(ar, 6), FakeParameter{});
  for (FakeParameter& p : parameters) ar >> p.name >> p.label >> p.value;
  programNames = ReadLabels(ar);
  // Both counts may be valid and their product still large, so the product is formed in 64 bits
  // and checked before the grid is allocated.
  ar.CheckAvailable(static_cast<uint64_t>(programNames.size()) * parameters.size(), 4);
  programValues.assign(programNames.size(), std::vector<float>(parameters.size(), 0.0f));
  for (auto& values : programValues)
    for (float& v : values) ar >> v;
}

// The smallest pool LoadBitmapPool accepts: a count of zero and no entries.
void WriteEmptyBitmapPool(CArchive& ar) { ar << static_cast<int32_t>(0); }

// --- Preset manager ------------------------------------------------------------------------

float CFakeVst2PresetManager::GetParameterValue(int32_t index) {
  return ValidParameter(index) ? m_s.parameters[static_cast<size_t>(index)].value : 0.0f;
}

void CFakeVst2PresetManager::SetParameterValue(int32_t index, float value) {
  if (!ValidParameter(index)) return;
  // Keeps values within 0 to 1, so 1.5 is stored as 1.
  m_s.parameters[static_cast<size_t>(index)].value = std::clamp(value, 0.0f, 1.0f);
  // Copies the change into the current program at once, so switching to another program does not
  // lose it.
  SaveCurrentProgram();
}

CString CFakeVst2PresetManager::GetParameterName(int32_t index) {
  return ValidParameter(index) ? m_s.parameters[static_cast<size_t>(index)].name : CString();
}

CString CFakeVst2PresetManager::GetParameterLabel(int32_t index) {
  return ValidParameter(index) ? m_s.parameters[static_cast<size_t>(index)].label : CString();
}

CString CFakeVst2PresetManager::GetParameterDisplay(int32_t index) {
  if (!ValidParameter(index)) return CString();
  CString text;
  // Three decimals, so 0.5 is shown as "0.500".
  text.Format("%.3f", m_s.parameters[static_cast<size_t>(index)].value);
  return text;
}

// Copies all parameter values into the current program's row, first bringing the row to the
// parameter count. An index outside the programs changes nothing.
void CFakeVst2PresetManager::SaveCurrentProgram() {
  if (m_current < 0 || static_cast<size_t>(m_current) >= m_s.programValues.size()) return;
  auto& values = m_s.programValues[static_cast<size_t>(m_current)];
  values.resize(m_s.parameters.size());
  for (size_t j = 0; j < m_s.parameters.size(); ++j) values[j] = m_s.parameters[j].value;
}

// Does not store the outgoing program, because edits are saved as they happen. If a row is shorter
// than the parameter list, the remaining parameters keep their values.
void CFakeVst2PresetManager::SetCurrentProgram(int32_t program) {
  if (program < 0 || static_cast<size_t>(program) >= m_s.programValues.size()) return;
  m_current = program;
  const auto& values = m_s.programValues[static_cast<size_t>(program)];
  for (size_t j = 0; j < m_s.parameters.size() && j < values.size(); ++j) m_s.parameters[j].value = values[j];
}

void CFakeVst2PresetManager::SetCurrentProgramName(const CString& name) {
  if (m_current >= 0 && static_cast<size_t>(m_current) < m_s.programNames.size())
    m_s.programNames[static_cast<size_t>(m_current)] = name;
}

CString CFakeVst2PresetManager::GetProgramName(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < m_s.programNames.size() ? m_s.programNames[static_cast<size_t>(index)]
                                                                            : CString();
}

// Lays out the prefix with an int32, a magic that differs between program and bank, then version,
// program count, current program, names and one record per parameter. SetHostChunk reads the same
// order, so the two must change together.
int32_t CFakeVst2PresetManager::GetHostChunk(void** data, bool isPreset) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.Write("/C/", 3);
    ar << static_cast<int32_t>(0);
    ar.Write(isPreset ? "TwCc" : "TwCa", 4);
    const int32_t programs = static_cast<int32_t>(m_s.programNames.size());
    // Version 2 is the form that includes the current program; SetHostChunk reads that field for
    // this version alone.
    ar << static_cast<int32_t>(2) << (isPreset ? 1 : programs) << m_current;
    if (isPreset)
      ar << GetProgramName(m_current);
    else
      for (const CString& n : m_s.programNames) ar << n;
    ar << static_cast<int32_t>(m_s.parameters.size());
    // A bank record holds one parameter across all programs, so the grid is written turned around.
    // This needs a row for each program and a value for each parameter, as Read sets them up.
    for (size_t j = 0; j < m_s.parameters.size(); ++j) {
      ar << static_cast<int32_t>(0);
      if (isPreset) {
        ar << m_s.parameters[j].value;
      } else {
        ar << programs;
        for (int32_t p = 0; p < programs; ++p) ar << m_s.programValues[static_cast<size_t>(p)][j];
      }
    }
    // Closing passes on what the archive still holds before the file's bytes are taken.
    ar.Close();
  }
  // The member keeps the bytes alive after the return; the caller's pointer holds until the next
  // call replaces them.
  m_chunk = file.Detach();
  *data = m_chunk.data();
  return static_cast<int32_t>(m_chunk.size());
}

// Returns 1 when the chunk was applied and 0 when it was refused. All checks and reads come before
// the first assignment to the schematic, so a refused or cut-off chunk leaves it as it was.
int32_t CFakeVst2PresetManager::SetHostChunk(void* data, int32_t size, bool isPreset) {
  try {
    CMemFile file(data, static_cast<size_t>(size));
    CArchive ar(&file, CArchive::load);
    char prefix[3] = {};
    // The prefix is optional. Data without it begins with the magic, so the position returns to 0;
    // the version behind a prefix is read and dropped.
    if (ar.Read(prefix, 3) == 3 && std::memcmp(prefix, "/C/", 3) == 0) {
      int32_t version = 0;
      ar >> version;
    } else {
      file.Seek(0, CFile::begin);
    }
    char magic[4] = {};
    ar.ReadExact(magic, 4);
    if (std::memcmp(magic, isPreset ? "TwCc" : "TwCa", 4) != 0) return 0;
    int32_t version = 0, programs = 0, current = 0;
    ar >> version >> programs;
    // For other versions current stays 0, so a bank then selects its first program.
    if (version == 2) ar >> current;
    const int32_t expected = isPreset ? 1 : static_cast<int32_t>(m_s.programNames.size());
    // Compared before the names vector is sized, so a negative or huge count cannot reach the
    // allocation.
    if (programs != expected) return 0;
    std::vector<CString> names(static_cast<size_t>(programs));
    for (CString& n : names) ar >> n;
    int32_t records = 0;
    ar >> records;
    if (records != static_cast<int32_t>(m_s.parameters.size())) return 0;
    std::vector<std::vector<float>> values(m_s.parameters.size());
    for (auto& v : values) {
      int32_t type = 0;
      ar >> type;
      if (type != 0) return 0;
      if (isPreset) {
        v.resize(1);
        ar >> v[0];
      } else {
        int32_t n = 0;
        ar >> n;
        // Each bank record repeats the program count, and it has to agree with the one at the top.
        if (n != programs) return 0;
        v.resize(static_cast<size_t>(n));
        for (float& f : v) ar >> f;
      }
    }
    // A single program replaces the current one: its name, the live values and, through
    // SaveCurrentProgram, the stored row.
    if (isPreset) {
      if (m_current >= 0 && static_cast<size_t>(m_current) < m_s.programNames.size())
        m_s.programNames[static_cast<size_t>(m_current)] = names[0];
      for (size_t j = 0; j < values.size(); ++j) m_s.parameters[j].value = values[j][0];
      SaveCurrentProgram();
    } else {
      m_s.programNames = names;
      // Turns the records back into rows: value p of record j becomes parameter j of program p.
      for (size_t p = 0; p < names.size(); ++p)
        for (size_t j = 0; j < values.size(); ++j) m_s.programValues[p][j] = values[j][p];
      // Brings the stored index into range: 9 with two programs becomes 1. With no programs the
      // limits are 0 and 0, and SetCurrentProgram ignores the call.
      SetCurrentProgram(std::clamp<int32_t>(current, 0, std::max(programs - 1, 0)));
    }
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// --- Engine --------------------------------------------------------------------------------

CFakeVst2Engine::CFakeVst2Engine() = default;
CFakeVst2Engine::~CFakeVst2Engine() = default;

void CFakeVst2Engine::BeginLoad(IVstPlugin* plugin, const CPluginHeader&, const EmbeddedDllMap&, const CString&) {
  // Just the plugin is kept; ReceiveVstMidi needs it to send messages back.
  m_plugin = plugin;
}

// Reads past the pool without keeping it, so that the archive stands at the root module
// afterwards. Each entry is a length and that many bytes.
void CFakeVst2Engine::LoadBitmapPool(CArchive& ar, int) {
  int32_t count = 0;
  ar >> count;
  if (count < 0) throw CTextException("File corrupted!");
  // Each entry has at least its four-byte length, which limits how many can follow.
  ar.CheckAvailable(static_cast<uint64_t>(count), 4);
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    ar >> length;
    if (length < 0) throw CTextException("File corrupted!");
    ar.CheckAvailable(static_cast<uint64_t>(length));
    std::vector<uint8_t> skipped(static_cast<size_t>(length));
    ar.ReadExact(skipped.data(), skipped.size());
  }
}

void CFakeVst2Engine::LoadRootModule(CArchive& ar, int) {
  uint16_t type = 0;
  ar >> type;
  if (type != kFakeRootTypeId) {
    CString text;
    text.Format("Schematic Load: Type (%d) not found", static_cast<int>(type));
    throw CTextException(text.GetString());
  }
  m_schematic.Read(ar);
  // Built after Read, so it starts on the loaded schematic; loading again replaces the previous
  // manager.
  m_presets = std::make_unique<CFakeVst2PresetManager>(m_schematic);
}

IndexPathLookup CFakeVst2Engine::UsePresetManagerPath(const std::vector<int32_t>& path) {
  // The test root holds the preset manager as child 0 and the delay compensation as child 1.
  if (path.size() != 1 || path[0] < 0 || path[0] > 1) return IndexPathLookup::NotFound;
  // Path {0} is found if the schematic has a manager, {1} exists but is another type, and {2} or
  // {0, 0} does not exist. The bound flag is set just for the first case.
  if (path[0] != 0 || !m_schematic.presetManager) return IndexPathLookup::OtherType;
  m_presetsBound = true;
  return IndexPathLookup::Found;
}

IndexPathLookup CFakeVst2Engine::ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) {
  if (path.size() != 1 || path[0] < 0 || path[0] > 1) return IndexPathLookup::NotFound;
  // For path {0} the caller's delay stays untouched; it is written only together with Found.
  if (path[0] != 1) return IndexPathLookup::OtherType;
  *delay = m_schematic.delay;
  return IndexPathLookup::Found;
}

Vst2HostPins CFakeVst2Engine::BindHostPins() {
  Vst2HostPins pins;
  pins.inputLabels = m_schematic.inputLabels;
  pins.outputLabels = m_schematic.outputLabels;
  pins.midiInput = m_schematic.midiInput;
  pins.midiOutput = m_schematic.midiOutput;
  m_hostInputs = static_cast<int32_t>(pins.inputLabels.size());
  return pins;
}

void CFakeVst2Engine::ReceiveVstMidi(const CMidiMessage& message) {
  // Echoes a message when the schematic has MIDI in, MIDI out and the through flag, and after
  // BeginLoad has supplied a plugin.
  if (m_schematic.midiThrough && m_schematic.midiInput && m_schematic.midiOutput && m_plugin)
    m_plugin->SendMidiEvent(message);
}

void CFakeVst2Engine::ProcessVstBlock(float**, float** outputs, int32_t offset, int32_t count, bool replacing) {
  // A call that adds to the outputs needs no work, since adding silence changes nothing.
  if (!replacing || count <= 0) return;
  // Zeroes just the requested part: offset 64 and count 32 clear samples 64 to 95. Channels with a
  // null buffer are passed over.
  for (int32_t c = 0; c < GetVstOutputChannelCount(); ++c)
    if (outputs[c]) std::fill(outputs[c] + offset, outputs[c] + offset + count, 0.0f);
}
