/*
 * Loads a VST 2 library, drives its AEffect record through the dispatcher and answers what the
 * plug-in asks in return. Calls into the plug-in go through Dispatch, which needs the record that
 * Open stores; calls out of it arrive at the static Callback, which finds the host through g_host,
 * lets Answer choose the reply and then logs the call. The log and the kept MIDI events share one
 * mutex, because the plug-in may call from several threads.
 */
#include "tools/twhost/HostedPlugin.h"

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/mfc/CString.h"

namespace {

// The host serves one plug-in at a time; the callback reaches it through this pointer, also
// during the entry call, before the plug-in has an AEffect record to pass.
HostedPlugin* g_host = nullptr;

// Writes all size bytes of the target, zeros included, so ptr must have room for them. At most
// size - 1 characters are copied, which keeps a terminator: a size of 64 leaves 63 for text. The
// size must not be 0.
void CopyText(void* ptr, const std::string& text, size_t size) {
  if (!ptr) return;
  char* out = static_cast<char*>(ptr);
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// The thread that constructs the host counts as the main thread in the log. The object constructed
// last receives the callbacks.
HostedPlugin::HostedPlugin() : m_mainThread(std::this_thread::get_id()) { g_host = this; }

HostedPlugin::~HostedPlugin() {
  Close();
  if (g_host == this) g_host = nullptr;
}

bool HostedPlugin::Open(const std::string& path, std::string& error) {
  Close();
  if (path.empty() || path[0] != '/') {
    error = "libraries are loaded by absolute path only: " + path;
    return false;
  }
  // RTLD_NOW makes an unresolved symbol fail here with a message instead of in the middle of a
  // later call.
  m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_library) {
    const char* e = dlerror();
    error = std::string("cannot load: ") + (e ? e : path);
    return false;
  }
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(m_library, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<VstPluginMainProc>(dlsym(m_library, "main"));
  if (!entry) {
    error = "the library exports neither VSTPluginMain nor main";
    dlclose(m_library);
    m_library = nullptr;
    return false;
  }
  // The plug-in may already call back during this call. Such calls are answered from the host's
  // settings, while Dispatch still returns 0 because m_effect is not set.
  AEffect* effect = entry(&HostedPlugin::Callback);
  if (!effect) {
    error = "the plug-in entry returned no effect";
    dlclose(m_library);
    m_library = nullptr;
    return false;
  }
  if (effect->magic != kEffectMagic) {
    error = "the effect record has a wrong magic";
    dlclose(m_library);
    m_library = nullptr;
    return false;
  }
  // Must be set before the dispatches below, which would otherwise do nothing. The plug-in then
  // learns the sample rate and block size after effOpen and before any processing.
  m_effect = effect;
  m_path = path;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  return true;
}

void HostedPlugin::Close() {
  if (m_effect) {
    // The order matters: suspend a running plug-in, then effClose, and unload last, since the
    // dispatcher's code lives in the library.
    if (resumed) Dispatch(effMainsChanged, 0, 0);
    resumed = false;
    Dispatch(effClose);
    // The record is only forgotten here, not freed; after effClose nothing may use it.
    m_effect = nullptr;
  }
  if (m_library) {
    dlclose(m_library);
    m_library = nullptr;
  }
  m_path.clear();
}

VstIntPtr HostedPlugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (!m_effect) return 0;
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

void HostedPlugin::AdvanceTime(VstInt32 frames) { m_samplePos += frames; }

void HostedPlugin::SetPlaying(bool playing) {
  // Only a real change raises the flag; setting the same state twice does not. The next time query
  // reports it.
  if (m_answers.playing != playing) m_transportChanged = true;
  m_answers.playing = playing;
}

std::vector<HostCallRecord> HostedPlugin::LogSnapshot() {
  std::lock_guard<std::mutex> lock(m_logMutex);
  return m_log;
}

void HostedPlugin::ClearLog() {
  std::lock_guard<std::mutex> lock(m_logMutex);
  m_log.clear();
  // The total in m_receivedEvents is left alone, so it goes on counting across clears.
  m_receivedMidi.clear();
}

std::vector<ReceivedMidi> HostedPlugin::ReceivedMidiSnapshot() {
  std::lock_guard<std::mutex> lock(m_logMutex);
  return m_receivedMidi;
}

void HostedPlugin::FillTimeInfo() {
  VstTimeInfo& t = m_timeInfo;
  std::memset(&t, 0, sizeof t);
  t.samplePos = m_samplePos;
  t.sampleRate = sampleRate;
  t.nanoSeconds = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  t.tempo = m_answers.tempo;
  // The position in quarter notes: 44100 samples at 44100 Hz are one second, which at 120 BPM
  // gives 1 * 120 / 60 = 2.0.
  t.ppqPos = sampleRate > 0 ? m_samplePos / sampleRate * m_answers.tempo / 60.0 : 0.0;
  t.timeSigNumerator = m_answers.timeSigNumerator;
  t.timeSigDenominator = m_answers.timeSigDenominator;
  // The bar length in quarter notes: 4/4 gives 4.0 and 6/8 gives 4 * 6 / 8 = 3.0. A denominator of
  // zero or less falls back to 4.0.
  double barLength = m_answers.timeSigDenominator > 0 ? 4.0 * m_answers.timeSigNumerator / m_answers.timeSigDenominator : 4.0;
  // Rounds down to the start of the current bar: position 7.5 in bars of 4.0 gives floor(1.875) *
  // 4 = 4.0.
  t.barStartPos = barLength > 0 ? std::floor(t.ppqPos / barLength) * barLength : 0.0;
  t.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  if (m_answers.playing) t.flags |= kVstTransportPlaying;
  if (m_transportChanged) t.flags |= kVstTransportChanged;
  // A transport change is reported to one query only. The flag starts out true, so the first query
  // reports a change as well.
  m_transportChanged = false;
}

VstIntPtr HostedPlugin::Callback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  HostedPlugin* host = g_host;
  if (!host) return 0;
  // The answer is made before the lock is taken, because Answer locks the same mutex for incoming
  // MIDI events and std::mutex cannot be locked twice by one thread.
  VstIntPtr answer = host->Answer(opcode, index, value, ptr, opt);
  HostCallRecord record{opcode, index, value, opt, answer, std::this_thread::get_id() == host->m_mainThread};
  std::lock_guard<std::mutex> lock(host->m_logMutex);
  host->m_log.push_back(record);
  if (host->m_logFile) {
    std::fputs(FormatCLocale("%s (%d) thread=%s index=%d value=%lld opt=%g answer=%lld\n", HostOpcodeName(opcode), opcode,
                             record.onMainThread ? "main" : "other", index, static_cast<long long>(value),
                             static_cast<double>(opt), static_cast<long long>(answer))
                   .c_str(),
               host->m_logFile);
    // Flushed after each line, so that the log still ends with the last call if the plug-in
    // crashes the process.
    std::fflush(host->m_logFile);
  }
  return answer;
}

VstIntPtr HostedPlugin::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float /*opt*/) {
  switch (opcode) {
    case audioMasterVersion:
      return m_answers.version;
    case audioMasterWantMidi:
    case audioMasterIOChanged:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterAutomate:
      return 1;
    case audioMasterGetTime:
      if (!m_answers.timeInfo) return 0;
      FillTimeInfo();
      // The plug-in receives the address of a member, which the next time query overwrites.
      return reinterpret_cast<VstIntPtr>(&m_timeInfo);
    case audioMasterProcessEvents: {
      auto* events = static_cast<VstEvents*>(ptr);
      if (events && events->numEvents > 0) {
        // Counts every event announced, including those the loop skips: null entries, other types
        // and MIDI beyond the kept maximum.
        m_receivedEvents += static_cast<size_t>(events->numEvents);
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
          const VstEvent* e = events->events[i];
          if (!e || e->type != kVstMidiType || m_receivedMidi.size() >= kMaxKeptMidi) continue;
          const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
          m_receivedMidi.push_back({midi->deltaFrames, {static_cast<uint8_t>(midi->midiData[0]),
                                                        static_cast<uint8_t>(midi->midiData[1]),
                                                        static_cast<uint8_t>(midi->midiData[2])}});
        }
      }
      return 1;
    }
    case audioMasterSizeWindow:
      requestedWidth = index;
      requestedHeight = static_cast<VstInt32>(value);
      return 1;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize:
      return blockSize;
    case audioMasterGetCurrentProcessLevel:
      // A level of zero or more set by the user wins; -1 lets the level follow m_processing.
      if (m_answers.processLevel >= 0) return m_answers.processLevel;
      return m_processing ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetAutomationState:
      return m_answers.automationState;
    case audioMasterGetVendorString:
      CopyText(ptr, m_answers.vendorString, kVstMaxVendorStrLen);
      return ptr ? 1 : 0;
    case audioMasterGetProductString:
      CopyText(ptr, m_answers.productString, kVstMaxProductStrLen);
      return ptr ? 1 : 0;
    case audioMasterGetVendorVersion:
      return m_answers.vendorVersion;
    case audioMasterCanDo:
      return ptr && m_answers.canDo.count(static_cast<const char*>(ptr)) ? 1 : 0;
    case audioMasterGetLanguage:
      return m_answers.language;
    default:
      return 0;
  }
}

