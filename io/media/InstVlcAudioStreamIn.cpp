#include "io/media/InstVlcAudioStreamIn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/run/SnippetCache.h"
#include "engine/core/EngineServices.h"
#include "engine/core/MonoSoundProcess.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/media/VlcApi.h"
#include "io/media/VlcLibrary.h"
#include "platform/mfc/Locks.h"

namespace VA = VlcAudioPins;

namespace {

const char kClassName[] = "CInstVlcAudioStreamIn";

// libVLC's audio output asks for its format as a media opens: 16-bit samples at the engine's rate,
// one or two channels as the media has them (more are mixed down to two).
int SetupCallback(void** data, char* format, unsigned* rate, unsigned* channels) {
  auto* self = static_cast<CInstVlcAudioStreamIn*>(*data);
  std::memcpy(format, "S16N", 4);
  *rate = static_cast<unsigned>(self->DeliveryRate());
  if (*channels < 1 || *channels > 2) *channels = 2;
  self->SetDeliveryChannels(*channels);
  return 0;
}

void PlayCallback(void* data, const void* samples, unsigned frames, int64_t) {
  auto* self = static_cast<CInstVlcAudioStreamIn*>(data);
  self->PostRender(static_cast<const int16_t*>(samples), self->DeliveryChannels(), frames);
}

void AudioEndCallback(const libvlc_event_t*, void* data) { static_cast<CInstVlcAudioStreamIn*>(data)->DeliveryEnded(); }

int64_t AudioClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The audio counts as stopped when the ring's read position has not moved for this long.
constexpr int64_t kAudioStillMs = 500;

std::string Trimmed(const CString& text) {
  const std::string s = Cp1252ToUtf8(text.GetString());
  const size_t first = s.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return std::string();
  const size_t last = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(first, last - first + 1);
}

}  // namespace

// Per frame: the left sample at the read counter goes to the four lanes of out0, the right one
// (8192 floats further on) to out1; the counter moves on modulo 8192. The 64-bit code loads both
// addresses as 64-bit immediates and leaves rcx (frame count) and rdx (data) as the entry set them.
const char* const CInstVlcAudioStreamIn::kCodeText =
    "__const p_buffer;__const p_counter;"
    "x86_32;"
    "mov eax,[p_counter];push ecx;"
    "fld [p_buffer+eax*4]; fst out0[0]; fst out0[1]; fst out0[2]; fstp out0[3];"
    "fld [p_buffer+32768+eax*4];"
    "fst out1[0]; fst out1[1]; fst out1[2]; fstp out1[3];pop ecx;inc eax;"
    "and eax,8191;"
    "mov [p_counter],eax;"
    "x86_64;"
    "push rsi;push rdi;mov rsi,p_counter;mov rdi,p_buffer;mov eax,[rsi];"
    "movss xmm0,[rax*4+rdi];shufps xmm0,xmm0,0;movaps out0,xmm0;"
    "movss xmm0,[rax*4+rdi+32768];shufps xmm0,xmm0,0;movaps out1,xmm0;"
    "inc eax;and eax,8191;mov [rsi],eax;pop rdi;pop rsi;"
    "x86;";

CInstVlcAudioStreamIn::CInstVlcAudioStreamIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CSyncInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IBufferedInput(synth) {
  {
    CSingleLock lock(&AudioLock(), true);
    CAsmMem* cached = FindCachedCode(kClassName, false);
    if (!cached) cached = AssembleAndCache(kClassName, kCodeText);
    if (cached) m_code = cached->Clone();
    if (m_code) {
      m_code->BindSymbol("p_buffer", static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_block)));
      m_code->BindSymbol("p_counter", static_cast<int64_t>(reinterpret_cast<uintptr_t>(&m_counter)));
    }
  }
  IBufferedInput::Register();
  QueueForRelink();
}

CInstVlcAudioStreamIn::~CInstVlcAudioStreamIn() {
  Stop();
  IBufferedInput::Unregister();
  CSingleLock lock(&AudioLock(), true);
  if (m_code) {
    m_code->DetachAllUsers();
    delete m_code;
  }
}

