/*
 * Plays a media through libVLC and delivers its pictures, state and position as outputs. The
 * decoding thread writes each picture into one of two equal buffers, front for a wanted picture
 * and spare for the others, then posts an event; the event handler copies front into the picture
 * it hands out and fires the outputs. The store's mutex guards the buffers and the request flags
 * between the two threads. The store must outlive the player, whose callbacks hold a pointer to
 * it.
 */
#include "io/media/InstVlcVideoStreamIn.h"

#include <algorithm>
#include <cstring>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/media/VlcApi.h"
#include "io/media/VlcLibrary.h"
#include "io/media/VlcPlayer.h"
#include "platform/gdiplus/classes/Image.h"

namespace VV = VlcVideoPins;

namespace {

void* LockCallback(void* opaque, void** planes) {
  auto* store = static_cast<SVlcFrameStore*>(opaque);
  *planes = store->owner->LockPicture();
  // The returned picture id is unused: the unlock callback finds everything through the store.
  return nullptr;
}

void UnlockCallback(void* opaque, void*, void* const*) { static_cast<SVlcFrameStore*>(opaque)->owner->PictureDone(); }

void VideoEndCallback(const libvlc_event_t*, void* data) {
  // libVLC calls this on a thread of its own, where calling back into the player could deadlock,
  // so it only posts.
  static_cast<CInstVlcVideoStreamIn*>(data)->PostSyncEvent(new SyncEventBool(true, CInstVlcVideoStreamIn::kEndEvent));
}

}  // namespace

CInstVlcVideoStreamIn::CInstVlcVideoStreamIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CSyncInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CInstVlcVideoStreamIn::~CInstVlcVideoStreamIn() {
  Stop();
  UnwatchEnd();
  m_player.reset();  // no callback runs after the player is gone
  FreePicture();
}

DllFamily CInstVlcVideoStreamIn::GetRequiredDlls() { return kDllVlcVideo; }
bool CInstVlcVideoStreamIn::TriggerOnLinkChange(int) { return false; }
Gdiplus::Bitmap* CInstVlcVideoStreamIn::R2L_GetBitmap(TriggerId, int) { return m_bitmap.get(); }
CVisionImage* CInstVlcVideoStreamIn::R2L_GetMat(TriggerId, int) { return m_picture.Empty() ? nullptr : &m_picture; }
int32_t CInstVlcVideoStreamIn::R2L_GetInt(TriggerId, int o) { return o == VV::Out::kState ? m_state : 0; }
float CInstVlcVideoStreamIn::R2L_GetFloat(TriggerId, int o) { return o == VV::Out::kPosition ? m_position : 0.0f; }

// The store's mutex is held from the lock callback to the unlock callback, so that the UI thread
// never copies a picture that is half written.
void* CInstVlcVideoStreamIn::LockPicture() {
  m_store->mutex.lock();
  // The decoder must always get a buffer to write to, so an unwanted picture goes to the spare
  // one.
  const bool wanted = m_playing && (!m_onRequest || m_requested);
  return wanted ? m_store->front.data() : m_store->spare.data();
}

void CInstVlcVideoStreamIn::PictureDone() {
  // Decided before the request is cleared and while the mutex is held. With on-request set, one
  // request gives one picture in front and one event; the pictures after it post nothing.
  const bool post = !m_onRequest || m_requested;
  // One picture per request: later pictures go to the spare buffer until the next request.
  if (m_onRequest) m_requested = false;
  m_store->mutex.unlock();
  if (post) PostSyncEvent(new SyncEventBool(true, 0));
}

void CInstVlcVideoStreamIn::L2R_TriggerId(TriggerId id, int i) {
  if (!CheckVlcDlls(true, true)) return;
  if (i == VV::In::kOpen) {
    m_onRequest = InBool(this, VV::In::kOnRequest, id);
    Open(Cp1252ToUtf8(InString(this, VV::In::kPath, id).GetString()));
    if (m_player) m_player->SetMute(InBool(this, VV::In::kMute, id));
    RefreshState();
    return;
  }
  if (!m_player) return;
  // Without a store no mutex exists to take, so the change runs directly.
  auto underLock = [this](auto&& change) {
    if (!m_store) return change();
    std::lock_guard<std::mutex> hold(m_store->mutex);
    change();
  };
  switch (i) {
    case VV::In::kNextFrame:
      m_player->NextFrame();
      // Lets the stepped picture into the front buffer in on-request mode, and makes OnSyncEvent
      // fire for it although the player is paused.
      if (m_playing) underLock([this] { m_requested = true; });
      RefreshState();
      return;
    case VV::In::kPause:
      m_player->Pause();
      RefreshState();
      return;
    case VV::In::kStop:
      Stop();
      RefreshState();
      return;
    case VV::In::kOnRequest: {
      const bool onRequest = InBool(this, VV::In::kOnRequest, id);
      underLock([&] { m_onRequest = onRequest; });
      return;
    }
    case VV::In::kRequest:
      if (m_playing && m_onRequest) underLock([this] { m_requested = true; });
      return;
    case VV::In::kMute:
      m_player->SetMute(InBool(this, VV::In::kMute, id));
      return;
    default:
      return;
  }
}

