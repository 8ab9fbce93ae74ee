// The clipboard's text mirrored to the X CLIPBOARD selection under a private Xvfb, with xclip as
// the other program: text set here is read there in each target, and text it holds is read here
// as Windows-1252 ("?" for what that lacks). Skipped without Xvfb or xclip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "platform/base/Process.h"
#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kXclip = "/usr/bin/xclip";

// An 8-bit RGB PNG file of rows that each start with their filter byte, compressed at level 0
// (stored), so that its size follows the pixels.
std::vector<uint8_t> EncodePngRgb(int width, int height, const std::string& rows) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  auto chunk = [&](const char* kind, const std::vector<uint8_t>& body) {
    be32(static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<uint8_t> header;
  for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 0);
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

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

// Long texts and pictures come in pieces (xclip sends more than about 1 MB so): up to 4 MB, as
// drops take them, a text or a PNG is pasted whole; a longer one gives nothing rather than a part.
TEST(X11ClipboardTest, LongTextsAndPicturesHeldByAnotherProgramArriveInPieces) {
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
  // A picture: a PNG of 2 MB (stored rows, any bytes) offered as image/png.
  const size_t width = 1024, height = 700;
  std::string rows;
  for (size_t y = 0; y < height; ++y) {
    rows += '\0';
    for (size_t x = 0; x < width * 3; ++x) rows += static_cast<char>((x * 7 + y * 13 + (x * y) % 251) & 0xFF);
  }
  const std::vector<uint8_t> png = EncodePngRgb(static_cast<int>(width), static_cast<int>(height), rows);
  ASSERT_GT(png.size(), 2u << 20);
  const std::string pngFile = dir + "/picture.png";
  twtest::WriteFileBytes(pngFile, png);
  Clipboard::SetText("mine");
  ASSERT_TRUE(StartXclipServing({"-display", server.display(), "-selection", "clipboard", "-t", "image/png", "-i", pngFile}));
  ASSERT_TRUE(twtest::WaitUntil([&] {
    x11->Sync();
    x11->ProcessEvents();
    return Clipboard::AvailableFormats().empty();
  }));
  std::vector<uint8_t> got;
  ASSERT_TRUE(Clipboard::GetData(Clipboard::RegisterFormat("PNG"), &got));
  EXPECT_TRUE(got == png) << got.size();
  x11->Detach();
  loop.Stop();
  x11.reset();
}

}  // namespace
