// The start-up script and the Kernel functions: the load path (checked against the system ruby's),
// globals from folders whose names hold quotes and interpolation kept as text, messageBox styles
// and results, showCursor, playSound's flags and paths, extractGoalData over a tree of module
// files written by python3, schematicLocation, exec as system, and alert through the service.
#include <gtest/gtest.h>

#include <string>

#include "engine/synth/Synth.h"
#include "platform/base/Process.h"
#include "platform/sound/PlaySound.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "ruby/component/RubyGuiRequests.h"
#include "ruby/script/RubyKernel.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/ruby/RubyRequestsTestKit.h"
#include "tests/support/TestSupport.h"

using namespace rubyedit;

namespace {

class RubyKernelTest : public RubyEditTest {
 protected:
  void SetUp() override {
    RubyEditTest::SetUp();
    engine->SetSchematicWindow(&window);
  }
  void TearDown() override {
    engine->SetSchematicWindow(nullptr);
    RubyEditTest::TearDown();
  }
  // The text of the last value of code run in a fresh component's script object, or "!" and the
  // error text.
  std::string Run(const std::string& code) {
    CInstRubyEdit* c = Make("");
    c->SetCodeText(code.c_str());
    const std::string error = c->GetErrorText().GetString();
    return error.empty() ? std::string(c->GetWatchText().GetString()) : "!" + error;
  }
  rubyrequests::CFakeSchematicWindow window;
};

TEST(RubyKernelStyles, OptionWordsMakeTheStyle) {
  struct Case {
    const char* options;
    int style;
  };
  const Case cases[] = {
      {"", 0},
      {"yesno question defbutton2", 0x124},
      {"DefButton2 QUESTION YesNo", 0x124},
      {"yesnocancel", 3},  // tested before yesno
      {"okcancel warning", 0x31},
      {"exclaimation", 0x30},
      {"information defbutton3 retrycancel", 0x245},
      {"abortretryignore hand defbutton4", 0x312},
      {"stop", 0x10},
      {"error yesno", 0x14},
      {"defbutton1 okcancel", 1},
      {"nothing known", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxStyleFromOptions(c.options), c.style) << c.options;
}

TEST_F(RubyKernelTest, LoadPathAppendsToTheInterpretersOwnAndKeepsFolderTextsAsData) {
  // The embedded interpreter starts with the system ruby's load path (same options); ours follow.
  const ProcessResult system = RunProcess("/usr/bin/ruby", {"--disable=gems,did_you_mean,error_highlight", "-e",
                                                            "p $LOAD_PATH, $LOAD_PATH.size"});
  ASSERT_TRUE(system.started);
  // Debian's has 8 entries, so ours become 8, 9 and 10.
  EXPECT_EQ(rubytest::EvalInspect("$LOAD_PATH[0, 8]") + "\n8\n", system.output);

  const CString odd = "C:\\Odd \"folder\" #{1}";
  rubytest::RunOnRuby([&] { SetStartupLoadPath(odd, "/exe/dir"); });
  EXPECT_EQ(rubytest::EvalInspect("$INSTALL_PATH"), R"("C:/Odd \"folder\" \#{1}")");
  EXPECT_EQ(rubytest::EvalInspect("$EXE_PATH"), R"("/exe/dir")");
  EXPECT_EQ(rubytest::EvalInspect("$LOAD_PATH[-3..]"),
            R"(["C:/Odd \"folder\" \#{1}/RubyInc", "C:/Odd \"folder\" \#{1}/RubyBin32", "/exe/dir/RubyBin32"])");
  // An empty folder adds nothing of its own.
  const std::string before = rubytest::EvalInspect("$LOAD_PATH.size");
  rubytest::RunOnRuby([&] { SetStartupLoadPath("", "/e"); });
  EXPECT_EQ(rubytest::EvalInspect("[$INSTALL_PATH, $LOAD_PATH.size - " + before + ", $LOAD_PATH.last]"),
            R"(["", 1, "/e/RubyBin32"])");
}

TEST_F(RubyKernelTest, ShortScriptAndExecRunsACommandAndReturns) {
  EXPECT_EQ(Run("[invertedColours, exec('true'), Kernel.exec('false')]"), "[false, true, false]");
}

TEST_F(RubyKernelTest, MessageBoxQueuesItsStyleAndReportsTheButton) {
  MessageBoxRecorder boxes;
  CInstRubyEdit* c = Make(
      "def messageBoxFinished(id, name)\n  (@got ||= []) << [id, name]\nend\n"
      "[messageBox('plain'), messageBox(7, 'text', 'Title', 'YesNo Question defbutton2'), messageBox()]");
  EXPECT_EQ(c->GetWatchText(), "[true, true, nil]");
  EXPECT_TRUE(boxes.Boxes().empty());  // shown only when the GUI queue runs
  boxes.QueueAnswer(IDOK);
  boxes.QueueAnswer(IDNO);
  RunGui();
  const std::vector<MessageBoxRequest> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "plain");
  EXPECT_EQ(shown[0].caption, "Alert");
  EXPECT_EQ(shown[0].type, 0u);
  EXPECT_EQ(shown[1].caption, "Title");
  EXPECT_EQ(shown[1].type, 0x124u);
  EXPECT_EQ(Watch(c, "@got"), R"([[0, "ok"], [7, "no"]])");

