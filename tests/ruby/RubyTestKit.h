#pragma once
// Helpers of the Ruby host tests: an engine with a target component on a hand-driven queue,
// settings with the interpreter's two values, hooks that record halted components, and a work
// item that runs a function on the Ruby thread.
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codeedit/text/ColorSpanList.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "ruby/host/RubyInterpreter.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/engine/synth/EngineTestSupport.h"

namespace rubytest {

// Settings with "ADV Ruby Interpreter On" and "Ruby timeout" as fields.
class CRubyTestSettings : public CFakeEngineSettings {
 public:
  bool GetRubyInterpreterOn() const override { return interpreterOn; }
  int32_t GetRubyTimeout() const override { return timeout; }
  std::atomic<bool> interpreterOn{true};
  std::atomic<int32_t> timeout{8000};
};

// Records the components the host halts.
class CHaltRecorder {
 public:
  CHaltRecorder() : m_previous(s_current), m_slots(Slots()) { s_current = this; }
  ~CHaltRecorder() { s_current = m_previous; }
  void Record(CInst* c) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_halted.push_back(c);
  }
  std::vector<CInst*> Halted() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_halted;
  }

 private:
  // The script host's slots with halting going to the innermost recorder.
  static SEngineHooks::SScriptHost Slots() {
    SEngineHooks::SScriptHost slots = EngineHooks().scriptHost;
    slots.haltComponent = [](CInst* c) {
      s_current->Record(c);
      return true;
    };
    return slots;
  }
  static inline CHaltRecorder* s_current = nullptr;
  CHaltRecorder* m_previous;
  CEngineHooksOverride<SEngineHooks::SScriptHost> m_slots;
  std::mutex m_mutex;
  std::vector<CInst*> m_halted;
};

// A work item that runs work on the Ruby thread and notes where it ran and where it was destroyed.
class CProbeItem : public CTimedEventBase {
 public:
  struct Trace {
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    std::atomic<bool> ranOnRubyThread{false};
    std::atomic<bool> destroyedOnRubyThread{false};
    std::atomic<CInst*> targetSeen{nullptr};
  };
  CProbeItem(CInst* target, Trace* trace, std::function<void()> work = {})
      : CTimedEventBase(target), m_trace(trace), m_work(std::move(work)) {}
  ~CProbeItem() override {
    if (!m_trace) return;
    m_trace->destroyedOnRubyThread = CRubyInterpreter::GetInstance()->IsRubyThread();
    ++m_trace->destroyed;
  }
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "Probe"; }
  void ExecuteOnRubyThread() override {
    if (m_trace) {
      m_trace->ranOnRubyThread = CRubyInterpreter::GetInstance()->IsRubyThread();
      m_trace->targetSeen = CRubyInterpreter::GetInstance()->GetCurrentTarget();
      ++m_trace->runs;
    }
    if (m_work) m_work();
  }

 private:
  Trace* m_trace;
  std::function<void()> m_work;
};

// Posts a function to the Ruby thread; true when it ran.
bool RunOnRuby(std::function<void()> work, CInst* target = nullptr);
// In the address-sanitizer build: what the Ruby thread allocates from now on until this is called
// with false is left out of the leak check (for the interpreter's own losses); else nothing.
void IgnoreLeaksOnRubyThread(bool ignore);
// Evaluates Ruby code on the Ruby thread and returns its inspect text ("!Class: message" on an
// exception). With a target, the code runs as that component's work (its engine's bitmap pool).
std::string EvalInspect(const std::string& code, CInst* target = nullptr);

// One script and the inspect text its value must have.
struct Case {
  std::string code;
  std::string inspect;
};
void ExpectCases(const std::vector<Case>& cases);
// Evaluates code on the Ruby thread and hands its value to check there; an exception fails the
// test and hands nil.
void WithValue(const std::string& code, const std::function<void(VALUE)>& check);
// Runs script in the system ruby and answers what it printed ("!ruby failed: ..." on failure).
std::string SystemRuby(const std::string& script);
// Colour spans as text: "first-last:colour" per span, "." for a line without spans, lines
// separated by " | ".
std::string ColorSpanText(const ColorSpanLines& lines);

// A real engine on a hand-driven queue and one component in its root module.
class CRubyEngineFixture {
 public:
  CRubyEngineFixture();
  ~CRubyEngineFixture();
  CVirtualClock clock;
  std::unique_ptr<CSynth> engine;
  CTestInst* target = nullptr;

 private:
  CTimedEventQueue::Options m_saved;
};

// Starts the process's interpreter (once) with the run mode given.
void StartRuby();

}  // namespace rubytest
