#pragma once
// The device output components (ASIO 160, DirectSound 169 and 487): option selectors whose
// options are the devices, and output stages that run the compiled schematic frame by frame into
// the device's buffers: the program writes each frame there itself, at rows the component names
// for each stretch. Choosing an option starts the device through the engine; clearing it
// stops the device. Output 0 (String) tells what was compiled, or the crash report.
#include <cstdint>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/stream/AudioOutputStage.h"
#include "engine/panels/InstOptionSelector.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/base/ZeroedBuffer.h"

class CConnectorIn;

namespace DeviceOutPins {
namespace In {
enum { kLeft = 0, kRight = 1 };  // DirectSound; ASIO has one input per driver channel
}
namespace Out {
enum { kStatus = 0 };
}
}  // namespace DeviceOutPins

class CInstDeviceOutputBase : public CInstOptionSelector,
                              public CAudioOutputStage,
                              public IAudioDeviceComponent,
                              public IBlockOutputStage {
 public:
  CInstDeviceOutputBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  // CInst
  void DetachLinks() override;
  void ReattachLinks() override;
  void RefreshLinks() override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  CString GetNoOptionsText() override { return "<no devices>"; }

  // Output stage
  CInst* GetInst() override { return this; }
  bool IsReady() override { return CAudioOutputStage::IsReady(); }
  void RunFrames(int first, int count, int channels) override { CAudioOutputStage::RunFrames(first, count, channels); }

  // IAudioDeviceComponent
  IAudioOutputProcessing* GetOutputStage() override { return this; }
  void FireStatus(TriggerId id) override;

 protected:
  bool HasChoice() const { return CInstOptionSelector::GetSelectedIndex() >= 0; }
  // The address of input i's value in the sound process's data (null when none).
  const float* SourceOf(TriggerId id, int input);
  void FireStatusNew();

 private:
  TriggerId m_relinkId = -1;
  TriggerId m_relink2Id = -1;
};

class CInstStreamAsioOut : public CInstDeviceOutputBase {
 public:
  static constexpr int kMaxChannels = CAsioHost::kMaxChannels;
  static constexpr int kMaxFrames = CAsioHost::kMaxBlockFrames;
  // Input connectors start after none: every input is a channel.
  CInstStreamAsioOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamAsioOut() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  // The panel button below the rows: drawn after them, and clicked before the rows are.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;
  float GetRowsHeight() override;
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t position) override;

  void Compile(TriggerId id) override;
  void StoreFrame(int index, int channels) override;
  bool OffersHostRows() const override { return true; }
  bool HostRows(int first, int count, int channels, const std::vector<int>& inputs, float** rows,
                bool* accumulate) override;
  // A new layout zeroes the channel buffers first; the String output fires afterwards.
  void CompileAndInit() override;
  void DeliverBlock(void* driverBuffers, int frames, int channels) override;
  // Copies the first frames of each channel buffer into the driver's float buffers.
  void ReadOutputBuffers(float** driverBuffers, int channels, int frames);

  int GetSelectedIndex() override { return CInstOptionSelector::GetSelectedIndex(); }
  void OnDeviceOpened(int index) override;
  void OnDeviceClosed() override;
  void RebuildChannels();

 private:
  const float* m_sources[kMaxChannels] = {};
  CZeroedBuffer<float> m_channelBuffers;  // kMaxChannels x kMaxFrames
  std::vector<CConnectorIn*> m_hidden;
};

class CInstStreamDirectSoundOut : public CInstDeviceOutputBase {
 public:
  static constexpr int kBufferFloats = 16384;
  CInstStreamDirectSoundOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamDirectSoundOut() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnRemove() override;
  void OnInsert() override;
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t position) override;

  void Compile(TriggerId id) override;
  void StoreFrame(int index, int channels) override;
  // Left and right interleaved: both rows step two floats a frame.
  bool OffersHostRows() const override { return true; }
  int HostRowStride() const override { return 2; }
  bool HostRows(int first, int count, int channels, const std::vector<int>& inputs, float** rows,
                bool* accumulate) override;
  void DeliverBlock(void* driverBuffers, int frames, int channels) override;
  // Each float of the block times 32767, saturated to ±32767.
  void ConvertOutputSamples(int16_t* samples, int frames);

  // The engine sees the selected device's id (-1 for none).
  int GetSelectedIndex() override { return GetSelectedDeviceId(); }
  int GetSelectedDeviceId() const;
  void OnDeviceClosed() override;

 private:
  const float* m_left = nullptr;
  const float* m_right = nullptr;
  std::vector<float> m_samples;
  std::vector<int> m_deviceIds;
};
