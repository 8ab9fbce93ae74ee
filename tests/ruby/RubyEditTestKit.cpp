#include "tests/ruby/RubyEditTestKit.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

namespace rubyedit {

namespace {

// A UI queue that keeps what other threads post until the test thread runs it.
class CQueuedUiWork : public IUiThreadDispatcher {
 public:
  bool IsUiThread() const override { return std::this_thread::get_id() == m_ui; }
  void Post(std::function<void()> work) override {
    std::lock_guard<std::mutex> l(m_lock);
    m_work.push_back(std::move(work));
  }
  void RunAll() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard<std::mutex> l(m_lock);
      work.swap(m_work);
    }
    for (auto& w : work) w();
  }

 private:
  const std::thread::id m_ui = std::this_thread::get_id();
  std::mutex m_lock;
  std::vector<std::function<void()>> m_work;
};

// The collector scans the Ruby thread's stack conservatively, the unused part its own frames take
// up included: values left there by earlier calls would keep removed components' objects alive.
__attribute__((noinline)) void ZeroUnusedStack() {
  char area[256 * 1024];
  std::memset(area, 0, sizeof area);
  asm volatile("" : : "r"(area) : "memory");
}

}  // namespace

std::vector<uint8_t> WriteRecord(const SRecord& r) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CString(r.code) << r.width << r.height << r.paneHeight << r.paneAltHeight << static_cast<uint8_t>(r.halted ? 1 : 0);
    ar << static_cast<int32_t>(r.ins.size()) << static_cast<int32_t>(r.outs.size());
    for (const SPin& p : r.ins) ar << static_cast<uint16_t>(p.type) << CString(p.name);
    for (const SPin& p : r.outs) ar << static_cast<uint16_t>(p.type) << CString(p.name);
    ar << static_cast<int32_t>(r.script.size());
    if (!r.script.empty()) ar.Write(r.script.data(), static_cast<unsigned>(r.script.size()));
    ar << static_cast<int32_t>(r.lineFlags.size());
    for (const auto& [line, flags] : r.lineFlags) ar << line << flags;
    ar.Close();
  }
  return file.Bytes();
}

void RubyEditTest::SetUp() {
  SetRunMode(mode);
  rubytest::StartRuby();
  m_saved = CTimedEventQueue::DefaultOptions();
  CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
  engine = std::make_unique<CSynth>();
  root = engine->GetRootModule();
}

void RubyEditTest::TearDown() {
  engine.reset();
  // As in the running host: removed components go once the collector frees their script objects.
  CollectRemovedComponents();
  CTimedEventQueue::DefaultOptions() = m_saved;
  SetRunMode(ERunMode::Editor);
}

CInstRubyEdit* RubyEditTest::Load(const std::vector<uint8_t>& bytes, int version) {
  CInst* inst = CreatePrimitive(CInstRubyEdit::kTypeId, engine.get(), root, 10, 10);
  auto* c = dynamic_cast<CInstRubyEdit*>(inst);
  EXPECT_NE(c, nullptr);
  if (!c) return nullptr;
  Add(root, c);
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  c->LoadState(ar, version);
  return c;
}

CInstRubyEdit* RubyEditTest::Make(const SRecord& record, int version) { return Load(WriteRecord(record), version); }

std::vector<uint8_t> RubyEditTest::Save(CInstRubyEdit* c) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    c->SaveState(ar);
    ar.Close();
  }
  return file.Bytes();
}

CTestInst* RubyEditTest::Source(CInstRubyEdit* c, int i, int type) {
  auto* source = Add(root, new CTestInst(root));
  source->AddOut(type);
  Connect(root, source, 0, c, i);
  return source;
}

CTestInst* RubyEditTest::Sink(CInstRubyEdit* c, int o, int type) {
  auto* sink = Add(root, new CTestInst(root));
  sink->AddIn(type);
  Connect(root, c, o, sink, 0);
  return sink;
}

void RubyEditTest::RunGui() {
  // GUI events run once the queue's clock has passed their time.
  clock.Advance(10);
  engine->GetTimedEventQueue()->Tick();
  engine->GetTimedEventQueue()->RunGuiEvents();
}

void RubyEditTest::RunTimed(double seconds) {
  const double end = engine->GetEventTime() + seconds;
  while (engine->GetEventTime() < end) {
    clock.Advance(10);
    engine->GetTimedEventQueue()->Tick();
  }
}

void RubyEditTest::CollectRemovedComponents() {
  CQueuedUiWork ui;
  IUiThreadDispatcher* previous = SetUiThreadDispatcher(&ui);
  // Twice: the frames of the first pass's item overwrite what the removal's items left in theirs.
  for (int pass = 0; pass < 2; ++pass)
    rubytest::RunOnRuby([] {
      ZeroUnusedStack();
      rb_gc_start();
    });
  // The collector frees such objects after it returns, at the interpreter's next check for
  // pending work, which running script code makes.
  rubytest::EvalInspect("2.times { }");
  SetUiThreadDispatcher(previous);
  ui.RunAll();
}

std::string RubyEditTest::Watch(CInstRubyEdit* c, const std::string& code) {
  c->SetCodeText(code.c_str());
  return c->GetWatchText().GetString();
}

}  // namespace rubyedit
