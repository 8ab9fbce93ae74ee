// The external library component's Value rows: frame blocks shared by ins and outs, the row's
// Frame whose samples follow the block, and the frames sent on after a frame-mode call.
#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "io/userlib/InstExternalDll.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/Locks.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/FrameFeed.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyWorkItems.h"

namespace XP = ExternalDllPins;

static_assert(std::is_same_v<VALUE, uintptr_t>, "the header keeps a Frame as a uintptr_t");

struct CInstExternalDll::SFrameHolder {
  VALUE* slot = nullptr;  // a collector root of the interpreter, nil without the interpreter
  std::shared_ptr<CFrameFeed> feed;
};

namespace {

using SFrameHolder = CInstExternalDll::SFrameHolder;

// Waits for the script thread: a new Frame whose samples follow the holder's feed.
SFrameHolder* NewFrameHolder() {
  auto* holder = new SFrameHolder;
  holder->slot = new VALUE(Qnil);
  holder->feed = std::make_shared<CFrameFeed>();
  if (CRubyInterpreter::GetInstance()->CreateGlobalValue(holder->slot, RGK_Frame))
    AttachFrameFeed(*holder->slot, holder->feed);
  return holder;
}

// Waits for the script thread: the Frame stops being a collector root.
void FreeFrameHolder(SFrameHolder* holder) {
  if (NIL_P(*holder->slot) || CRubyInterpreter::GetInstance()->PostAndWait(new CTimedEventFreeGlobalValue(holder->slot)))
    delete holder->slot;
  else
    *holder->slot = Qnil;  // still a root: the slot stays behind holding nil, so the Frame can go
  delete holder;
}

tw_frame* NewFrameBlock(const float* samples, int32_t count) {
  auto* block = static_cast<tw_frame*>(std::calloc(1, sizeof(tw_frame) + sizeof(float) * static_cast<size_t>(count)));
  if (!block) return nullptr;
  block->count = count;
  std::copy(samples, samples + std::max(count, 0), block->samples);
  return block;
}

// Where waiting for the script thread is allowed.
bool MayWaitForScripts() { return IsOnUiThread() || CRubyInterpreter::GetInstance()->IsRubyThread(); }

}  // namespace

CInstExternalDll::SFrameRow* CInstExternalDll::FrameRowOf(int row) {
  if (row < 0 || row >= static_cast<int>(m_ins.size()) || !m_ins[row].p) return nullptr;
  for (SFrameRow& f : m_frames)
    if (f.block == m_ins[row].p) return &f;
  return nullptr;
}

uintptr_t CInstExternalDll::GetRowFrame(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const SFrameRow* f = FrameRowOf(row);
  return f ? *f->holder->slot : 0;
}

void CInstExternalDll::ReleaseFrameRow(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  SFrameRow* f = FrameRowOf(row);
  if (!f) return;
  // Scripts that kept the Frame see it empty from now on.
  f->holder->feed->Publish(0);
  std::free(f->block);
  m_retired.push_back(f->holder);
  m_frames.erase(m_frames.begin() + (f - m_frames.data()));
  m_ins[row] = tw_slot{};
  m_outs[row] = tw_slot{};
}

void CInstExternalDll::DisposeRetiredFrames() {
  std::vector<SFrameHolder*> retired;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    retired.swap(m_retired);
  }
  for (SFrameHolder* holder : retired) FreeFrameHolder(holder);
}

void CInstExternalDll::ClearOutSlots() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (size_t r = 0; r < m_outs.size(); ++r) m_outs[r] = FrameRowOf(static_cast<int>(r)) ? m_ins[r] : tw_slot{};
}

