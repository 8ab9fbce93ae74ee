/*
 * Converts pitch to frequency with a generated exponential series, multiplied by a factor that
 * depends on the engine's sample rate. The series code is cached per class, while the factor sits
 * in a counted block per engine and lane type, whose address is bound into each instance. A
 * derived constructor acquires the block and then calls TakeCode; its destructor stops listening
 * and releases the block. A sample rate change rewrites the block in place, so the code needs no
 * rebuilding.
 */
#include "audio/primitives/InstStreamPitchToFreq.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CString.h"

// 16 bytes of 440 / rate (four float lanes or two double lanes) and the converters using it.
template <class Lane>
struct SBaseNoteBlock {
  // Sized to one SSE register, four floats or two doubles, and aligned because mulps and mulpd
  // with a memory operand need a 16-byte boundary.
  alignas(16) Lane lanes[16 / sizeof(Lane)] = {};
  int users = 0;
};

namespace {

// One block per engine and lane type; created by the first converter of the engine, freed with
// its last.
template <class Lane>
class CBaseNoteBlocks {
 public:
  // The reference into the map lets a new block be stored where the lookup found null. Each call
  // must be matched by one Release with the same engine pointer.
  SBaseNoteBlock<Lane>* Acquire(CSynth* engine) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SBaseNoteBlock<Lane>*& block = m_blocks[engine];
    if (!block) block = new SBaseNoteBlock<Lane>;
    ++block->users;
    return block;
  }
  // An engine without a block is ignored. The last user deletes the block and erases the entry, so
  // a later Acquire starts with a fresh one.
  void Release(CSynth* engine) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_blocks.find(engine);
    if (it == m_blocks.end()) return;
    if (--it->second->users == 0) {
      delete it->second;
      m_blocks.erase(it);
    }
  }

 private:
  // Guards the map and the user counts; the lane values are written outside it.
  std::mutex m_mutex;
  std::map<CSynth*, SBaseNoteBlock<Lane>*> m_blocks;
};

template <class Lane>
CBaseNoteBlocks<Lane>& Blocks() {
  // One registry per lane type, built on first use.
  static CBaseNoteBlocks<Lane> blocks;
  return blocks;
}

double Factorial(int k) {
  double f = 1;
  for (int j = 2; j <= k; ++j) f *= j;
  return f;
}

// The series text for one pair ("ps"/"pd") of lanes; the caller adds loads and stores.
// xmm0 = x, xmm1 = x^k, xmm2 = the sum.
std::string SeriesSteps(const char* p, const char* move) {
  // x is (pitch - 57) * ln2 / 12, so the sum approximates 2 to the power (pitch - 57) / 12. Note
  // 69 gives x = ln2 and a sum of about 2; times 440 / rate that is 880 / rate, which is 440 Hz in
  // units of half the rate.
  std::string s;
  s += std::string("subp") + p + " xmm0,basenote;mulp" + p + " xmm0,ln2over12;";
  s += std::string(move) + " xmm2,one;addp" + p + " xmm2,xmm0;";
  s += std::string(move) + " xmm1,xmm0;mulp" + p + " xmm1,xmm0;";
  s += std::string(move) + " xmm3,xmm1;mulp" + p + " xmm3,overf02;addp" + p + " xmm2,xmm3;";
  // Each pass raises the running power in xmm1 by one and adds x^k / k!. The names and the range 3
  // to 12 must match those declared in Constants.
  for (int k = 3; k <= 12; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "overf%02d", k);
    s += std::string("mulp") + p + " xmm1,xmm0;" + move + " xmm3,xmm1;mulp" + p + " xmm3," + name + ";addp" + p +
         " xmm2,xmm3;";
  }
  return s;
}

std::string Constants(const char* type, double ln2over12, bool single) {
  std::string s = std::string(type) + " ln2over12=" + FormatCLocale("%.10f", ln2over12) + ";";
  s += std::string(type) + " one=1.0;" + type + " overf02=0.5;" + type + " basenote=57.0;";
  for (int k = 3; k <= 12; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "overf%02d=", k);
    const double c = 1.0 / Factorial(k);
    // Ten decimals leave few digits in the last terms: 1 / 12! is about 0.00000000209 and is
    // written as 0.0000000021.
    s += std::string(type) + " " + name +
         FormatCLocale("%.10f", single ? static_cast<double>(static_cast<float>(c)) : c) + ";";
  }
  return s;
}

}  // namespace

CInstStreamPitchToFreqBase::CInstStreamPitchToFreqBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                                       int nameId, int helpId)
    : CInstStreamBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      ISampleRateListener(synth),
      m_nameId(nameId),
      m_helpId(helpId) {
  // Listening from the start, not only once inserted by the editor: in a loaded plug-in the base
  // note follows the host's sample rate too.
  if (synth) ISampleRateListener::Register();
}

// The code comes first, because its text declares the field that BindField fills. Binding is done
// for each instance, since cached code is shared by engines with different blocks. RefreshBaseNote
// is virtual and writes through m_pBlock, so this may be called only from a derived constructor
// that has already set it.
void CInstStreamPitchToFreqBase::TakeCode(const char* className, const std::string& text, const void* block) {
  if (!UseCachedCode(className)) SetCode(className, CString(text.c_str()));
  BindField("p_baseNoteFreqs", block);
  RefreshBaseNote();
  AddToModuleNotifyList();
}