  // Without a schematic window nothing is queued.
  engine->SetSchematicWindow(nullptr);
  EXPECT_EQ(Run("messageBox('x').inspect"), "nil");
  // A non-String text raises TypeError; messageBox at the top level of plain code is not allowed.
  engine->SetSchematicWindow(&window);
  EXPECT_EQ(Run("begin; messageBox(1, 2); rescue TypeError; :raised; end"), "raised");
  EXPECT_EQ(rubytest::EvalInspect("messageBox('x')").rfind("!TypeError", 0), 0u);
}

TEST(RubyKernelResults, ButtonNames) {
  const char* names[] = {"", "ok", "cancel", "abort", "retry", "ignore", "yes", "no", ""};
  for (int result = 0; result <= 8; ++result) EXPECT_STREQ(MessageBoxResultName(result), names[result]) << result;
  EXPECT_STREQ(MessageBoxResultName(-1), "");
}

TEST_F(RubyKernelTest, ShowCursorHidesOnlyForFalse) {
  const int start = GetCursorShowCount();
  Run("showCursor(nil); showCursor(0); showCursor(false); showCursor(false)");
  EXPECT_EQ(GetCursorShowCount(), start);  // queued, not done yet
  RunGui();
  EXPECT_EQ(GetCursorShowCount(), start);  // two shows, two hides
  Run("showCursor(nil)");
  RunGui();
  EXPECT_EQ(GetCursorShowCount(), start + 1);
  ShowCursor(false);
}

TEST_F(RubyKernelTest, PlaySoundFlagsAndPaths) {
  const std::string folder = twtest::MakeTempSubdir("sounds");
  twtest::WriteFileBytes(folder + "/ding.wav", {'R', 'I', 'F', 'F'});
  SoundRecorder sounds;
  struct Case {
    std::string call;
    std::string path;
    unsigned flags;
  };
  const std::string file = folder + "/ding.wav";
  const Case cases[] = {
      {"playSound", "", 0},
      {"playSound('')", "", 0},
      {"playSound(5)", "", 0},  // not a String: the empty name stops
      {"playSound('" + file + "')", file, 0x20003},
      {"playSound('" + file + "', 'sync')", file, 0x20002},
      {"playSound('" + file + "', 'Loop')", file, 0x2000B},
      {"playSound('" + file + "', 'SYNCHRONOUS')", file, 0x20003},
      {"playSound('" + file + "', 1)", file, 0x20003},
      {"playSound('ding.wav')", "/music/set/ding.wav", 0x20003},
      {"playSound('..\\\\x.wav')", "/music/set/..\\x.wav", 0x20003},
  };
  engine->SetSchematicPath("/music/set/song.twk");
  for (const Case& c : cases) {
    sounds.Clear();
    EXPECT_EQ(Run(c.call), "true") << c.call;
    const std::vector<SoundRequest> requests = sounds.Requests();
    ASSERT_EQ(requests.size(), 1u) << c.call;
    EXPECT_EQ(requests[0].path, c.path) << c.call;
    EXPECT_EQ(requests[0].flags, c.flags) << c.call;
  }
  // A relative name of an unsaved schematic plays nothing.
  engine->SetSchematicPath("");
  sounds.Clear();
  EXPECT_EQ(Run("playSound('ding.wav')"), "true");
  EXPECT_TRUE(sounds.Requests().empty());
}