void CInstExternalDll::T_Event(CTimedEventBase* event, int i) {
  if (i == XP::In::kFrameClock) {
    CallFunction(true);
    return;
  }
  if (i < XP::In::kFirstRow || !event || event->GetTypeCode() != TET_ScriptValue) return;
  auto* valueEvent = dynamic_cast<CTimedEventValue*>(event);
  if (!valueEvent) return;
  const VALUE value = valueEvent->GetValue();
  if (!RTEST(value) || !IsFrameValue(value)) return;
  // A script's Frame carries its samples in the event; one that came without them is read here
  // only on the script thread.
  if (!valueEvent->GetSamples() && CRubyInterpreter::GetInstance()->IsRubyThread()) valueEvent->TakeSamples();
  const std::vector<float>* samples = valueEvent->GetSamples();
  if (!samples) return;
  const auto count = static_cast<int32_t>(std::min<size_t>(samples->size(), CFrameFeed::kCapacity));
  TakeFrame(i - XP::In::kFirstRow, samples->data(), count);
}

void CInstExternalDll::TakeFrame(int row, const float* samples, int32_t count) {
  uint32_t generation = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_ins.size()) || RowType(row) != CT_Value) return;
    if (SFrameRow* f = FrameRowOf(row); f && f->block->count == count) {
      std::copy(samples, samples + std::max(count, 0), f->block->samples);
      return;
    }
    generation = m_rowsGeneration;
  }
  if (MayWaitForScripts()) {
    MakeFrameBlock(row, generation, samples, count);
    return;
  }
  // The audio thread never waits for the script thread: the UI thread makes the block (one
  // request at a time) and the row keeps the block it has until then.
  if (m_framePosted.exchange(true)) return;
  std::vector<float> copy(samples, samples + count);
  RunOrPostToUiThread([self = m_self, row, generation, copy = std::move(copy)] {
    CInstExternalDll* c = *self;
    if (!c) return;
    c->m_framePosted = false;
    c->MakeFrameBlock(row, generation, copy.data(), static_cast<int32_t>(copy.size()));
  });
}

void CInstExternalDll::MakeFrameBlock(int row, uint32_t generation, const float* samples, int32_t count) {
  SFrameHolder* holder = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (generation != m_rowsGeneration) return;
    if (const SFrameRow* f = FrameRowOf(row)) holder = f->holder;
  }
  const bool fresh = holder == nullptr;
  if (fresh) holder = NewFrameHolder();  // waits for the script thread, without the component's lock
  tw_frame* block = NewFrameBlock(samples, count);
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    SFrameRow* f = FrameRowOf(row);
    const bool stale = !block || generation != m_rowsGeneration || row >= static_cast<int>(m_ins.size()) ||
                       RowType(row) != CT_Value || (f && f->holder != holder) || (!f && !fresh);
    if (stale) {
      std::free(block);
      if (fresh) m_retired.push_back(holder);
    } else {
      if (f) {
        std::free(f->block);
        f->block = block;
      } else {
        m_frames.push_back(SFrameRow{block, holder});
      }
      m_ins[row].p = block;
      m_outs[row].p = block;
    }
  }
  DisposeRetiredFrames();
}

void CInstExternalDll::PostFrames() {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  std::vector<CTimedEventValue*> events;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (int r = 0; r < static_cast<int>(m_ins.size()); ++r) {
      const SFrameRow* f = FrameRowOf(r);
      const int o = XP::Out::kFirstRow + r;
      if (!f || o >= GetOutputCount() || GetOutputs()[o]->GetDataType() != CT_Value) continue;
      // The row's Frame shows what the library left in the block.
      float* to = f->holder->feed->WriteBuffer();
      std::copy(f->block->samples, f->block->samples + f->block->count, to);
      f->holder->feed->Publish(f->block->count);
      if (NIL_P(*f->holder->slot)) continue;
      auto* event = new CTimedEventValue(nullptr, *f->holder->slot);
      // Receivers on the audio thread play the samples without the interpreter.
      event->CarrySamples(f->block->samples, f->block->count);
      event->SetSource(GetOutputAt(static_cast<int16_t>(o)));
      event->SetTime(engine->GetEventTime());
      events.push_back(event);
    }
  }
  for (CTimedEventValue* event : events) engine->PostTimedEvent(event);
}

void CInstExternalDll::CancelPostedEvents() {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  CSingleLock audio(&AudioLock(), true);
  engine->CancelTimedEvents(this, true);
}

void CInstExternalDll::OnRemove() {
  CancelPostedEvents();
  CInst::OnRemove();
}