bool CInstVlcAudioStreamIn::TriggerOnLinkChange(int) { return false; }
int32_t CInstVlcAudioStreamIn::R2L_GetInt(TriggerId, int o) { return o == VA::Out::kState ? m_state : 0; }
float CInstVlcAudioStreamIn::R2L_GetFloat(TriggerId, int o) { return o == VA::Out::kPosition ? m_position : 0.0f; }

void CInstVlcAudioStreamIn::RefreshLinks() {
  for (int o = VA::Out::kState; o < GetOutputCount(); ++o) FireOut(this, o, NewTriggerId());
}

void CInstVlcAudioStreamIn::OnInsert() {
  CSyncInst::OnInsert();
  IBufferedInput::Register();
}

void CInstVlcAudioStreamIn::OnRemove() {
  Stop();
  IBufferedInput::Unregister();
  CSyncInst::OnRemove();
}

// --- Stream passes --------------------------------------------------------------------------------

void CInstVlcAudioStreamIn::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (id == m_offsetId) return;
  m_offsetId = id;
  m_outputOffsets.clear();
  for (int i = 0; i < GetOutputCount(); ++i) {
    CString name;
    name.Format("out%d", i);
    if (m_code && m_code->FindVar(name)) m_code->SetVarAddress(name, *nextOffset);
    m_outputOffsets.push_back(*nextOffset);
    *nextOffset += 16;
  }
  if (!m_code) return;
  for (CVar* var : m_code->Vars()) {
    if (var->GetName().Left(3) == "out") continue;
    m_code->SetVarAddress(var->GetName(), *nextOffset);
    *nextOffset += var->GetDataSize();
  }
}

void CInstVlcAudioStreamIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  m_passes.Compile(m_code, id, stage, code, codeSize);
}

void CInstVlcAudioStreamIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  m_passes.InitData(m_code, id, process);
}

int32_t CInstVlcAudioStreamIn::R2L_GetOffset(TriggerId, int i) {
  return i >= 0 && i < static_cast<int>(m_outputOffsets.size()) ? m_outputOffsets[static_cast<size_t>(i)] : 0;
}

// --- Audio and decoding threads -------------------------------------------------------------------

void CInstVlcAudioStreamIn::OnBufferedBlock(int frames) {
  m_counter = 0;
  if (m_capacity < 1 || frames < 1) return;
  std::lock_guard<std::mutex> hold(m_streamMutex);
  // The engine hands at most kBlockFrames frames per block; more would overrun the block buffer.
  const int count = std::min(frames, kBlockFrames);
  const int64_t read = m_readPos.load(std::memory_order_relaxed);
  const int64_t held = m_writePos.load(std::memory_order_acquire) - read;
  // Reading starts once half the buffer length is there (or the media's last frame), and goes on
  // until the ring runs dry.
  if (!m_reading && held > 0 && (held >= m_capacity / 2 || m_deliveryEnded.load(std::memory_order_acquire))) {
    m_reading = true;
  }
  const int taken = m_reading ? static_cast<int>(std::min<int64_t>(held, count)) : 0;
  const float* left = m_ring.get();
  const float* right = left + m_frames;
  int at = static_cast<int>(read % m_frames);
  for (int i = 0; i < taken; ++i) {
    m_block[i] = left[at];
    m_block[kBlockFrames + i] = right[at];
    if (++at == m_frames) at = 0;
  }
  // What the ring did not have plays as silence.
  std::fill(m_block + taken, m_block + count, 0.0f);
  std::fill(m_block + kBlockFrames + taken, m_block + kBlockFrames + count, 0.0f);
  if (taken < count) m_reading = false;
  m_readPos.store(read + taken, std::memory_order_release);
}

