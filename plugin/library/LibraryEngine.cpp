#include "plugin/library/LibraryEngine.h"

#include "plugin/vst2/PluginHeader.h"
#include "plugin/vst2/StandInEngine.h"
#include "plugin/vst2/SynthEngine.h"

namespace {

class CLibraryEngine : public IVst2Engine {
 public:
  void BeginLoad(IVstPlugin* plugin, const CPluginHeader& header, const EmbeddedDllMap& dlls,
                 const CString& path) override {
    // The arguments are kept because LoadRootModule may have to repeat BeginLoad on a second
    // engine. The plug-in is held as a bare pointer, so it must stay valid until then.
    m_plugin = plugin;
    m_header = header;
    m_dlls = dlls;
    m_path = path;
    m_engine = MakeSynthVst2Engine();
    m_engine->BeginLoad(plugin, header, dlls, path);
  }
  void LoadBitmapPool(CArchive& ar, int version) override {
    m_engine->LoadBitmapPool(ar, version);
  }
  void LoadRootModule(CArchive& ar, int version) override {
    const uint64_t start = ar.GetPosition();
    uint16_t type = 0;
    ar >> type;
    // The type id is only peeked at: the archive goes back to the start of the record, since the
    // chosen engine reads the record from its first byte, type included.
    ar.Seek(static_cast<int64_t>(start), CFile::begin);
    if (type == kStandInRootTypeId) {
      // The assignment destroys the first engine together with what it has loaded so far, so the
      // new one must get its own BeginLoad before it sees the record.
      m_engine = std::make_unique<CStandInEngine>();
      m_engine->BeginLoad(m_plugin, m_header, m_dlls, m_path);
    }
    m_engine->LoadRootModule(ar, version);
  }
  IndexPathLookup UsePresetManagerPath(const std::vector<int32_t>& path) override {
    return m_engine->UsePresetManagerPath(path);
  }
  IndexPathLookup ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) override {
    return m_engine->ReadDelayCompensationPath(path, delay);
  }
  void ResolveWirelessPaths() override { m_engine->ResolveWirelessPaths(); }
  Vst2HostPins BindHostPins() override { return m_engine->BindHostPins(); }
  void FinishLoad() override { m_engine->FinishLoad(); }
  bool HasFrontPanel() override { return m_engine->HasFrontPanel(); }
  void QueueRootRedraw() override { m_engine->QueueRootRedraw(); }
  void EndLoadUpdate() override { m_engine->EndLoadUpdate(); }
  void ReopenMidiPorts() override { m_engine->ReopenMidiPorts(); }
  IVst2PresetManager* GetPresetManager() override { return m_engine->GetPresetManager(); }
  void SetSampleRate(float rate) override { m_engine->SetSampleRate(rate); }
  void SetBeatsPerSample(double beats) override { m_engine->SetBeatsPerSample(beats); }
  void SetHostSamplePosition(int64_t position) override { m_engine->SetHostSamplePosition(position); }
  void SetHostPlaying(bool playing) override { m_engine->SetHostPlaying(playing); }
  void SetAudioDriven(bool audioDriven) override { m_engine->SetAudioDriven(audioDriven); }
  void ReceiveVstMidi(const CMidiMessage& message) override { m_engine->ReceiveVstMidi(message); }
  void ProcessVstBlock(float** inputs, float** outputs, int32_t offset, int32_t count, bool replacing) override {
    m_engine->ProcessVstBlock(inputs, outputs, offset, count, replacing);
  }
  int32_t GetVstOutputChannelCount() override { return m_engine->GetVstOutputChannelCount(); }
  int32_t GetVstInputChannelCount() override { return m_engine->GetVstInputChannelCount(); }
  void SetHostInputChannels(int32_t count) override { m_engine->SetHostInputChannels(count); }
  void NotifyAboutToClose() override { m_engine->NotifyAboutToClose(); }

 private:
  IVstPlugin* m_plugin = nullptr;
  CPluginHeader m_header;
  EmbeddedDllMap m_dlls;
  CString m_path;
  std::unique_ptr<IVst2Engine> m_engine;
};

}  // namespace

std::unique_ptr<IVst2Engine> MakeLibraryEngine() { return std::make_unique<CLibraryEngine>(); }