void CInstVlcVideoStreamIn::Open(const std::string& path) {
  if (!GetSynth()) return;
  if (m_playing) Stop();
  // The end watch needs the native player, so it goes first; the player goes before AllocateStore
  // replaces the store its callbacks point to.
  UnwatchEnd();
  m_player.reset();
  // m_path is set only after a successful open, so reopening the media just played skips the
  // probe.
  if (path != m_path) {
    unsigned width = 0, height = 0;
    ++m_probes;
    const bool known = ProbeVlcVideoSize(path, &width, &height);
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    if (!known) return;
  }
  auto player = std::make_unique<CVlcPlayer>();
  if (player->IsValid() && player->Open(path)) {
    m_player = std::move(player);
    // Callbacks, picture format and end watch are all in place before Play, so the first picture
    // or an immediate failure is not missed.
    AllocateStore();
    WatchEnd();
    m_player->Play();
    if (m_store) {
      // LockPicture reads this flag on the decoding thread; pictures decoded before it is set go
      // to the spare buffer.
      std::lock_guard<std::mutex> hold(m_store->mutex);
      m_playing = true;
    } else {
      m_playing = true;
    }
    m_path = path;
  } else {
    FreePicture();
  }
}

void CInstVlcVideoStreamIn::FreePicture() {
  // The bitmap draws on the store's front buffer without owning it, so it is released before the
  // store.
  m_bitmap.reset();
  m_picture.Release();
  m_store.reset();
}

void CInstVlcVideoStreamIn::AllocateStore() {
  if (!m_player || m_width == 0 || m_height == 0) return;
  m_width = std::clamp(m_width, 1, kMaxWidth);
  m_height = std::clamp(m_height, 1, kMaxHeight);
  m_bitmap.reset();
  auto store = std::make_unique<SVlcFrameStore>();
  // Four bytes per pixel in rows without padding: 640 by 480 gives a row of 2560 bytes and 1228800
  // bytes per buffer. libVLC scales to the size set below, so a clamped size still fits.
  const size_t bytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4;
  store->front.assign(bytes, 0);
  store->spare.assign(bytes, 0);
  store->owner = this;
  m_store = std::move(store);
  m_bitmap = std::make_unique<Gdiplus::Bitmap>(m_width, m_height, m_width * 4, Gdiplus::PixelFormat32bppRGB,
                                               m_store->front.data());
  m_picture = CVisionImage(m_height, m_width, 4);
  Vlc().libvlc_video_set_callbacks(m_player->Native(), &LockCallback, &UnlockCallback, nullptr, m_store.get());
  Vlc().libvlc_video_set_format(m_player->Native(), "RV32", static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                          static_cast<unsigned>(m_width) * 4);
}

void CInstVlcVideoStreamIn::Stop() {
  if (m_playing && m_store) {
    {
      // The mutex is released before the player stops: stopping waits for the decoding thread,
      // which may itself be waiting for the mutex in LockPicture.
      std::lock_guard<std::mutex> hold(m_store->mutex);
      m_playing = false;
    }
    if (m_player) m_player->Stop();
  } else {
    m_playing = false;
  }
}

void CInstVlcVideoStreamIn::WatchEnd() {
  // The flag keeps the callback from being attached twice and tells UnwatchEnd whether there is
  // one to detach.
  if (m_player && !m_watchingEnd) m_watchingEnd = WatchVlcEnd(m_player->Native(), &VideoEndCallback, this);
}

void CInstVlcVideoStreamIn::UnwatchEnd() {
  if (m_player && m_watchingEnd) UnwatchVlcEnd(m_player->Native(), &VideoEndCallback, this);
  m_watchingEnd = false;
}

void CInstVlcVideoStreamIn::RefreshState() {
  // 0 is stopped or no player, 1 playing, 2 paused.
  const int32_t state = !m_player ? 0 : m_player->IsPaused() ? 2 : m_player->IsPlaying() ? 1 : 0;
  if (UpdateIfChanged(state, m_state)) FireOut(this, VV::Out::kState, NewTriggerId());
}

void CInstVlcVideoStreamIn::OnSyncEvent(SyncEvent* event) {
  if (!m_store) return;
  // A picture has arrived; or the media has ended or failed, and the player reports a stopped
  // state with the position at the end.
  bool fire = false;
  if (event->GetCode() != kEndEvent) {
    // The decoding thread may be writing the next picture: the copy is taken under the mutex.
    std::lock_guard<std::mutex> hold(m_store->mutex);
    // The copy is one block, so it is made only when the picture's rows times its step equal the
    // buffer size.
    if (!m_picture.Empty() && m_store->front.size() == static_cast<size_t>(m_picture.Rows()) * m_picture.Step()) {
      std::memcpy(m_picture.Data(), m_store->front.data(), m_store->front.size());
    }
    // While the player is paused with on-request off, only a pending next-frame request makes the
    // picture fire.
    fire = m_onRequest || m_requested || (m_player && m_player->IsPlaying());
    m_requested = false;
  }
  if (fire) FireOut(this, VV::Out::kPicture, NewTriggerId());
  RefreshState();
  // Uses the state refreshed just above. A player at 0.25 shows 25; media that ran out shows 100,
  // because only Stop clears m_playing; after Stop it is 0.
  const float position = m_state > 0 && m_player ? 100.0f * m_player->GetPosition() : m_playing ? 100.0f : 0.0f;
  if (UpdateIfChanged(position, m_position)) FireOut(this, VV::Out::kPosition, NewTriggerId());
}
