// The audio hosts' owning engine: the engine whose schematic window took the focus runs ASIO and
// DirectSound; a switch stops the previous owner's device and starts the new one's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "engine/core/EngineAudio.h"
#include "engine/runtime/CpuLoadMeter.h"

namespace {

// An engine's audio services that write down the device starts and stops asked of them.
class RecordingAudio : public IEngineAudio {
 public:
  // The log is borrowed and shared between the engines of a test, so one list shows the order of
  // calls across engines.
  RecordingAudio(const char* name, std::vector<std::string>* log, bool dsSelected = true)
      : m_name(name), m_log(log), m_dsSelected(dsSelected) {}
  void StartAsio(bool) override { m_log->push_back(m_name + " asio start"); }
  void StopAsio(bool) override { m_log->push_back(m_name + " asio stop"); }
  void StartDirectSound() override { m_log->push_back(m_name + " ds start"); }
  void StopDirectSound(bool) override { m_log->push_back(m_name + " ds stop"); }
  bool HasDirectSoundDeviceSelected() const override { return m_dsSelected; }

  // From here on the overrides just complete the interface: they do nothing or return a fixed or
  // empty member value, and leave no trace in the log.
  void SetVstInput(IVstStreamInput*) override {}
  void ClearVstInput(IVstStreamInput*) override {}
  void SetVstOutput(IVstStreamOutput*) override {}
  void ClearVstOutput(IVstStreamOutput*) override {}
  void CompileAndInitStreams() override {}
  void RequestRecompile(bool, bool, bool) override {}
  void ReLinkStreams(TriggerId) override {}
  CMonoSoundProcess* GetActiveSoundProcess() override { return nullptr; }
  int64_t GetSamplePosition() const override { return 0; }
  void SetAsioInput(IAudioDeviceComponent*) override {}
  void SetAsioOutput(IAudioDeviceComponent*) override {}
  void SetDirectSoundInput(IAudioDeviceComponent*) override {}
  void SetDirectSoundOutput(IAudioDeviceComponent*) override {}
  IAudioDeviceComponent* GetAsioInput() const override { return nullptr; }
  IAudioDeviceComponent* GetAsioOutput() const override { return nullptr; }
  IAudioDeviceComponent* GetDirectSoundInput() const override { return nullptr; }
  IAudioDeviceComponent* GetDirectSoundOutput() const override { return nullptr; }
  bool IsAsioEngine() const override { return false; }
  bool HasAsioDriverSelected() const override { return false; }
  int GetAsioDriverIndex() const override { return -1; }
  int GetDirectSoundInputIndex() const override { return -1; }
  int GetDirectSoundOutputIndex() const override { return -1; }
  bool IsAudioActive() const override { return false; }
  int NotifyAudioDeviceListeners() override { return 0; }
  float GetSampleRate() const override { return 44100.0f; }
  bool SetSampleRate(float, bool) override { return false; }
  void UpdateSampleRate(bool) override {}
  const CString& GetCrashText() const override { return m_crash; }
  CCpuLoadMeter& GetCpuLoadMeter() override { return m_meter; }
  void AddVoicesToPoly(CInstVoicesToPoly*) override {}
  void RemoveVoicesToPoly(CInstVoicesToPoly*) override {}
  const std::set<CInstVoicesToPoly*>& GetPolySections() const override { return m_sections; }
  void ClearSoundOffLatch() override {}

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
  bool m_dsSelected;
  CString m_crash;
  CCpuLoadMeter m_meter;
  std::set<CInstVoicesToPoly*> m_sections;
};

using Log = std::vector<std::string>;

TEST(OwnerEngineTest, AsioStopsThePreviousOwnerAndStartsTheNewOne) {
  Log log;
  RecordingAudio a("a", &log), b("b", &log);
  CAsioHost& asio = CAsioHost::Instance();
  asio.SetOwnerEngine(nullptr);
  asio.SetOwnerEngine(&a);
  // Naming the current owner again must neither stop nor restart its device, so it adds nothing to
  // the expected log.
  asio.SetOwnerEngine(&a);
  asio.SetOwnerEngine(&b);
  // Null is no owner to switch to: b is not stopped, and it is still the owner below.
  asio.SetOwnerEngine(nullptr);
  // The stop of a stands before the start of b, so the two engines do not hold the device at the
  // same time.
  EXPECT_EQ(log, (Log{"a asio start", "a asio stop", "b asio start"}));
  EXPECT_EQ(asio.GetOwnerEngine(), &b);
  // An engine that has gone is forgotten and never stopped.
  asio.ForgetOwnerEngine(&a);
  // Forgetting an engine that is not the owner leaves the owner in place.
  EXPECT_EQ(asio.GetOwnerEngine(), &b);
  // With b forgotten, the next switch finds no previous owner, so the log holds a's start and no
  // stop for b.
  asio.ForgetOwnerEngine(&b);
  log.clear();
  asio.SetOwnerEngine(&a);
  EXPECT_EQ(log, (Log{"a asio start"}));
  // The host is a singleton that outlives these local engines, so the owner must be forgotten
  // before they go out of scope.
  asio.ForgetOwnerEngine(&a);
}

TEST(OwnerEngineTest, DirectSoundStartsTheNewOwnerOnlyWithADeviceSelectedAfterASwitch) {
  Log log;
  // Only b has no device selected, which is what separates a direct start from a start after a
  // switch.
  RecordingAudio a("a", &log), b("b", &log, false), c("c", &log);
  // The first expected entry relies on the singleton having no owner at this point; an earlier one
  // would be a switch, and b would not be started.
  CDirectSound& ds = CDirectSound::Instance();
  // No previous owner: started directly.
  ds.SetOwnerEngine(&b);
  // A repeated owner is ignored here too, so the log has a single start for b at this stage.
  ds.SetOwnerEngine(&b);
  // A switch to an owner with a device, then to one without.
  ds.SetOwnerEngine(&a);
  // This stops a but does not start b, as b has no device. b becomes the owner all the same, so
  // the next switch asks it to stop.
  ds.SetOwnerEngine(&b);
  ds.SetOwnerEngine(&c);
  // By call: b starts directly; the switch to a gives b's stop and a's start; the switch to b
  // gives a's stop alone; the switch to c gives b's stop and c's start.
  EXPECT_EQ(log, (Log{"b ds start", "b ds stop", "a ds start", "a ds stop", "b ds stop", "c ds start"}));
  // Also keeps the singleton from holding a pointer to a local engine after the test.
  ds.ForgetOwnerEngine(&c);
  EXPECT_EQ(ds.GetOwnerEngine(), nullptr);
}

}  // namespace