void CInstVlcAudioStreamIn::PostRender(const int16_t* samples, unsigned channels, unsigned frames) {
  const int ringFrames = m_frames;
  if (ringFrames < 1 || !samples || channels == 0) return;
  const int64_t write = m_writePos.load(std::memory_order_relaxed);
  const int64_t room = ringFrames - (write - m_readPos.load(std::memory_order_acquire));
  // A ring that nobody empties (no audio runs) keeps what it has; what does not fit is dropped.
  const int64_t count = std::min<int64_t>(frames, std::max<int64_t>(room, 0));
  float* left = m_ring.get();
  float* right = left + ringFrames;
  // Frames step by the channel count; channels 0 and 1 are taken, and a mono source feeds both.
  const size_t step = channels;
  const size_t second = channels >= 2 ? 1 : 0;
  int at = static_cast<int>(write % ringFrames);
  for (int64_t i = 0; i < count; ++i) {
    left[at] = static_cast<float>(samples[i * step]) / 32767.0f;
    right[at] = static_cast<float>(samples[i * step + second]) / 32767.0f;
    if (++at == ringFrames) at = 0;
  }
  m_writePos.store(write + count, std::memory_order_release);
  PostSyncEvent(new SyncEventBool(true, 0));
}

void CInstVlcAudioStreamIn::DeliveryEnded() {
  m_deliveryEnded.store(true, std::memory_order_release);
  PostSyncEvent(new SyncEventInt(m_playSerial.load(), kEndEvent));
}

// --- UI thread ------------------------------------------------------------------------------------

void CInstVlcAudioStreamIn::L2R_TriggerId(TriggerId id, int i) {
  if (!CheckVlcAudioDlls(true, true)) return;
  switch (i) {
    case VA::In::kPlay: Play(id); break;
    case VA::In::kPause: Pause(); break;
    case VA::In::kStop: Stop(); break;
    default: return;
  }
  RefreshState();
}

void CInstVlcAudioStreamIn::ResizeRing(int capacity, int rate) {
  if (capacity == m_capacity && rate == m_ringRate) return;
  std::lock_guard<std::mutex> hold(m_streamMutex);
  m_ringRate = rate;
  m_frames = capacity + kStartBurstSeconds * std::max(rate, 1);
  m_ring = std::make_unique<float[]>(2 * static_cast<size_t>(m_frames));
  m_capacity = capacity;
  m_readPos = 0;
  m_writePos = 0;
  m_reading = false;
}

void CInstVlcAudioStreamIn::Play(TriggerId id) {
  Stop();
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  float seconds = 1.0f;
  if (InLinked(this, VA::In::kBufferSeconds)) seconds = std::max(InFloat(this, VA::In::kBufferSeconds, id), 0.25f);
  const int rate = static_cast<int>(engine->GetSampleRate());
  const int capacity = std::max(static_cast<int>(static_cast<float>(rate) * seconds), kMinRingFrames);
  ResizeRing(capacity, rate);

  // The sound comes through the player's audio callbacks, every decoded frame from the first to the
  // last; libVLC opens no audio output of its own and decodes no pictures.
  m_deliveryRate = rate;
  m_deliveryChannels = 2;
  ++m_playSerial;
  const char* const arguments[] = {"-I", "dummy", "--ignore-config", "--aout=adummy", "--no-video"};
  m_instance = NewVlcInstance(5, arguments);
  if (!m_instance) return;
  libvlc_media_t* media = NewVlcMedia(m_instance, Trimmed(InString(this, VA::In::kLocation, id)));
  if (!media) {
    Vlc().libvlc_release(m_instance);
    m_instance = nullptr;
    return;
  }
  Vlc().libvlc_media_add_option(media, ":no-video-title-show");
  m_player = Vlc().libvlc_media_player_new_from_media(media);
  Vlc().libvlc_media_release(media);
  if (!m_player) {
    Vlc().libvlc_release(m_instance);
    m_instance = nullptr;
    return;
  }
  Vlc().libvlc_audio_set_callbacks(m_player, &PlayCallback, nullptr, nullptr, nullptr, nullptr, this);
  Vlc().libvlc_audio_set_format_callbacks(m_player, &SetupCallback, nullptr);
  m_watchingEnd = WatchVlcEnd(m_player, &AudioEndCallback, this);
  Vlc().libvlc_media_player_play(m_player);
  m_active = true;
}

