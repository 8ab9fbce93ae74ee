// The Ruby component's code runs: compiling the text into the script object, the methods it
// finds, the error texts and lines (checked against the system ruby running the same wrapped
// text), and scripts that end themselves or recurse without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/base/Process.h"
#include "tests/ruby/RubyEditTestKit.h"

using namespace rubyedit;

namespace {

class RubyEditRunTest : public RubyEditTest {};

// The line the system ruby reports for the code wrapped the way the component wraps it
// (one line before the block's line, the code from the third line on), counted from 1 in the code.
int OracleLine(const std::string& code) {
  const std::string path = std::string(std::getenv("TW_TEST_TMP")) + "/oracle.rb";
  {
    std::ofstream out(path, std::ios::binary);
    out << "#encoding:Windows-1252\n"
        << "$intern_this = Object.new; $intern_this.instance_eval { @intern_ombrEvalProc = Proc.new do \n"
        << code << "\n end }\n"
        << "$intern_this.instance_eval(&$intern_this.instance_variable_get(:@intern_ombrEvalProc))\n";
  }
  const ProcessResult run = RunProcess("/usr/bin/ruby", {path});
  EXPECT_TRUE(run.started);
  std::smatch m;
  const std::regex where(std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + ":(\\d+):");
  if (!std::regex_search(run.output, m, where)) {
    ADD_FAILURE() << run.output;
    return -1;
  }
  return std::stoi(m[1]) - 2;
}

int ComponentLine(const CString& error) {
  int line = -1;
  return std::sscanf(error.GetString(), "Line %d: ", &line) == 1 ? line : -1;
}

TEST_F(RubyEditRunTest, RunsTheCodeAsABlockOfTheScriptObjectAndFindsItsMethods) {
  CInstRubyEdit* c = Make("def event(i, v, t)\n  output 0, v\nend\ndef init\n  @started = true\nend\n@ins.size * 10 + 2");
  EXPECT_TRUE(c->GetErrorText().IsEmpty()) << c->GetErrorText().GetString();
  EXPECT_EQ(c->GetWatchText(), "12");
  EXPECT_TRUE(c->HasMethod(ERubyEventMethod::Event));
  EXPECT_TRUE(c->HasMethod(ERubyEventMethod::Init));
  EXPECT_FALSE(c->HasMethod(ERubyEventMethod::Draw));
  // init runs after the code at a code change; the methods are the object's own, not RubyEdit's.
  EXPECT_EQ(Watch(c, "def init\n  @n = 41\nend\n[@n.to_i + 1, self.class, singleton_methods.sort]"),
            "[1, RubyEdit, [:init, :loadState, :saveState]]");
  c->PostRunRuby(false);
  EXPECT_EQ(c->GetWatchText(), "[42, RubyEdit, [:init, :loadState, :saveState]]");
  // A new text replaces the methods of the old one.
  Watch(c, "def draw(v)\nend");
  EXPECT_FALSE(c->HasMethod(ERubyEventMethod::Init));
  EXPECT_TRUE(c->HasMethod(ERubyEventMethod::Draw));
}

TEST_F(RubyEditRunTest, ErrorLinesAgreeWithTheSystemRuby) {
  struct Case {
    const char* code;
    const char* message;  // the cleaned message after "Line %d: "
  };
  const Case cases[] = {
      {"a = 1\nb = [1,\nc = 3\n", nullptr},
      {"x = 1\nundefined_thing_here\n", "undefined local variable or method `undefined_thing_here'"},
      {"def f\n  1 / 0\nend\n\nf\n", "divided by 0"},
      {"[1].each do |v|\n  raise 'boom'\nend", "boom"},
      {"\n\n\n\nputs(\n", nullptr},
  };
  CInstRubyEdit* c = Make("");
  // The interpreter's parser loses its token buffers on every syntax error (a few hundred bytes).
  rubytest::IgnoreLeaksOnRubyThread(true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    c->SetCodeText(k.code);
    const CString error = c->GetErrorText();
    const int line = ComponentLine(error);
    EXPECT_EQ(line, OracleLine(k.code)) << error.GetString();
    EXPECT_EQ(c->GetErrorLine(), line - 1);
    if (k.message) {
      CString expected;
      expected.Format("Line %d: %s", line, k.message);
      EXPECT_EQ(error, expected);
    }
    EXPECT_EQ(error.Find('\n'), -1);
  }
  // A good text clears the error; the broken one is compiled again, not replaced by the old block.
  c->SetCodeText("5");
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
  c->SetCodeText("6 +");
  EXPECT_FALSE(c->GetErrorText().IsEmpty());
  c->PostRunRuby(false);
  EXPECT_FALSE(c->GetErrorText().IsEmpty());
  EXPECT_NE(c->GetWatchText(), "5");
  rubytest::IgnoreLeaksOnRubyThread(false);
}

TEST_F(RubyEditRunTest, MethodErrorsNameTheMethod) {
  CInstRubyEdit* c = Make("");
  // A loaded text runs without init; a changed one calls it.
  c->SetCodeText("def init\n  nil.upcase\nend");
  EXPECT_EQ(c->GetErrorText(), "Line 2: undefined method `upcase' for nil:NilClass (in method 'init')");
  c->SetCodeText("def ready(a)\nend\n");
  const SRubyValueRecord answer = c->PostMethodCall("ready", {SRubyValueRecord::Int(1), SRubyValueRecord::Int(2)});
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
  EXPECT_EQ(answer.type, 0);
  // A method the script does not define is not called and leaves no error.
  c->PostMethodCall("mouseLDown", {SRubyValueRecord::Int(1)});
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
}

// One expression of many terms: compiling it takes more of the interpreter thread's stack than there
// is (the interpreter's own stack check does not see it: its thread's guard page is hit).
std::string Chain(const char* term, int terms) {
  std::string code = "$x = 1";
  for (int i = 0; i < terms; ++i) code += term;
  return code;
}

TEST_F(RubyEditRunTest, EndlessRecursionDeepCodeAndEndingTheProcessGiveErrorTexts) {
  struct Case {
    std::string code;
    const char* contains;
  };
  const Case cases[] = {
      {"def r(n)\n  r(n + 1)\nend\nr(0)", "Line 2: stack level too deep"},
      {Chain(" + 1", 100000), "stack level too deep"},
      {Chain(".to_i", 100000), "stack level too deep"},
      {"exit", "exit"},
      {"abort('gave up')", "gave up"},
      {"exit!", "exit"},
      {"x = 1\nexit!(3)", "exit"},
  };
  CInstRubyEdit* c = Make("");
  for (const Case& k : cases) {
#if defined(__SANITIZE_THREAD__)
    // The thread checker takes synchronous faults into its own handler before the chain under test.
    if (k.code.size() > 100000) continue;
#endif
    SCOPED_TRACE(k.code.substr(0, 40));
    c->SetCodeText(k.code.c_str());
    EXPECT_NE(c->GetErrorText().Find(k.contains), -1) << c->GetErrorText().GetString();
  }
  // The host lives on: another component runs.
  EXPECT_EQ(Watch(Make(""), "6 * 7"), "42");
}

}  // namespace

// The arrays behind @ins and @outs are collector roots whenever they hold values. An input that
// arrives after a cleanup (a halt, or a removal with work still queued) made them again in slots
// the collector did not see: a collection freed them, and the next run handed the freed arrays to
// the script, which made the collector abort the process.
TEST_F(RubyEditRunTest, InputsArrivingAfterACleanupSurviveACollection) {
  CInstRubyEdit* c = Make("x = 1");
  ASSERT_TRUE(c->GetErrorText().IsEmpty()) << c->GetErrorText().GetString();
  std::string seen;
  ASSERT_TRUE(rubytest::RunOnRuby(
      [&] {
        c->Cleanup();
        c->SetInputValue(0, SRubyValueRecord::String("kept"));
        rb_gc_start();
        // New objects take the slots of anything freed.
        for (int i = 0; i < 20000; ++i) rb_ary_new_capa(4);
        c->DefineGlobals();
        c->UpdateInstanceVariables();
        rb_gc_start();
        const VALUE ins = rb_ivar_get(c->GetScriptObject(), rb_intern("@ins"));
        const VALUE text = rb_inspect(ins);
        seen.assign(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
      },
      c));
  EXPECT_EQ(seen, "[\"kept\"]");
}
