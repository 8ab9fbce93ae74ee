/*
 * Runs scripts on the interpreter for the Ruby tests and turns what they give into text that a
 * test can compare. Work reaches Ruby through RunOnRuby, which posts a probe item and waits;
 * EvalInspect and WithValue build on it, and ExpectCases on EvalInspect. Script errors come back
 * as text starting with "!" or as test failures, and the interpreter's error state is cleared on
 * the way. The engine fixture swaps the process-wide event queue options for its lifetime, so
 * fixtures must be destroyed in reverse order of creation.
 */
#include "tests/ruby/RubyTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ruby/script/RubyClassSet.h"
#include "ruby/host/RubyHeapRoots.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"
#include "tests/support/TestSupport.h"

namespace rubytest {

namespace {

// An exception in the script itself becomes text: "raise 'x'" gives "!RuntimeError: x". One raised
// by the inspect or message call is not caught here and unwinds to the rb_protect in EvalInspect.
VALUE InspectThunk(VALUE code) {
  int state = 0;
  VALUE result = EvalCode(CString(RSTRING_PTR(code), static_cast<int>(RSTRING_LEN(code))), &state);
  if (state) {
    VALUE error = rb_errinfo();
    rb_set_errinfo(Qnil);
    VALUE text = rb_sprintf("!%s: %" PRIsVALUE, rb_obj_classname(error), rb_funcall(error, rb_intern("message"), 0));
    return text;
  }
  return rb_inspect(result);
}

// At the end of the test program the interpreter's object pages become roots of the leak check,
// so that only memory no script object holds is reported (nothing without the address checks).
class CRubyHeapRoots : public ::testing::Environment {
 public:
  void TearDown() override { HandRubyHeapToLeakCheck(); }
};

[[maybe_unused]] ::testing::Environment* const g_rubyHeapRoots = ::testing::AddGlobalTestEnvironment(new CRubyHeapRoots);

}  // namespace

void IgnoreLeaksOnRubyThread(bool ignore) {
  if (twtest::AddressChecked()) RunOnRuby([ignore] { twtest::IgnoreLeaksOfThisThread(ignore); });
}

// Callers capture locals by reference, which relies on the wait lasting until the work has run.
bool RunOnRuby(std::function<void()> work, CInst* target) {
  return CRubyInterpreter::GetInstance()->PostAndWait(new CProbeItem(target, nullptr, std::move(work)));
}

std::string EvalInspect(const std::string& code, CInst* target) {
  std::string out;
  RunOnRuby([&] {
    VALUE source = rb_str_new(code.data(), static_cast<long>(code.size()));
    int state = 0;
    VALUE text = rb_protect(InspectThunk, source, &state);
    if (state) {
      rb_set_errinfo(Qnil);
      out = "!inspect failed";
      return;
    }
    out.assign(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
  }, target);
  return out;
}

CRubyEngineFixture::CRubyEngineFixture() {
  m_saved = CTimedEventQueue::DefaultOptions();
  CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
  engine = std::make_unique<CSynth>();
  target = Add(engine->GetRootModule(), new CTestInst(engine->GetRootModule()));
}

CRubyEngineFixture::~CRubyEngineFixture() {
  // The engine goes first, while the clock its queue options point to still exists.
  engine.reset();
  CTimedEventQueue::DefaultOptions() = m_saved;
}

// Every suite's interpreter gets the script classes, as the product's start-up gives them.
[[maybe_unused]] const bool g_rubyClassDefiner = (CRubyInterpreter::SetClassDefiner(&DefineRubyClasses), true);

void StartRuby() { CRubyInterpreter::GetInstance()->Start(); }

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(EvalInspect(c.code), c.inspect) << c.code;
}

void WithValue(const std::string& code, const std::function<void(VALUE)>& check) {
  ASSERT_TRUE(RunOnRuby([&] {
    int state = 0;
    VALUE value = EvalCode(CString(code.c_str()), &state);
    if (state) {
      ADD_FAILURE() << code << ": " << TakeRubyError().GetString();
      value = Qnil;
    }
    check(value);
    // Keeps the value visible to the garbage collector until check has returned.
    RB_GC_GUARD(value);
  }));
}

std::string SystemRuby(const std::string& script) {
  const std::string path = twtest::MakeTempSubdir("ruby-oracle") + "/oracle.rb";
  twtest::WriteFileBytes(path, std::vector<uint8_t>(script.begin(), script.end()));
  std::string out;
  if (twtest::RunCommand({"ruby", path}, &out) != 0) return "!ruby failed: " + out;
  return out;
}

// Lines are joined by " | " and a line without spans is ".", so two spans followed by an empty
// line read "0-3:255 5-7:0 | .".
std::string ColorSpanText(const ColorSpanLines& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += " | ";
    std::string spans;
    for (const SColorSpan& s : line->Spans()) {
      if (!spans.empty()) spans += ' ';
      spans += std::to_string(s.nFirst) + '-' + std::to_string(s.nLast) + ':' + std::to_string(s.crColour);
    }
    out += spans.empty() ? "." : spans;
  }
  return out;
}

}  // namespace rubytest
