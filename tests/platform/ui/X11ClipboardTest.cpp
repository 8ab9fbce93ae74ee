// The clipboard's text mirrored to the X CLIPBOARD selection under a private Xvfb, with xclip as
// the other program: text set here is read there in each target, and text it holds is read here
// as Windows-1252 ("?" for what that lacks). Skipped without Xvfb or xclip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/Process.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kXclip = "/usr/bin/xclip";

// Starts xclip with its output dropped and waits for the first process only: to serve a
// selection it goes on in the background, until another program takes the selection or the
// server ends.
bool StartXclipServing(const std::vector<std::string>& args) {
  std::vector<std::string> all{kXclip};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, kXclip, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(X11ClipboardTest, TextGoesBothWaysThroughTheClipboardSelection) {
  if (access(kXclip, X_OK) != 0) GTEST_SKIP() << "no xclip";
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  // xclip waits for our answers: the connection is served while it runs.
  auto xclip = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-display", server.display(), "-selection", "clipboard"});
    ProcessResult r = RunProcess(kXclip, args, std::string(), [&] { x11->ProcessEvents(); }, true);
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    return r.output;
  };

  // Ours: e acute, the euro sign and an em dash of Windows-1252.
  Clipboard::SetText("caf\xE9 \x80 \x97");
  const std::string targets = xclip({"-o", "-t", "TARGETS"});
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING", "TEXT"}) EXPECT_NE(targets.find(t), std::string::npos) << t;
  EXPECT_EQ(xclip({"-o", "-t", "UTF8_STRING"}), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94");
  EXPECT_EQ(xclip({"-o", "-t", "TEXT"}), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94");
  EXPECT_EQ(xclip({"-o", "-t", "STRING"}), "caf\xE9 ? ?");  // Latin-1 has neither sign

  // Theirs: xclip takes the selection with UTF-8 text (i diaeresis, a snowman, the euro sign).
  const std::string file = twtest::MakeTempSubdir("x11-clipboard") + "/text";
  const std::string utf8 = "na\xC3\xAFve \xE2\x98\x83 \xE2\x82\xAC\nline 2";
  twtest::WriteFileBytes(file, std::vector<uint8_t>(utf8.begin(), utf8.end()));
  ASSERT_TRUE(StartXclipServing({"-display", server.display(), "-selection", "clipboard", "-i", file}));
  // Events are not handled while waiting: the server's notice that we lost the selection stays
  // queued, so reading must already see the other program's text, and the notice, handled only
  // after we take the selection back below, must not clear the new text.
  const bool foreign = twtest::WaitUntil([&] {
    x11->Sync();
    std::string probe;
    return Clipboard::GetText(&probe) && probe != "caf\xE9 \x80 \x97";
  });
  ASSERT_TRUE(foreign);
  EXPECT_TRUE(Clipboard::AvailableFormats().empty()) << "our own text went when the other program took over";
  EXPECT_TRUE(Clipboard::IsFormatAvailable(CF_TEXT));
  std::string text;
  ASSERT_TRUE(Clipboard::GetText(&text));
  EXPECT_EQ(text, "na\xEFve ? \x80\nline 2");
  std::vector<uint8_t> wide;
  ASSERT_TRUE(Clipboard::GetData(CF_UNICODETEXT, &wide));
  EXPECT_EQ(wide.size(), (text.size() + 1) * 2);

  // Setting text again takes the selection back (and ends xclip's hold on it).
  Clipboard::SetText("again");
  EXPECT_EQ(xclip({"-o"}), "again");
  // Emptying the clipboard here leaves the selection without an owner: nothing to paste there.
  Clipboard::Clear();
  const ProcessResult none = RunProcess(kXclip, {"-display", server.display(), "-selection", "clipboard", "-o"},
                                        std::string(), [&] { x11->ProcessEvents(); }, true);
  EXPECT_NE(none.exitStatus, 0);
  EXPECT_EQ(none.output, "");

  x11->Detach();
  loop.Stop();
  x11.reset();
}

// Long texts come in pieces (xclip sends more than about 1 MB so): up to 4 MB, as drops take them,
// a text is pasted whole; a longer one gives nothing rather than a part.
TEST(X11ClipboardTest, LongTextsHeldByAnotherProgramArriveInPieces) {
  if (access(kXclip, X_OK) != 0) GTEST_SKIP() << "no xclip";
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  const std::string dir = twtest::MakeTempSubdir("x11-clipboard-long");
  const std::pair<size_t, bool> cases[] = {{2u << 20, true}, {5u << 20, false}};
  for (const auto& [size, whole] : cases) {
    std::string text;
    for (size_t line = 0; text.size() < size; ++line) text += "line " + std::to_string(line) + " of a long text\n";
    text.resize(size);
    const std::string file = dir + "/text" + std::to_string(size);
    twtest::WriteFileBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
    // Ours first, so that xclip's taking the selection shows: our text leaves the clipboard.
    Clipboard::SetText("mine");
    ASSERT_TRUE(StartXclipServing({"-display", server.display(), "-selection", "clipboard", "-i", file}));
    ASSERT_TRUE(twtest::WaitUntil([&] {
      x11->Sync();
      x11->ProcessEvents();
      return Clipboard::AvailableFormats().empty();
    }));
    std::string got;
    const bool pasted = Clipboard::GetText(&got);
    EXPECT_EQ(pasted, whole) << size;
    if (whole) {
      EXPECT_EQ(got.size(), text.size());
      EXPECT_TRUE(got == text) << "the text arrived changed";
    } else {
      EXPECT_TRUE(got.empty()) << got.size();
    }
  }
  x11->Detach();
  loop.Stop();
  x11.reset();
}

}  // namespace