// HostLog compares with "Other" to print such opcodes by number, so that text must stay the same
// in both places.
const char* HostedPlugin::HostOpcodeName(VstInt32 opcode) {
  switch (opcode) {
    case audioMasterAutomate: return "Automate";
    case audioMasterVersion: return "Version";
    case audioMasterCurrentId: return "CurrentId";
    case audioMasterIdle: return "Idle";
    case audioMasterWantMidi: return "WantMidi";
    case audioMasterGetTime: return "GetTime";
    case audioMasterProcessEvents: return "ProcessEvents";
    case audioMasterIOChanged: return "IOChanged";
    case audioMasterSizeWindow: return "SizeWindow";
    case audioMasterGetSampleRate: return "GetSampleRate";
    case audioMasterGetBlockSize: return "GetBlockSize";
    case audioMasterGetCurrentProcessLevel: return "GetCurrentProcessLevel";
    case audioMasterGetAutomationState: return "GetAutomationState";
    case audioMasterGetVendorString: return "GetVendorString";
    case audioMasterGetProductString: return "GetProductString";
    case audioMasterGetVendorVersion: return "GetVendorVersion";
    case audioMasterVendorSpecific: return "VendorSpecific";
    case audioMasterCanDo: return "CanDo";
    case audioMasterGetLanguage: return "GetLanguage";
    case audioMasterGetDirectory: return "GetDirectory";
    case audioMasterUpdateDisplay: return "UpdateDisplay";
    case audioMasterBeginEdit: return "BeginEdit";
    case audioMasterEndEdit: return "EndEdit";
    default: return "Other";
  }
}
