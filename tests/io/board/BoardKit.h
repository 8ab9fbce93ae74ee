#pragma once
// A board on the fake HID back end: the device answers each written report with one reply set,
// which it holds until the test lets it go, so the test decides what each poll sees.
#include <deque>
#include <mutex>

#include "engine/core/EngineSettings.h"
#include "io/board/InstBrackenbox.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/hid/FakeHid.h"

class FakeBoard {
 public:
  explicit FakeBoard(std::shared_ptr<FakeHidDevice> device) : m_device(std::move(device)) {
    // The device's writer may outlive this object: what it touches is shared.
    std::shared_ptr<HeldReplies> held = m_held;
    m_device->responder = [held](const std::vector<uint8_t>& report) {
      std::lock_guard<std::mutex> hold(held->lock);
      std::string reply = "2342" "00";  // every set carries the B inputs
      if (report[1] == '#' && report[2] == 'V') reply += "23560102040000";
      if (report[1] == '#' && report[2] == 'H') reply += "234803";
      held->replies.push_back(reply);
      return std::vector<std::vector<uint8_t>>();
    };
  }
  // Lets the oldest held reply set go; false when none is held.
  bool Release() {
    std::string reply;
    {
      std::lock_guard<std::mutex> hold(m_held->lock);
      if (m_held->replies.empty()) return false;
      reply = m_held->replies.front();
      m_held->replies.pop_front();
    }
    m_device->SendHex(reply);
    return true;
  }
  size_t Held() {
    std::lock_guard<std::mutex> hold(m_held->lock);
    return m_held->replies.size();
  }
  FakeHidDevice& Device() { return *m_device; }

 private:
  struct HeldReplies {
    std::mutex lock;
    std::deque<std::string> replies;
  };
  std::shared_ptr<FakeHidDevice> m_device;
  std::shared_ptr<HeldReplies> m_held = std::make_shared<HeldReplies>();
};

// Settings that keep the board name in the test.
class BoardNameSettings : public IEngineSettings {
 public:
  BoardNameSettings() : m_previous(SetEngineSettings(this)) {}
  ~BoardNameSettings() override { SetEngineSettings(m_previous); }
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }
  CString GetBrackenbox() const override { return name; }
  void SetBrackenbox(const CString& value) override {
    name = value;
    ++stores;
  }
  CString name;
  int stores = 0;

 private:
  IEngineSettings* m_previous;
};

class BoardTest : public IoTest {
 public:
  ~BoardTest() override {
    for (CInst* inst : made) {
      root->GetContents()->RemoveChild(inst);
      delete inst;
    }
  }
  CInstBrackenbox* NewBoard(const char* port) {
    auto* board = Make<CInstBrackenbox>(1074);
    made.push_back(board);
    ports.push_back(FeedString(board, BoardPins::In::kPort, port));
    return board;
  }
  template <typename T>
  T* Keep(T* inst) {
    made.push_back(inst);
    return inst;
  }
  // Waits (without ticking) until the device read `reads` reports, then ticks once.
  void TickAfterReads(CInstBrackenbox* board, int reads) {
    twtest::WaitUntil([&] { return board->Device().GetReadCount() >= reads; });
    ASSERT_GE(board->Device().GetReadCount(), reads)
        << "open " << board->Device().IsOpen() << " pending " << board->Device().WritePending() << " failed "
        << board->Device().ReadFailed() << " queued " << board->Device().QueuedTexts().size();
    board->OnTick();
  }
  // Lets every reply go, one per tick, until the board has nothing more to say.
  void Converse(CInstBrackenbox* board, FakeBoard& fake) {
    for (int guard = 0; guard < 100; ++guard) {
      twtest::WaitUntil([&] { return fake.Held() != 0; }, std::chrono::milliseconds(200));
      const int before = board->Device().GetReadCount();
      if (!fake.Release()) return;
      TickAfterReads(board, before + 1);
    }
  }

  CFakeHidBackend fake;
  BoardNameSettings settings;
  std::vector<CInst*> made;
  std::vector<Probe*> ports;
};
