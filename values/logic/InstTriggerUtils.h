#pragma once
// Components that shape the flow of triggers: the divider lets every n-th trigger through, the
// trigger thread continues each trigger on a worker thread of its own, and trigger-to-index has a
// growing list of trigger inputs and answers the index of the one that fired last.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/component/Inst.h"

namespace TriggerDivPins {
namespace In { enum : int { kTrigger, kDivisor }; }
namespace Out { enum : int { kTrigger }; }
}
namespace TriggerThreadPins {
namespace In { enum : int { kTrigger }; }
namespace Out { enum : int { kTrigger }; }
}
namespace TriggerToIndexPins {
namespace In { enum : int { kFirst }; }  // inputs 0 .. n, the last one free
namespace Out { enum : int { kIndex }; }
}

// Fires output 0 with the arriving id on every divisor-th trigger of input 0 (a divisor below 2
// lets every trigger through). Reading the divisor restarts the count.
class CInstTriggerDiv : public CInst {
 public:
  CInstTriggerDiv(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  void UpdateInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void ReadDivisor();
  int32_t m_divisor = 1;
  int32_t m_count = 0;
};

// Every trigger starts a worker thread that fires output 0 with a new id drawn on that thread and
// ends; the trigger call returns at once. The component keeps its threads: finished ones are
// joined when the next starts, the rest on removal and destruction, so that no thread outlives
// the component and its output. Its workers send one at a time: the output connector and its
// links count the triggers passing through them and are not made for two senders at once.
class CInstTriggerThread : public CInst {
 public:
  CInstTriggerThread(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstTriggerThread() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnRemove() override;

  // Waits for every thread started so far.
  void JoinWorkers();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void JoinFinished();  // with m_mutex held
  std::mutex m_mutex;  // guards the worker list
  std::vector<Worker> m_workers;
  std::mutex m_sendMutex;
};

// One trigger input more than it has linked ones: linking the free last input adds the next.
// Inputs taken off wait in a spare list and are reused. Stored: the number of inputs - 1.
class CInstTriggerToIndex : public CInst {
 public:
  CInstTriggerToIndex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstTriggerToIndex() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void UpdateInputType(int i) override;
  CConnectorIn* GetInputAt(int16_t i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  // Restores spare inputs that regained links; unless forced, stops when the last input is free;
  // then appends one free input (a spare one first). No input is made beyond the pin grid.
  void EnsureFreeInput(bool forced);
  // Takes free inputs off the end until exactly one free input follows the last linked one.
  void TrimFreeInputs();
  size_t GetSpareCount() const { return m_spare.size(); }

  // The largest number of inputs: the pin of the last one (y = 2 index + 3) stays on the grid.
  static constexpr int kMaxInputs = (1020 - 3) / 2 + 1;

 private:
  void AppendInput(CConnectorIn* in);
  std::vector<CConnectorIn*> m_spare;  // owned; the most recently taken off last
  int32_t m_lastIndex = 0;
};
