// Files dragged onto our X windows by another X client under a private Xvfb: the windows say they
// accept drags, the file list is fetched through the drag selection, and the steps over, left and
// dropped reach the window with decoded local paths; drags without local files are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/XdndDragSource.h"

namespace {

struct DragStep {
  FileDragStep step;
  CPoint client;
  std::vector<std::string> files;
  std::string text, png;
};

class DragRecorder : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    if (m.message != WM_FILEDRAG || !m.lParam) return false;
    const auto& info = *reinterpret_cast<const FileDragInfo*>(m.lParam);
    steps.push_back({static_cast<FileDragStep>(m.wParam), info.client, info.files,
                     info.hasText ? std::string(info.text.begin(), info.text.end()) : std::string(),
                     info.hasPng ? std::string(info.png.begin(), info.png.end()) : std::string()});
    *result = 0;
    return true;
  }
  void OnPaint(Window&, Gdiplus::Graphics&, const CRect&) override {}
  std::vector<DragStep> steps;
};

class X11FileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    x11 = X11WindowBackend::Open(server.display().c_str());
    ASSERT_TRUE(x11);
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    x11->Attach();
    WindowCreateParams p;
    p.title = "drop target";
    p.rect = CRect(30, 20, 230, 170);
    window = Window::Create(p, &recorder);
    ASSERT_NE(window, nullptr);
    xid = x11->NativeWindow(window);
    source = std::make_unique<twtest::XdndDragSource>(server.display());
    ASSERT_TRUE(source->IsOpen());
    Pump();
  }
  void TearDown() override {
    if (!x11) return;
    if (Window::IsWindow(window)) window->Destroy();
    source.reset();
    Pump();
    x11->Detach();
    UiLoop::Instance().Stop();
  }
  // Both connections take turns until the exchange has settled.
  void Pump() {
    for (int i = 0; i < 4; ++i) {
      if (source) source->Serve();
      x11->Sync();
      x11->ProcessEvents();
      UiLoop::Instance().RunPending();
    }
  }

  // Both connections take turns until the condition holds; false when the deadline passed first.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
    }
    return true;
  }

  twtest::PrivateXServer server;
  std::unique_ptr<X11WindowBackend> x11;
  DragRecorder recorder;
  Window* window = nullptr;
  unsigned long xid = 0;
  std::unique_ptr<twtest::XdndDragSource> source;
};

TEST_F(X11FileDropTest, DragOverAndDropDeliverLocalPaths) {
  EXPECT_EQ(source->AwareVersion(xid), 5);
  source->SetUriList("file:///tmp/kick%20one.wav\r\nhttp://example.com/x.wav\r\nfile://localhost/tmp/snare.wav\r\n");
  source->Enter(xid, {"text/plain", "UTF8_STRING", "text/x-moz-url", "text/uri-list"});  // a type list
  source->Position(xid, 40, 25);
  Pump();
  ASSERT_FALSE(source->statuses.empty());
  EXPECT_TRUE(source->statuses.front().accept);
  EXPECT_TRUE(source->statuses.front().copy);
  EXPECT_EQ(source->selectionRequests, 1);
  const std::vector<std::string> files = {"/tmp/kick one.wav", "/tmp/snare.wav"};
  ASSERT_EQ(recorder.steps.size(), 1u);  // "over" once the list has arrived
  EXPECT_EQ(recorder.steps[0].step, FileDragStep::Over);
  EXPECT_EQ(recorder.steps[0].client, CPoint(40, 25));
  EXPECT_EQ(recorder.steps[0].files, files);

  source->Position(xid, 60, 70);
  source->Drop(xid);
  Pump();
  EXPECT_EQ(source->selectionRequests, 1);  // the list is read once per drag
  ASSERT_EQ(recorder.steps.size(), 3u);
  EXPECT_EQ(recorder.steps[1].step, FileDragStep::Over);
  EXPECT_EQ(recorder.steps[1].client, CPoint(60, 70));
  EXPECT_EQ(recorder.steps[2].step, FileDragStep::Dropped);
  EXPECT_EQ(recorder.steps[2].client, CPoint(60, 70));
  EXPECT_EQ(recorder.steps[2].files, files);
  ASSERT_EQ(source->finished.size(), 1u);
  EXPECT_TRUE(source->finished[0].accept);
  EXPECT_TRUE(source->finished[0].copy);

  // A drop straight after entering fetches the list at the drop.
  recorder.steps.clear();
  source->Enter(xid);
  source->Drop(xid);
  Pump();
  ASSERT_EQ(recorder.steps.size(), 1u);
  EXPECT_EQ(recorder.steps[0].step, FileDragStep::Dropped);
  EXPECT_EQ(recorder.steps[0].files, files);
  EXPECT_EQ(source->finished.size(), 2u);
}

