#pragma once
// The device input components (ASIO 158, DirectSound 552 and 500): option selectors whose
// options are the devices, and stream sources whose own code copies the device's input, filled
// by the engine before each device block, into their Mono outputs frame by frame. Choosing an
// option starts the device through the engine; clearing it stops the device.
#include <cstdint>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/StreamCodePasses.h"
#include "engine/panels/InstOptionSelector.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/ZeroedBuffer.h"

class CAsmMem;
class CConnectorOut;

namespace DeviceInPins {
namespace Out {
enum { kLeft = 0, kRight = 1 };  // DirectSound; ASIO has one output per driver channel
}
}  // namespace DeviceInPins

// The selector and the code block of an input component: the code is assembled once per class,
// cached under the class name, and each instance runs its own clone bound to its own buffers.
class CInstDeviceInputBase : public CInstOptionSelector, public IAudioDeviceComponent {
 public:
  CInstDeviceInputBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstDeviceInputBase() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  CString GetNoOptionsText() override { return "<no devices>"; }
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;

  CAsmMem* GetCode() const { return m_code; }

 protected:
  bool HasChoice() const { return CInstOptionSelector::GetSelectedIndex() >= 0; }
  // Takes a clone of the block cached under className, assembling the text first when missing.
  void TakeCode(const char* className, const char* text);
  void BindField(const char* symbol, const void* field);
  // Gives the code's variables their places in the sound process's data.
  virtual void PlaceVariables(int32_t* nextOffset) = 0;

  CAsmMem* m_code = nullptr;

 private:
  TriggerId m_offsetId = -1;
  CStreamCodePasses m_passes;
};

class CInstStreamAsioIn : public CInstDeviceInputBase {
 public:
  static constexpr int kMaxChannels = CAsioHost::kMaxChannels;
  static constexpr int kMaxFrames = CAsioHost::kMaxBlockFrames;
  static const char* const kCodeText;

  CInstStreamAsioIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamAsioIn() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void UpdateOutputType(int i) override;
  float GetRowsHeight() override;
  // The panel button below the rows: drawn after them, and clicked before the rows are.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t position) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;

  // IAudioDeviceComponent. TakeInputBuffers: the driver's float buffers of one block; the code
  // reads them from frame 0 on.
  int GetSelectedIndex() override { return CInstOptionSelector::GetSelectedIndex(); }
  void TakeInputBuffers(float** buffers, int frames, int channels) override;
  void OnDeviceOpened(int index) override;
  void OnDeviceClosed() override;
  void RebuildChannels();
  const float* ChannelBuffer(int channel) const { return m_channelBuffers.data() + static_cast<size_t>(channel) * kMaxFrames; }

 protected:
  void PlaceVariables(int32_t* nextOffset) override;

 private:
  std::vector<CConnectorOut*> m_hidden;
  int32_t m_outsBase = 0;
  // Read by the code per frame.
  int32_t m_outputsByteSize = 32;
  int32_t m_blockSize = 512;
  int32_t m_counter = 0;
  CZeroedBuffer<float> m_channelBuffers;  // kMaxChannels x kMaxFrames
};

class CInstStreamDirectSoundIn : public CInstDeviceInputBase {
 public:
  static constexpr int kBufferFloats = 16384;
  static const char* const kCodeText;

  CInstStreamDirectSoundIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamDirectSoundIn() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnRemove() override;
  void OnInsert() override;
  void UpdateOutputType(int) override {}
  float GetRowsHeight() override;
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t position) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;

  // Each of the frames x 2 interleaved samples over 32767 into the buffer from its start.
  void ConvertInputSamples(const int16_t* samples, int frames) override;
  // The engine sees the selected device's id (-1 for none).
  int GetSelectedIndex() override { return GetSelectedDeviceId(); }
  int GetSelectedDeviceId() const;
  void OnDeviceClosed() override;

 protected:
  void PlaceVariables(int32_t* nextOffset) override;

 private:
  std::vector<int32_t> m_outputOffsets;
  int32_t m_counter = 0;
  std::vector<float> m_samples;
  std::vector<int> m_deviceIds;
};
