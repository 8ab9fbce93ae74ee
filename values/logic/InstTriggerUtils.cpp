/*
 * Handles triggers in three ways: passing on one in so many, passing them on from a separate
 * thread, and reporting which input received one. The divider counts up to a divisor that it reads
 * when linked or triggered. The thread component keeps a list of workers under one mutex and fires
 * under another, and joins them on removal. The index component remembers the last input for later
 * pulls and keeps a free input at its end, moving surplus ones to a spare list from which they can
 * return.
 */
#include "values/logic/InstTriggerUtils.h"

#include <algorithm>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "values/support/FloatListSupport.h"
#include "values/support/GrowingBody.h"
#include "values/support/PinLabelFit.h"

namespace TriggerUtilsImpl {

uint16_t Pos(int v) { return static_cast<uint16_t>(v); }

bool Linked(const CConnectorIn* in) { return in && in->HasLinks(); }

}  // namespace TriggerUtilsImpl

// --- Divider ----------------------------------------------------------------------------------

CInstTriggerDiv::CInstTriggerDiv(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, TriggerUtilsImpl::Pos(x), TriggerUtilsImpl::Pos(y)) {
  QueueForRelink();
}

void CInstTriggerDiv::ReadDivisor() {
  m_divisor = InputInt(this, TriggerDivPins::In::kDivisor, NewTriggerId());
  // A new divisor starts a new round, so triggers counted under the old one are dropped.
  m_count = 0;
}

void CInstTriggerDiv::RefreshLinks() {
  CInst::RefreshLinks();
  ReadDivisor();
}

bool CInstTriggerDiv::TriggerOnLinkChange(int i) {
  return i == TriggerDivPins::In::kDivisor && TriggerUtilsImpl::Linked(GetInput(i));
}

void CInstTriggerDiv::UpdateInputType(int i) {
  if (i == TriggerDivPins::In::kDivisor) L2R_TriggerId(NewTriggerId(), i);
}

void CInstTriggerDiv::L2R_TriggerId(TriggerId id, int i) {
  if (i == TriggerDivPins::In::kDivisor) {
    ReadDivisor();
    return;
  }
  if (i != TriggerDivPins::In::kTrigger) return;
  ++m_count;
  // With divisor 3, the first two triggers are only counted and the third passes. A divisor of 1,
  // 0 or less lets each trigger pass, since the count is already 1 here.
  if (m_count >= m_divisor) {
    // Reset before firing, so a trigger that loops back counts toward the next round.
    m_count = 0;
    FireOutput(this, TriggerDivPins::Out::kTrigger, id);
  }
}

// --- Trigger thread ---------------------------------------------------------------------------

CInstTriggerThread::CInstTriggerThread(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, TriggerUtilsImpl::Pos(x), TriggerUtilsImpl::Pos(y)) {}

CInstTriggerThread::~CInstTriggerThread() { JoinWorkers(); }

bool CInstTriggerThread::TriggerOnLinkChange(int) { return false; }

void CInstTriggerThread::JoinFinished() {
  // Expects the caller to hold m_mutex. Running workers move to the front and finished ones to the
  // tail; joining the tail hardly waits, because setting the flag is a worker's last step.
  auto finished = std::partition(m_workers.begin(), m_workers.end(), [](const Worker& w) { return !w.done->load(); });
  for (auto it = finished; it != m_workers.end(); ++it) it->thread.join();
  m_workers.erase(finished, m_workers.end());
}

void CInstTriggerThread::L2R_TriggerId(TriggerId, int) {
  std::lock_guard<std::mutex> hold(m_mutex);
  JoinFinished();
  // Shared by the worker and its list entry, so the flag lives as long as either of them needs it.
  auto done = std::make_shared<std::atomic<bool>>(false);
  m_workers.push_back(Worker{std::thread([this, done] {
                               {
                                 // Lets one worker fire at a time. It is not m_mutex, so new
                                 // triggers are still accepted while a worker is busy downstream.
                                 std::lock_guard<std::mutex> sending(m_sendMutex);
                                 FireOutput(this, TriggerThreadPins::Out::kTrigger, NewTriggerId());
                               }
                               done->store(true);
                             }),
                             done});
}

void CInstTriggerThread::JoinWorkers() {
  std::vector<Worker> workers;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // The list is taken out under the lock and joined without it: a worker whose downstream work
    // triggers this component again needs m_mutex, and waiting for it with the lock held would
    // deadlock.
    workers.swap(m_workers);
  }
  for (Worker& w : workers) {
    // A worker whose own downstream work removes this component cannot wait for itself.
    if (w.thread.get_id() == std::this_thread::get_id()) w.thread.detach();
    else w.thread.join();
  }
}

void CInstTriggerThread::OnRemove() {
  // Workers use this object's output, so they are waited for before the base class removes it.
  JoinWorkers();
  CInst::OnRemove();
}

// --- Trigger to index -------------------------------------------------------------------------

CInstTriggerToIndex::CInstTriggerToIndex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, TriggerUtilsImpl::Pos(x), TriggerUtilsImpl::Pos(y)) {}

CInstTriggerToIndex::~CInstTriggerToIndex() {
  // Spare inputs are no longer in the list of inputs, so this class must delete them itself.
  for (CConnectorIn* in : m_spare) delete in;
}

void CInstTriggerToIndex::L2R_TriggerId(TriggerId id, int i) {
  // Set before firing, because receivers pull the index during FireOutput.
  m_lastIndex = i;
  FireOutput(this, TriggerToIndexPins::Out::kIndex, id);
}

int32_t CInstTriggerToIndex::R2L_GetInt(TriggerId, int o) { return o == TriggerToIndexPins::Out::kIndex ? m_lastIndex : 0; }