TEST_F(X11FileDropTest, LeavingEndsTheDragAndForeignDragsAreRefused) {
  source->SetUriList("file:///tmp/a.wav\r\n");
  source->Enter(xid);
  source->Position(xid, 10, 10);
  Pump();
  source->Leave(xid);
  Pump();
  ASSERT_EQ(recorder.steps.size(), 2u);
  EXPECT_EQ(recorder.steps[1].step, FileDragStep::Left);
  EXPECT_TRUE(recorder.steps[1].files.empty());
  EXPECT_TRUE(source->finished.empty());
  // After the leave, positions and drops of the ended drag are not listened to.
  source->Drop(xid);
  Pump();
  EXPECT_EQ(recorder.steps.size(), 2u);
  EXPECT_TRUE(source->finished.empty());

  // (types offered, list) -> refused: no step reaches the window, the drop finishes unaccepted.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"text/uri-list"}, "http://example.com/a.wav\r\nfile://elsewhere/tmp/a.wav\r\n"},
      {{"text/plain"}, "file:///tmp/a.wav\r\n"},
  };
  for (const auto& [types, list] : refused) {
    recorder.steps.clear();
    source->statuses.clear();
    source->finished.clear();
    source->SetUriList(list);
    source->Enter(xid, types);
    source->Position(xid, 10, 10);
    Pump();
    source->Position(xid, 12, 10);
    source->Drop(xid);
    Pump();
    EXPECT_TRUE(recorder.steps.empty()) << list;
    ASSERT_FALSE(source->statuses.empty()) << list;
    EXPECT_FALSE(source->statuses.back().accept) << list;
    ASSERT_EQ(source->finished.size(), 1u) << list;
    EXPECT_FALSE(source->finished[0].accept) << list;
  }
  // A source that goes away mid-drag: the answers to its vanished window fail quietly instead of
  // ending the process through Xlib's default error handler.
  {
    twtest::XdndDragSource gone(server.display());
    gone.Enter(xid, {"text/plain", "UTF8_STRING", "text/x-moz-url", "text/uri-list"});
    gone.Position(xid, 10, 10);
    gone.Drop(xid);
  }
  Pump();
  EXPECT_TRUE(recorder.steps.empty());

  // A source of a newer protocol than ours is ignored altogether.
  source->statuses.clear();
  source->Enter(xid, {"text/uri-list"}, 6);
  source->Position(xid, 10, 10);
  Pump();
  EXPECT_TRUE(source->statuses.empty());
}

