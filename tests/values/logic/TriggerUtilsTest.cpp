// Trigger utilities on the rig: the divider, the trigger thread (threads joined by the component)
// and trigger-to-index with its growing inputs and records.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdiplus/base/GdiplusStatus.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/values/ValuesTestKit.h"
#include "values/logic/InstTriggerUtils.h"

namespace {

// Pushes triggers into three components and watches what reaches a sink: which triggers pass, with
// which id and on which thread. The divider tests step through the count one trigger at a time.
// The thread tests use sinks that block or sleep, which makes the order of the workers and the
// joining visible; the sink's records are read without a lock only once the workers are joined.
// The index tests add links one after another, since linking is what makes the inputs grow, and
// then check records, pin positions and drawn labels.
constexpr int kTriggerDiv = 231, kThread = 262, kToIndex = 1085;

TEST_F(ValuesTest, DividerPassesEveryNthTriggerWithItsId) {
  struct Case {
    int32_t divisor;
    std::vector<int> passed;  // 1-based numbers of the triggers that pass, of 9
  };
  // Divisor 4 passes triggers 4 and 8 and leaves the ninth counted but unsent. Zero and negative
  // divisors act like 1.
  const Case cases[] = {{3, {3, 6, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                        {-4, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {4, {4, 8}}};
  for (const Case& c : cases) {
    CInst* div = Make(kTriggerDiv);
    FeedInt(div, TriggerDivPins::In::kDivisor, c.divisor);  // linking applies it
    Probe* sink = Watch(div);
    std::vector<int> passed;
    for (int k = 1; k <= 9; ++k) {
      const TriggerId id = Fire(div, TriggerDivPins::In::kTrigger);
      // Comparing ids shows both that this trigger passed and that its id was kept.
      if (!sink->fired.empty() && sink->fired.back().second == id) passed.push_back(k);
    }
    EXPECT_EQ(passed, c.passed) << "divisor " << c.divisor;
  }
}

TEST_F(ValuesTest, DividerRestartsItsCountOnEveryDivisorRead) {
  CInst* div = Make(kTriggerDiv);
  Probe* sink = Watch(div);
  FeedInt(div, TriggerDivPins::In::kDivisor, 3);
  CLink* divisorLink = lastLink;
  // Two triggers bring the count to 2, the divisor read sets it to 0, and two more bring it to 2
  // with nothing sent. The next one is the third since the read and passes; without the restart
  // the first trigger after the read would have passed.
  Fire(div, TriggerDivPins::In::kTrigger);
  Fire(div, TriggerDivPins::In::kTrigger);
  Fire(div, TriggerDivPins::In::kDivisor);  // same divisor, count back to 0
  Fire(div, TriggerDivPins::In::kTrigger);
  Fire(div, TriggerDivPins::In::kTrigger);
  EXPECT_TRUE(sink->fired.empty());
  Fire(div, TriggerDivPins::In::kTrigger);
  EXPECT_EQ(sink->fired.size(), 1u);
  // Unlinking the divisor reads 0: every trigger passes.
  Unlink(divisorLink);
  Fire(div, TriggerDivPins::In::kTrigger);
  EXPECT_EQ(sink->fired.size(), 2u);
  // Linking the trigger input counts nothing; after loading the divisor is read again.
  Feed(div, TriggerDivPins::In::kTrigger, CT_Trigger);
  EXPECT_EQ(sink->fired.size(), 2u);
  FeedInt(div, TriggerDivPins::In::kDivisor, 2);
  // Refreshing the links reads divisor 2 again and starts from 0, so the first trigger is held
  // back and the second passes.
  div->RefreshLinks();
  Fire(div, TriggerDivPins::In::kTrigger);
  EXPECT_EQ(sink->fired.size(), 2u);
  Fire(div, TriggerDivPins::In::kTrigger);
  EXPECT_EQ(sink->fired.size(), 3u);
}

// A sink that holds each worker inside its trigger until released.
class GateSink : public Probe {
 public:
  using Probe::Probe;
  // Runs on a worker thread. The wait gives up m_mutex while it sleeps, so the test thread can
  // still call WaitFor, Count and Open. Once the gate is open, later calls record themselves and
  // go straight through.
  void L2R_TriggerId(TriggerId id, int) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    ids.push_back(id);
    threads.push_back(std::this_thread::get_id());
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  // Returns false after ten seconds, so a worker that never arrives fails the test instead of
  // hanging it.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return ids.size() >= n; });
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ids.size();
  }
  // Entry k of ids and entry k of threads belong to the same trigger, as both are appended under
  // one lock.
  std::vector<TriggerId> ids;
  std::vector<std::thread::id> threads;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

TEST_F(ValuesTest, TriggerThreadFiresOnItsOwnThreadsAfterReturning) {
  auto* thread = Make<CInstTriggerThread>(kThread);
  auto* gate = Adopt(new GateSink(root));
  Connect(thread->GetOutputAt(0), gate->AddIn(CT_Trigger));
  Feed(thread, 0, CT_Trigger);  // linking starts nothing
  EXPECT_EQ(gate->Count(), 0u);

  // Sending on the calling thread would block here for good, since the gate is opened only further
  // down.
  const TriggerId first = Fire(thread, 0);
  ASSERT_TRUE(gate->WaitFor(1));  // the sink holds the first worker: Fire returned before it fired
  const TriggerId second = Fire(thread, 0);
  EXPECT_EQ(gate->Count(), 1u) << "the second worker waits for the first to finish sending";
  gate->Open();
  // Has to follow Open, because a worker held in the gate could never be joined. After it no
  // worker is left, so ids and threads can be read directly.
  thread->JoinWorkers();
  ASSERT_EQ(gate->ids.size(), 2u);
  EXPECT_NE(gate->threads[0], gate->threads[1]);
  for (std::thread::id t : gate->threads) EXPECT_NE(t, std::this_thread::get_id());
  for (TriggerId id : gate->ids) {
    EXPECT_NE(id, first);
    EXPECT_NE(id, second);
    EXPECT_GT(id, first) << "a new id from the engine";
  }
  EXPECT_NE(gate->ids[0], gate->ids[1]);
}

TEST_F(ValuesTest, TriggerThreadRemovalWaitsForItsThreads) {
  auto* thread = Make<CInstTriggerThread>(kThread);
  // Lives on the test's stack while workers write through a pointer to it, so they must all have
  // finished before the test returns.
  std::atomic<int> fired{0};
  class CountingSink : public Probe {
   public:
    CountingSink(CInstCustom* parent, std::atomic<int>* n) : Probe(parent), m_n(n) {}
    void L2R_TriggerId(TriggerId, int) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++*m_n;
    }
    std::atomic<int>* m_n;
  };
  auto* sink = Adopt(new CountingSink(root, &fired));
  Connect(thread->GetOutputAt(0), sink->AddIn(CT_Trigger));
  for (int k = 0; k < 20; ++k) Fire(thread, 0);
  // Sent one at a time, twenty sleeps of 5 ms take at least 100 ms, so a removal that did not wait
  // would leave the count below 20.
  thread->OnRemove();
  EXPECT_EQ(fired.load(), 20);
}

class ToIndexTest : public ValuesTest {
 protected:
  // Links a new trigger source to input i as the editor does (asking for the input first).
  CLink* LinkTo(CInstTriggerToIndex* c, int i) {
    Probe* p = Adopt(new Probe(root));
    return Connect(p->AddOut(CT_Trigger), c->GetInputAt(static_cast<int16_t>(i)));
  }
};

TEST_F(ToIndexTest, InputsGrowAndShrinkWithTheirLinks) {
  auto* c = Make<CInstTriggerToIndex>(kToIndex);
  Probe* sink = Watch(c);
  EXPECT_EQ(c->GetInputCount(), 1);
  CLink* first = LinkTo(c, 0);
  EXPECT_EQ(c->GetInputCount(), 2);
  // A braced list is evaluated from left to right, so input 1 is linked before input 2 is asked
  // for.
  std::vector<CLink*> links = {first, LinkTo(c, 1), LinkTo(c, 2)};
  EXPECT_EQ(c->GetInputCount(), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c->GetInput(k)->GetIndex(), k);
    EXPECT_EQ(c->GetInput(k)->GetPinY(), 2 * k + 3);
    EXPECT_EQ(c->GetInput(k)->GetDataType(), CT_Trigger);
  }
  CConnectorIn* third = c->GetInput(2);
  const size_t fires = sink->fired.size();
  // With links left on inputs 0 and 1, only input 2 stays free and input 3 becomes a spare.
  // Unlinking input 1 then makes input 2 a spare as well.
  Unlink(links[2]);
  EXPECT_EQ(c->GetInputCount(), 3);
  EXPECT_EQ(sink->fired.size(), fires + 1) << "the index output fires after a link change";
  Unlink(links[1]);
  EXPECT_EQ(c->GetInputCount(), 2);
  EXPECT_EQ(c->GetSpareCount(), 2u);
  // Spare inputs come back, the same connectors.
  LinkTo(c, 1);
  EXPECT_EQ(c->GetInputCount(), 3);
  EXPECT_EQ(c->GetSpareCount(), 1u);
  // Input 2 was put aside last and comes back first, so its index and pin position still fit.
  EXPECT_EQ(c->GetInput(2), third);

  const TriggerId id = Fire(c, 2);
  EXPECT_EQ(c->R2L_GetInt(NewId(), 0), 2);
  EXPECT_EQ(sink->fired.back().second, id);
}

TEST_F(ToIndexTest, RecordsOfEveryVersion) {
  auto* c = Make<CInstTriggerToIndex>(kToIndex);
  for (int k = 0; k < 4; ++k) LinkTo(c, k);
  ASSERT_EQ(c->GetInputCount(), 5);
  // Five inputs are stored as 4: the record leaves one input out of the count.
  EXPECT_EQ(StateBytes(c), I32Bytes({4}));
  ExpectRoundTrip(c, kToIndex);

  struct Case {
    int version;
    std::vector<uint8_t> record;
  };
  // Versions 128 and 147 share a layout with the count 4 behind a byte and an integer. The version
  // 127 record stores 3 for the same five inputs, so loading adds two there instead of one.
  std::vector<uint8_t> middle = {9};
  for (int32_t v : {-1, 4, -1}) PutI32(middle, v);
  const Case cases[] = {{161, I32Bytes({4})}, {148, I32Bytes({4})}, {147, middle}, {128, middle},
                        {127, I32Bytes({3, 77, 77})}};
  for (const Case& k : cases) {
    auto* loaded = Make<CInstTriggerToIndex>(kToIndex);
    EXPECT_EQ(LoadStateBytes(loaded, k.record, k.version), 0u) << k.version;
    EXPECT_EQ(loaded->GetInputCount(), 5) << k.version;
    EXPECT_EQ(loaded->GetInput(4)->GetPinY(), 11);
    ExpectDamagedRecordsFail(kToIndex, k.record, {}, k.version);
  }
  // A count whose pins would leave the 1020-unit grid is a damaged record.
  EXPECT_TRUE(LoadFails(kToIndex, I32Bytes({INT32_MAX, 0, 0}), 127));
  auto* full = Make<CInstTriggerToIndex>(kToIndex);
  // Input k has its pin at 2k + 3. The last pin at 1019 is therefore input 508, and one more would
  // need 1021, beyond the grid.
  EXPECT_EQ(LoadStateBytes(full, I32Bytes({CInstTriggerToIndex::kMaxInputs - 1})), 0u);
  EXPECT_EQ(full->GetInput(full->GetInputCount() - 1)->GetPinY(), 1019);
  EXPECT_TRUE(LoadFails(kToIndex, I32Bytes({CInstTriggerToIndex::kMaxInputs}), 161));
  // Growth stops at the grid too.
  EXPECT_EQ(full->GetInputAt(static_cast<int16_t>(CInstTriggerToIndex::kMaxInputs)), nullptr);
  EXPECT_EQ(full->GetInputCount(), CInstTriggerToIndex::kMaxInputs);
}

TEST_F(ToIndexTest, BodyGrowsWithItsInputsAndLabelsAllButTheFreeOne) {
  Gdiplus::GdiplusStartupOnce();
  auto* c = Make<CInstTriggerToIndex>(kToIndex);
  for (int k = 0; k < 3; ++k) LinkTo(c, k);
  ASSERT_EQ(c->GetInputCount(), 4);
  // At zoom 2 this gives 19 * 2 = 38, 20 * 2 = 40, 8 * 2 = 16 and 11 * 2 = 22.
  const Gdiplus::RectF r = c->GetRect(2.0f);  // at 20,20: (x - 1, y, 8, 2 * 5 + 1) grid units
  EXPECT_EQ(r.X, 38.0f);
  EXPECT_EQ(r.Y, 40.0f);
  EXPECT_EQ(r.Width, 16.0f);
  EXPECT_EQ(r.Height, 22.0f);

  constexpr float kZoom = 10.0f;
  Gdiplus::Bitmap picture(120, 140);
  {
    // The Graphics object ends with this block, so drawing is complete before the pixels are read.
    Gdiplus::Graphics g(&picture);
    // Starts from fully transparent pixels, so a value other than 0 means something was drawn
    // there.
    g.Clear(Gdiplus::Color(0));
    c->DrawBody(&g, Gdiplus::PointF(0.0f, 0.0f), kZoom);
  }
  // Label k spans y 2k + 2.2 .. + 1.6 from x 0; sample its square left part.
  auto at = [&](float gx, float gy) {
    return picture.GetPixel(static_cast<int>(gx * kZoom), static_cast<int>(gy * kZoom)).GetValue();
  };
  for (int k = 0; k < 3; ++k) EXPECT_NE(at(0.3f, 2.0f * k + 3.0f), 0u) << "label " << k;
  // A fourth label would span y 8.2 to 9.8, so a sample at 9.0 would hit it.
  EXPECT_EQ(at(0.3f, 9.0f), 0u) << "the free input has no label";
}

}  // namespace