void CInstTriggerToIndex::AppendInput(CConnectorIn* in) {
  const int index = GetInputCount();
  // An input from the spare list may come back at another place, so index and pin position are set
  // again. Input 0 sits at y 3, input 4 at y 11.
  in->SetIndex(index);
  in->SetPinOffset(in->GetPinX(), static_cast<int16_t>(2 * index + 3));
  in->SetDataType(CT_Trigger);
  Inputs().push_back(in);
}

void CInstTriggerToIndex::EnsureFreeInput(bool forced) {
  // A spare input can have gained a link. It returns together with the spares stored after it,
  // which had lower indexes: if inputs 4 and 3 were trimmed, the list is [4, 3], and taking from
  // the back restores 3 before 4.
  for (size_t k = 0; k < m_spare.size(); ++k) {
    if (!TriggerUtilsImpl::Linked(m_spare[k])) continue;
    while (m_spare.size() > k) {
      AppendInput(m_spare.back());
      m_spare.pop_back();
    }
    break;
  }
  // One free input at the end is enough unless the caller forces another.
  if (!forced && GetInputCount() > 0 && !TriggerUtilsImpl::Linked(GetInputs().back())) return;
  if (GetInputCount() >= kMaxInputs) return;
  if (!m_spare.empty()) {
    AppendInput(m_spare.back());
    m_spare.pop_back();
  } else {
    const int index = GetInputCount();
    const int16_t pinX = index > 0 ? GetInputs().front()->GetPinX() : 0;
    AppendInput(new CConnectorIn(this, index, pinX, static_cast<int16_t>(2 * index + 3)));
  }
}

void CInstTriggerToIndex::TrimFreeInputs() {
  auto& inputs = Inputs();
  // Drops the last input only while the one before it is free too, so one free input remains. A
  // free input with a linked one behind it stays, which keeps the indexes of the linked inputs
  // unchanged.
  while (inputs.size() >= 2 && !TriggerUtilsImpl::Linked(inputs.back()) &&
         !TriggerUtilsImpl::Linked(inputs[inputs.size() - 2])) {
    m_spare.push_back(inputs.back());
    inputs.pop_back();
  }
}

void CInstTriggerToIndex::UpdateInputType(int) {
  EnsureFreeInput(false);
  TrimFreeInputs();
  // The index itself has not changed; receivers that pull now get the one from the last trigger.
  FireOutput(this, TriggerToIndexPins::Out::kIndex, NewTriggerId());
}

CConnectorIn* CInstTriggerToIndex::GetInputAt(int16_t i) {
  // Asking for the last input or one beyond it grows the list until a further input follows it:
  // with three inputs, a request for index 2 adds index 3. Growth is forced because the new inputs
  // have no links yet. A negative index adds nothing.
  while (i >= 0 && i >= GetInputCount() - 1) {
    const int before = GetInputCount();
    EnsureFreeInput(true);
    if (GetInputCount() == before) break;  // the grid is full
  }
  return GetInput(i);
}

// The free input at the end is left out: five inputs are stored as 4, and LoadState appends that
// many to the inputs already present.
void CInstTriggerToIndex::SaveState(CArchive& ar) { ar << static_cast<int32_t>(GetInputCount() - 1); }

void CInstTriggerToIndex::LoadState(CArchive& ar, int version) {
  int32_t n = 0;
  if (version >= 148) {
    ar >> n;
  } else if (version >= 128) {
    uint8_t ignoredByte = 0;
    int32_t ignored = 0;
    // The unused fields must still be read, in this order, to reach the count and leave the
    // archive at the end of the record.
    ar >> ignoredByte >> ignored >> n >> ignored;
  } else {
    int32_t m = 0, ignored = 0;
    ar >> m >> ignored >> ignored;
    // This layout holds one less than the count, so 3 means 4. The sum is formed in 64 bits
    // because the largest 32-bit value plus one would overflow; the capped result is then refused
    // below.
    n = static_cast<int32_t>(std::min<int64_t>(int64_t{m} + 1, INT32_MAX));
  }
  // Input n sits at pin y 2n + 3; a count that leaves the grid is a damaged record.
  if (n < 0) n = 0;
  // Tested before the loop, so a refused record creates no inputs.
  if (n >= kMaxInputs) ThrowFileCorrupted();
  const int16_t pinX = GetInputCount() > 0 ? GetInputs().front()->GetPinX() : 0;
  for (int32_t k = 0; k < n; ++k) {
    const int index = GetInputCount();
    AppendInput(new CConnectorIn(this, index, pinX, static_cast<int16_t>(2 * index + 3)));
  }
}

Gdiplus::RectF CInstTriggerToIndex::GetRect(float scale) {
  // Five inputs and one output give max(6, 2, 1) = 6 rows.
  const int rows = std::max({GetInputCount() + 1, GetOutputCount() + 1, 1});
  return GrowingRect(GetX(), GetY(), rows, scale);
}

Gdiplus::RectF CInstTriggerToIndex::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, 6.0f, 2.0f);
}

void CInstTriggerToIndex::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The body is sized on each draw because the number of inputs can change in between; five inputs
  // give a height of 13.
  SetGrowingBody(GetSymbol(), 6.0f, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstTriggerToIndex::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  CInst::DrawBody(g, origin, scale);
  // Stops one short, so the free input at the end has no number: five inputs are labelled 0 to 3.
  for (int k = 0; k + 1 < GetInputCount(); ++k)
    DrawFittedPinLabel(g, origin, scale, true, k, CString(std::to_string(k)), 4.0f);
}