void CInstVlcAudioStreamIn::Stop() {
  if (!m_active) return;
  // No callback runs once stop has returned.
  if (m_player) {
    if (m_watchingEnd) UnwatchVlcEnd(m_player, &AudioEndCallback, this);
    m_watchingEnd = false;
    Vlc().libvlc_media_player_stop(m_player);
    Vlc().libvlc_media_player_release(m_player);
    m_player = nullptr;
  }
  if (m_instance) Vlc().libvlc_release(m_instance);
  m_instance = nullptr;
  m_active = false;
  m_pauseTarget = -1;
  m_endTimer.reset();
  m_deliveryEnded = false;
  // The next play starts on an empty ring.
  std::lock_guard<std::mutex> hold(m_streamMutex);
  m_readPos = 0;
  m_writePos = 0;
  m_reading = false;
}

void CInstVlcAudioStreamIn::Pause() {
  if (m_state <= 0) return;
  const int32_t state = m_state == 2 ? 1 : 2;
  if (m_active && m_player) {
    Vlc().libvlc_media_player_pause(m_player);
    m_pauseTarget = state == 2 ? libvlc_Paused : libvlc_Playing;
  }
  if (UpdateIfChanged(state, m_state)) FireOut(this, VA::Out::kState, NewTriggerId());
}

void CInstVlcAudioStreamIn::RefreshState() {
  int32_t state = 0;
  if (m_player) {
    const libvlc_state_t s = Vlc().libvlc_media_player_get_state(m_player);
    // libVLC pauses and resumes a moment later: until the player reports the state asked for, a
    // report of the other one is the old state, and the state the pause set stands (a paused
    // player sends no more sound, so no later refresh would correct it).
    if (m_pauseTarget >= 0) {
      if (s == m_pauseTarget) {
        m_pauseTarget = -1;
      } else if (s == libvlc_Playing || s == libvlc_Paused) {
        return;
      }
    }
    state = s == libvlc_Playing ? 1 : s == libvlc_Paused ? 2 : 0;
  }
  if (state == 0) m_position = 100.0f;
  if (UpdateIfChanged(state, m_state)) FireOut(this, VA::Out::kState, NewTriggerId());
}

void CInstVlcAudioStreamIn::RefreshPosition(float shown) {
  float position;
  if (m_state > 0) {
    position = m_player ? 100.0f * Vlc().libvlc_media_player_get_position(m_player) : 0.0f;
  } else {
    position = m_active ? 100.0f : 0.0f;
  }
  m_position = position;
  if (position != shown) FireOut(this, VA::Out::kPosition, NewTriggerId());
}

// State and position follow the player's; a wait for the ring's end is over.
void CInstVlcAudioStreamIn::ShowPlayerState() {
  m_endTimer.reset();
  const float shown = m_position;
  RefreshState();
  RefreshPosition(shown);
}

void CInstVlcAudioStreamIn::OnSyncEvent(SyncEvent* event) {
  // Events a stopped player posted before its stop are stale: the stop has set state and position.
  if (!m_active) return;
  if (event->GetCode() != kEndEvent) {
    if (!m_endTimer) ShowPlayerState();
    return;
  }
  // The media has ended or failed: the player reports a stopped state, which shows (with the
  // position at the end) once the ring has played what it holds, or at once while no audio runs.
  // The end of a media played before is past.
  if (!m_active || m_endTimer || !event->AsInt() || *event->AsInt() != m_playSerial.load()) return;
  m_endReadPos = m_readPos.load();
  m_endReadSinceMs = AudioClockMs();
  m_endTimer = std::make_unique<CWindowsTimer>(10, this);
  OnTimer();
}

void CInstVlcAudioStreamIn::OnTimer() {
  const int64_t read = m_readPos.load();
  const int64_t now = AudioClockMs();
  if (read != m_endReadPos) {
    m_endReadPos = read;
    m_endReadSinceMs = now;
  }
  if (m_writePos.load() - read > 0 && now - m_endReadSinceMs < kAudioStillMs) return;
  ShowPlayerState();
}
