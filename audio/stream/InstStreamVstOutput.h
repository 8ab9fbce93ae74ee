#pragma once
// The plug-in's audio output (type 332): the output stage of the host road. It compiles and runs
// the mono section linked to its Mono inputs and stores each computed frame, lane 0 of every
// input, into the host's output buffers (replacing or accumulating): its program writes them
// itself, at the rows this component names for each stretch.
#include <cstdint>
#include <vector>

#include "audio/stream/AudioOutputStage.h"
#include "engine/component/Inst.h"
#include "engine/runtime/AudioOutputProcessing.h"

class CInstStreamVstOutput : public CInst, public CAudioOutputStage, public IVstStreamOutput {
 public:
  CInstStreamVstOutput(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamVstOutput() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;

  // Output stage
  CInst* GetInst() override { return this; }
  void Compile(TriggerId id) override;
  void StoreFrame(int index, int channels) override;
  bool OffersHostRows() const override { return true; }
  bool HostRows(int first, int count, int channels, const std::vector<int>& inputs, float** rows,
                bool* accumulate) override;

  // IVstStreamOutput
  CInst* AsInst() override { return this; }
  int AppendChannel(const CString& name) override;
  int GetChannelCount() override { return GetInputCount(); }
  IAudioOutputProcessing* GetOutputStage() override { return this; }
  void SetOutputs(float** outputs, bool replacing) override;

 private:
  // The value each input reads, inside the sound process's data.
  std::vector<const float*> m_inputValues;
  TriggerId m_relinkId = -1;
  bool m_replacing = true;
  float** m_hostOutputs = nullptr;
};