CString CInstStreamPitchToFreqBase::GetTypeName() { return LoadResString(m_nameId); }
CString CInstStreamPitchToFreqBase::GetTypeHelp() { return LoadResString(m_helpId); }

// With no engine, or a rate that is not positive, 44100 is returned, so the callers' division is
// never by zero.
float CInstStreamPitchToFreqBase::GetEngineRate() {
  IEngineServices* engine = GetEngine();
  const float rate = engine ? engine->GetSampleRate() : 0.0f;
  return rate > 0 ? rate : 44100.0f;
}

void CInstStreamPitchToFreqBase::DetachLinks() {
  CInstStreamBase::DetachLinks();
  RemoveFromModuleNotifyList();
}

void CInstStreamPitchToFreqBase::ReattachLinks() {
  CInstStreamBase::ReattachLinks();
  AddToModuleNotifyList();
}

void CInstStreamPitchToFreqBase::OnRemove() {
  ISampleRateListener::Unregister();
  CInstStreamBase::OnRemove();
}

// The rate may have changed while the component was removed and not listening, so the factor is
// computed again.
void CInstStreamPitchToFreqBase::OnInsert() {
  CInstStreamBase::OnInsert();
  ISampleRateListener::Register();
  RefreshBaseNote();
}

std::string CInstStreamPitchToFreq::BuildText() {
  const float ln2over12 = std::log(2.0f) / 12.0f;
  const std::string steps = SeriesSteps("s", "movaps");
  // The factor is applied last, to the finished sum in xmm2. 32-bit code uses the field as an
  // address directly; 64-bit code loads it into rax first.
  return Constants("float", ln2over12, true) + "__const p_baseNoteFreqs;movaps xmm0,in0;" + steps +
         "x86_32;mulps xmm2,[p_baseNoteFreqs];x86_64;mov rax,p_baseNoteFreqs;mulps xmm2,[rax];x86;"
         "movaps out0,xmm2;";
}

CInstStreamPitchToFreq::CInstStreamPitchToFreq(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPitchToFreqBase(typeId, synth, parent, x, y, 24691, 24690),
      m_pBlock(Blocks<float>().Acquire(synth)) {
  // Built once per process and shared by later instances.
  static const std::string text = BuildText();
  TakeCode("CInstStreamPitchToFreq", text, m_pBlock->lanes);
}

// Listening ends before the block is released, so a rate change cannot write into freed memory.
// GetSynth must still return the engine that was passed to Acquire.
CInstStreamPitchToFreq::~CInstStreamPitchToFreq() {
  ISampleRateListener::Unregister();
  Blocks<float>().Release(GetSynth());
}

// Writes the block shared by all float converters of this engine, so one call updates them all; at
// 48000 each lane becomes about 0.0091667.
void CInstStreamPitchToFreq::RefreshBaseNote() {
  const float value = 440.0f / GetEngineRate();
  for (float& lane : m_pBlock->lanes) lane = value;
}

// The pointer is valid only while a float converter of this engine exists.
const float* CInstStreamPitchToFreq::GetBaseNoteBlock() const { return m_pBlock->lanes; }

std::string CInstStreamPitchToFreqDouble::BuildText() {
  const double ln2over12 = std::log(2.0) / 12.0;
  const std::string steps = SeriesSteps("d", "movapd");
  std::string text = "streamdoublein in0;streamdoubleout out0;" + Constants("double", ln2over12, false) +
                     "__const p_baseNoteFreqs;";
  // Two passes cover lanes 0-1 and 2-3. Both use the same two-lane block, whose lanes are equal.
  for (const char* half : {"[0]", "[2]"}) {
    text += std::string("movapd xmm0,in0") + half + ";" + steps +
            "x86_32;mulpd xmm2,[p_baseNoteFreqs];x86_64;mov rax,p_baseNoteFreqs;mulpd xmm2,[rax];x86;" +
            "movapd out0" + half + ",xmm2;";
  }
  return text;
}

CInstStreamPitchToFreqDouble::CInstStreamPitchToFreqDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPitchToFreqBase(typeId, synth, parent, x, y, 24693, 24692),
      m_pBlock(Blocks<double>().Acquire(synth)) {
  static const std::string text = BuildText();
  TakeCode("CInstStreamPitchToFreqDouble", text, m_pBlock->lanes);
}

// The same order as in the float form: stop listening, then release.
CInstStreamPitchToFreqDouble::~CInstStreamPitchToFreqDouble() {
  ISampleRateListener::Unregister();
  Blocks<double>().Release(GetSynth());
}

void CInstStreamPitchToFreqDouble::RefreshBaseNote() {
  const double value = 440.0 / static_cast<double>(GetEngineRate());
  for (double& lane : m_pBlock->lanes) lane = value;
}

const double* CInstStreamPitchToFreqDouble::GetBaseNoteBlock() const { return m_pBlock->lanes; }