// Drags that offer no file list: plain text (UTF-8 arriving in Windows-1252) and a PNG picture,
// each taken in the first type we read; files win when offered beside them; bytes that are not a
// PNG picture are refused.
TEST_F(X11FileDropTest, TextAndPicturesAreTakenWhenNoFilesAreOffered) {
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\rIHDR", 8);
  struct Case {
    std::vector<std::pair<std::string, std::string>> data;  // type, bytes offered
    std::string text, png;
    std::vector<std::string> files;
    bool accepted;
  } cases[] = {
      {{{"text/plain;charset=utf-8", "caf\xc3\xa9 \xe2\x82\xac"}}, "caf\xe9 \x80", "", {}, true},
      {{{"text/plain", "plain"}}, "plain", "", {}, true},
      {{{"image/png", png}}, "", png, {}, true},
      {{{"image/png", png}, {"text/uri-list", "file:///tmp/p.png\r\n"}}, "", "", {"/tmp/p.png"}, true},
      {{{"image/png", "GIF89a not a png"}}, "", "", {}, false},
      {{{"text/plain", ""}}, "", "", {}, false},
  };
  for (const Case& c : cases) {
    recorder.steps.clear();
    source->finished.clear();
    std::vector<std::string> types;
    for (const auto& [type, bytes] : c.data) {
      types.push_back(type);
      source->SetData(type, bytes);
    }
    source->Enter(xid, types);
    source->Position(xid, 30, 40);
    source->Drop(xid);
    Pump();
    ASSERT_EQ(source->finished.size(), 1u) << types[0];
    EXPECT_EQ(source->finished[0].accept, c.accepted) << types[0];
    if (c.accepted) {
      ASSERT_FALSE(recorder.steps.empty()) << types[0];
      const DragStep& last = recorder.steps.back();
      EXPECT_EQ(last.step, FileDragStep::Dropped);
      EXPECT_EQ(last.client, CPoint(30, 40));
      EXPECT_EQ(last.text, c.text) << types[0];
      EXPECT_EQ(last.png, c.png) << types[0];
      EXPECT_EQ(last.files, c.files) << types[0];
    } else {
      EXPECT_TRUE(recorder.steps.empty()) << types[0];
    }
    for (const auto& [type, bytes] : c.data) source->SetData(type, std::string());
    source->SetUriList(std::string());
  }
}

std::string ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// Data sent in pieces arrives whole: a 2 MB picture and a list of 300 files (named with this
// machine's host name or none); data beyond the reader's limit is read to its end and refused.
TEST_F(X11FileDropTest, DataSentInPiecesArrivesWhole) {
  std::string picture = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\rIHDR", 8);
  uint32_t seed = 12345;
  while (picture.size() < 2u * 1024 * 1024) {
    seed = seed * 1664525u + 1013904223u;
    picture.push_back(static_cast<char>(seed >> 24));
  }
  std::string list;
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "/tmp/dropped sounds/take " + std::to_string(i) + ".wav";
    files.push_back(name);
    list += (i % 2 ? "file://" + ThisHost() : std::string("file://")) + "/tmp/dropped%20sounds/take%20" +
            std::to_string(i) + ".wav\r\n";
  }
  list += "file://some-other-host/tmp/far.wav\r\n";  // not a local file
  const std::string huge = picture + picture + std::string(1024, 'x');  // beyond 4 MB

  struct Case {
    const char* type;
    const std::string* bytes;
    size_t chunk;
    bool accepted;
  } cases[] = {
      {"image/png", &picture, 64 * 1024, true},
      {"text/uri-list", &list, 1000, true},
      {"image/png", &huge, 256 * 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    recorder.steps.clear();
    source->finished.clear();
    source->piecesSent = 0;
    source->SetChunkSize(c.chunk);
    source->SetData(c.type, *c.bytes);
    source->Enter(xid, {c.type});
    source->Position(xid, 30, 40);
    source->Drop(xid);
    ASSERT_TRUE(PumpUntil([&] { return !source->finished.empty() && source->TransferDone(); }));
    EXPECT_GT(source->piecesSent, static_cast<int>(c.bytes->size() / c.chunk));
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].accept, c.accepted);
    if (c.accepted) {
      ASSERT_FALSE(recorder.steps.empty());
      const DragStep& last = recorder.steps.back();
      EXPECT_EQ(last.step, FileDragStep::Dropped);
      if (std::string(c.type) == "image/png") {
        EXPECT_TRUE(last.png == *c.bytes);
      } else {
        EXPECT_EQ(last.files, files);
      }
    } else {
      EXPECT_TRUE(recorder.steps.empty());
    }
    source->SetData(c.type, std::string());
  }
}

}  // namespace