TEST_F(RubyKernelTest, ExtractGoalDataReadsTheModuleFilesOfLeafFolders) {
  const std::string top = twtest::MakeTempSubdir("goals");
  // R/A/B with module files in every folder; only B's are read. Goal records: a name, a flag
  // and, for flag 1, a value (the start of a module file).
  const std::string script = R"PY(
import os, struct, sys
top = sys.argv[1]
def module(path, goals):
    data = struct.pack('<Hi', 161, len(goals))
    for name, flag, value in goals:
        data += bytes([len(name)]) + name + struct.pack('<i', flag)
        if flag == 1:
            data += struct.pack('<i', value)
    open(path, 'wb').write(data)
os.makedirs(top + '/R/A/B')
os.makedirs(top + '/R/A/C')
module(top + '/R/top.twk', [(b'x', 1, 1)])
module(top + '/R/A/mid.twk', [(b'y', 1, 2)])
module(top + '/R/A/B/lesson.twk', [(b'reach', 1, 42), (b'open', 0, 0), (b'', 1, 3)])
module(top + '/R/A/B/intl.twk', [(b'caf\xe9', 1, -7)])
module(top + '/R/A/B/old.twk', [])
open(top + '/R/A/B/broken.twk', 'wb').write(struct.pack('<Hi', 161, 1000000))
open(top + '/R/A/B/notes.txt', 'wb').write(b'not a module')
)PY";
  ASSERT_EQ(twtest::RunCommand({"python3", "-c", script, top}), 0);
  const std::string call = "extractGoalData('" + top + "/R')";
  EXPECT_EQ(Run(call + ".tap { |h| h['R']['A']['B'].delete('intl') }"),
            R"({"R"=>{"A"=>{"B"=>{"broken"=>{}, "lesson"=>{"reach"=>42, "open"=>-1, ""=>3}, "old"=>{}}, "C"=>{}}}})");
  // Keys are Windows-1252 strings: the name's byte 0xE9 as it was stored.
  EXPECT_EQ(Run("k = " + call + "['R']['A']['B']['intl'].keys[0]; [k.bytes, k.encoding, " + call + "['R']['A']['B']['intl'].values]"),
            "[[99, 97, 102, 233], #<Encoding:Windows-1252>, [-7]]");
  EXPECT_EQ(Run("extractGoalData('" + top + "/missing')"), R"({"missing"=>{}})");
  EXPECT_EQ(Run("extractGoalData(nil)"), "{}");
}

TEST_F(RubyKernelTest, SchematicLocationSplitsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* result;
  };
  const Case cases[] = {
      {"/home/u/set.twk", R"({:folder=>"/home/u", :filename=>"set.twk"})"},
      {"C:\\Music\\set.twk", R"({:folder=>"C:\\Music", :filename=>"set.twk"})"},
      {"plain.twk", R"({:folder=>"", :filename=>"plain.twk"})"},
      {"", R"({:folder=>"", :filename=>""})"},
  };
  for (const Case& c : cases) {
    engine->SetSchematicPath(c.path);
    EXPECT_EQ(Run("schematicLocation"), c.result) << c.path;
  }
}

TEST_F(RubyKernelTest, AlertGoesThroughTheMessageBoxServiceWithoutBlockingTheScript) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  MessageBoxRecorder boxes;
  EXPECT_EQ(Run("alert('careful'); 1"), "1");
  EXPECT_TRUE(boxes.Boxes().empty());  // posted to the UI thread
  UiLoop::Instance().RunPending();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "careful");
  EXPECT_TRUE(boxes.Boxes()[0].posted);
  EXPECT_EQ(Run("begin; alert(3); rescue TypeError; :raised; end"), "raised");
  UiLoop::Instance().Stop();
}

}  // namespace
