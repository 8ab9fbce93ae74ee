#pragma once
// The signal analyser: on its trigger it compiles the poly stream tree linked into its Poly
// input into code of its own, runs it for a number of frames on a private voice and delivers the
// input's lane 0 of every frame and the processor cycles each frame took, as float arrays, with
// a listing of the compiled code. Poly sections collect it as an end point but never compile it.
#include <cstdint>

#include "audio/stream/PolyStreamEndPoint.h"
#include "engine/component/Inst.h"
#include "engine/core/ProtocolTypes.h"
#include "platform/base/ExecutableMemory.h"

namespace SignalAnalyserPins {
namespace In { enum : int { kPoly, kFrames, kTrigger }; }
namespace Out { enum : int { kValues, kListing, kCycles }; }
}  // namespace SignalAnalyserPins

class CInstSignalAnalyser : public CInst, public IPolyStreamEndPoint {
 public:
  // Each code buffer holds this many bytes; code beyond them is never written, nor run.
  static constexpr int32_t kBufferSize = 120000;
  // Above this size the user is told, as the analyser always did; code that fits still runs.
  static constexpr int32_t kWarningSize = 90000;
  static const char* const kTooLargeText;

  CInstSignalAnalyser(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  // --- IPolyStreamEndPoint ---
  bool IsSelfCompiling() override { return true; }
  bool StreamIsActive() override { return true; }

  // --- CInst ---
  void DetachLinks() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int) override { return false; }
  CString R2L_GetString(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;

  // Compiles the input's tree and runs the analysis on a private voice.
  void PolyStreamEndPointCompileAndInit(TriggerId id);

  bool IsCompiled() const { return m_compiled != 0; }
  int32_t GetMainCodeSize() const { return m_mainSize; }
  int32_t GetInitCodeSize() const { return m_initSize; }
  int32_t GetFrameCount() const { return m_frames; }

 private:
  // Compiles one program (main: stages 2, 1, 3; else stage 0) between prologue and epilogue into
  // its buffer; the size it has is kept even when it does not fit, and then the buffer is left
  // as returns only.
  void BuildProgram(TriggerId id, bool main, ExecutableMemory* buffer, int32_t* size, bool* fits);
  void Analyse(uint8_t* data, size_t dataSize, TriggerId id);

  ExecutableMemory m_mainCode;
  ExecutableMemory m_initCode;
  int32_t m_mainSize = 0;
  int32_t m_initSize = 0;
  bool m_mainFits = true;
  bool m_initFits = true;
  int32_t m_frames = 256;
  uint8_t m_compiled = 0;
  TriggerId m_relinkId = -1;
  FloatArray m_values;
  FloatArray m_cycles;
};
