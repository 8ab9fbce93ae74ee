/*
 * Drives the HTTP download component against a local peer process that serves plain and TLS ports
 * and prints a line for each request it sees. A test writes an address into the url probe, fires
 * start and pumps until the component is idle, then looks at the bitmap output, the recorded
 * firings and the peer's lines. The peer's lines come in request order, so a test has to read them
 * in step with its downloads when it relies on them. Time-outs are tested with listeners opened by
 * the test itself and with settings passed through the environment.
 */
#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "io/net/InstHttpGet.h"
#include "platform/base/DebugOutput.h"
#include "platform/gdiplus/classes/Image.h"
#include "plugin/classes/SystemStart.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace HG = HttpGetPins;

class HttpGet : public IoTest {
 public:
  void SetUp() override {
    StartSystem(kSystemDrawing);
    DropProxies();
    // A folder of the test's own, so that the location of the component's temporary file can be
    // checked by its prefix.
    tmp = twtest::MakeTempSubdir("http_get");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    peer = std::make_unique<PeerProcess>(HttpPeer());
    // The peer announces its plain port first and its TLS port second; reading both also leaves
    // the request lines next in the pipe.
    port = PortFrom(peer->ReadLine(30000), "port ");
    tls = PortFrom(peer->ReadLine(30000), "tls ");
    ASSERT_GT(port, 0);
    ASSERT_GT(tls, 0);
    get = Make<CInstHttpGet>(653);
    ASSERT_NE(get, nullptr);
    url = FeedString(get, HG::In::kUrl, "");
    sink = Watch(get);
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }
  // Searching backwards from position 0 tests for a prefix: "port 8080" with the head "port "
  // gives 8080. A line with another head, or an empty one, gives 0, which SetUp rejects.
  static int PortFrom(const std::string& line, const std::string& head) {
    return line.rfind(head, 0) == 0 ? std::atoi(line.c_str() + head.size()) : 0;
  }
  std::string Url(const std::string& path, bool secure = false) {
    return (secure ? "https://127.0.0.1:" + std::to_string(tls) : "http://127.0.0.1:" + std::to_string(port)) + path;
  }
  // Downloads and waits until the component is idle again.
  bool Download(const std::string& address) {
    url->text = address.c_str();
    Fire(get, HG::In::kStart);
    // True means only that the transfer has ended, well or badly; whether a picture came is for
    // the caller to check.
    return PumpUntil([&] { return !get->IsBusy(); }, 15000);
  }
  Gdiplus::Bitmap* Picture() { return get->R2L_GetBitmap(0, HG::Out::kBitmap); }
  std::string Pixel(int x, int y) {
    const Gdiplus::Color c = Picture()->GetPixel(x, y);
    return std::to_string(c.GetR()) + "," + std::to_string(c.GetG()) + "," + std::to_string(c.GetB()) + "," +
           std::to_string(c.GetA());
  }

  std::string tmp;
  std::unique_ptr<PeerProcess> peer;
  int port = 0, tls = 0;
  CInstHttpGet* get = nullptr;
  Probe *url = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(HttpGet, DecodesTheDownloadedPicture) {
  EXPECT_EQ(Picture(), nullptr);
  ASSERT_TRUE(Download(Url("/png")));
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(Picture()->GetWidth(), 3u);
  EXPECT_EQ(Picture()->GetHeight(), 2u);
  EXPECT_EQ(Pixel(0, 0), "255,0,0,255");
  EXPECT_EQ(Pixel(2, 0), "0,0,255,255");
  EXPECT_EQ(Pixel(0, 1), "10,20,30,255");
  // Only the alpha is compared here, as the colour of a fully transparent pixel does not show.
  EXPECT_EQ(Picture()->GetPixel(2, 1).GetA(), 0);
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{HG::Out::kBitmap});
  EXPECT_EQ(peer->ReadLine(),
            "GET /png ua=Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; WOW64; Trident/4.0; SLCC2; .NET CLR "
            "2.0.50727; .NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; .NET4.0E; MS-RTC LM 8) "
            "referer=http://localhost/ accept=*/* range=None");
  // The temporary file is the component's own, in TMPDIR, and goes with it.
  const std::string file = get->TempFilePath();
  EXPECT_EQ(file.rfind(tmp + "/t", 0), 0u) << file;
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_GT(info.st_size, 0);
  // The component is taken out of its parent before it is deleted, so the parent is not left
  // holding a dead child.
  root->GetContents()->RemoveChild(get);
  delete get;
  get = nullptr;
  EXPECT_NE(::stat(file.c_str(), &info), 0);
}

TEST_F(HttpGet, WhatReachesTheBitmap) {
  // A case that changes the output must yield a new bitmap object and one firing; the others must
  // leave the old object in place and fire nothing.
  struct Case {
    std::string address;
    bool changes;
    const char* what;
  };
  const Case cases[] = {
      {Url("/nolength"), true, "no content length, ended normally"},
      {Url("/missing"), false, "404"},
      {Url("/chunked"), true, "chunked"},
      {Url("/short"), false, "content length above the body"},
      {Url("/again"), true, "a redirect to the picture"},
      {Url("/text"), false, "data that is no image keeps the picture"},
      {Url("/tofile"), false, "a redirect to a file is not followed"},
      {"file:///etc/hostname", false, "only http and https"},
      {Url("/png", true), false, "a certificate nobody trusts"},
      {"http://127.0.0.1:" + std::to_string(FreePort()) + "/png", false, "nobody listens"},
  };
  for (const Case& c : cases) {
    // Cases run on one component, so a refused download is compared with the picture left by the
    // cases before it; the first case starts from no picture.
    Gdiplus::Bitmap* before = Picture();
    sink->fired.clear();
    ASSERT_TRUE(Download(c.address)) << c.what;
    EXPECT_EQ(Picture() != before, c.changes) << c.what;
    EXPECT_EQ(sink->fired.size(), c.changes ? 1u : 0u) << c.what;
    if (c.changes) {
      EXPECT_EQ(Pixel(1, 0), "0,255,0,255") << c.what;
    }
  }
}

TEST_F(HttpGet, TriggersWhileBusyAreIgnoredAndDeletionEndsTheTransfer) {
  url->text = Url("/hold").c_str();
  Fire(get, HG::In::kStart);
  // Waiting for the peer's line makes sure the request is under way, and the peer holds its answer
  // until it is told "go", so the component must still be busy at the next check.
  EXPECT_EQ(peer->ReadLine().rfind("GET /hold ", 0), 0u);
  EXPECT_TRUE(get->IsBusy());
  url->text = Url("/png").c_str();
  Fire(get, HG::In::kStart);
  peer->Write("go\n");
  ASSERT_TRUE(PumpUntil([&] { return !get->IsBusy(); }, 15000));
  EXPECT_EQ(sink->fired.size(), 1u);
  // The second trigger made no request.
  url->text = Url("/missing").c_str();
  Fire(get, HG::In::kStart);
  // Had the ignored trigger sent a request, its "GET /png" line would be read here instead.
  EXPECT_EQ(peer->ReadLine().rfind("GET /missing ", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !get->IsBusy(); }, 15000));

  url->text = Url("/hold").c_str();
  Fire(get, HG::In::kStart);
  EXPECT_EQ(peer->ReadLine().rfind("GET /hold ", 0), 0u);
  const std::string file = get->TempFilePath();
  const auto started = std::chrono::steady_clock::now();
  root->GetContents()->RemoveChild(get);
  delete get;
  get = nullptr;
  // The peer has not been told to go on yet, so the transfer cannot have ended by itself: the
  // deletion has to break it off, and within 5 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  struct stat info {};
  EXPECT_NE(::stat(file.c_str(), &info), 0);
  peer->Write("go\n");
}

TEST_F(HttpGet, AServerThatNeverAnswersTimesOutAndTheNextTriggerRuns) {
  // Short time-outs through the user settings, only for the downloads that must time out (the
  // mechanism is the one of the long defaults); the good downloads keep the defaults, which a
  // loaded machine's slow peer never reaches.
  const auto shortTimeouts = [](bool on) {
    // The component already exists when these are set, so the test depends on the settings being
    // read for each download.
    for (const char* name : {"TW_HTTP_CONNECT_TIMEOUT_MS", "TW_HTTP_IDLE_TIMEOUT_MS"}) {
      if (on)
        ::setenv(name, "400", 1);
      else
        ::unsetenv(name);
    }
  };
  std::vector<std::string> debug;
  // The sink refers to the local list, so the previous one has to be put back before the test
  // ends.
  const DebugSink previous = SetDebugSink([&](const std::string& line) { debug.push_back(line); });
  // Two listeners of the test's own that never accept: the system completes connections to the
  // first and never answers on them; the second's backlog is full, so no connection is made.
  auto listener = [](int backlog, std::string* url) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system pick a free one; getsockname then reads it back
    // for the URL.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      return -1;
    }
    *url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/png";
    return fd;
  };
  std::string silent, unconnectable;
  const int quiet = listener(8, &silent);
  const int full = listener(0, &unconnectable);
  ASSERT_GE(quiet, 0);
  ASSERT_GE(full, 0);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  socklen_t length = sizeof a;
  ASSERT_EQ(::getsockname(full, reinterpret_cast<sockaddr*>(&a), &length), 0);
  // With a backlog of 0 Linux still queues one connection. The filler takes that place and has to
  // stay open until the last case has run.
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  struct Case {
    std::string address;
    std::string reason;
  };
  // A user name and password in the URL stay out of the debug output.
  const std::string secret = "http://user:secret@" + silent.substr(7);
  for (const Case& c : {Case{silent, "no data for 400 ms"}, Case{unconnectable, "no connection within 400 ms"},
                        Case{secret, "no data for 400 ms"}}) {
    debug.clear();
    sink->fired.clear();
    // A good download first puts a picture on the output; without it, finding none after the
    // time-out would prove nothing.
    ASSERT_TRUE(Download(Url("/png")));
    ASSERT_NE(Picture(), nullptr);
    // The failure shows on the output: it fires with no picture; the debug output says why.
    shortTimeouts(true);
    const bool ended = Download(c.address);
    // Reset before the assertion, which would leave the test on failure with the short limits
    // still set.
    shortTimeouts(false);
    ASSERT_TRUE(ended) << c.reason;
    EXPECT_EQ(Picture(), nullptr) << c.reason;
    // One firing comes from the good download and one from the time-out, as the list was cleared
    // before both.
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{HG::Out::kBitmap, HG::Out::kBitmap})) << c.reason;
    ASSERT_EQ(debug.size(), 1u) << c.reason;
    EXPECT_EQ(debug[0], "HTTP download of " + (c.address == secret ? silent : c.address) + " timed out: " + c.reason);
  }
  // A new trigger after a time-out downloads again.
  ASSERT_TRUE(Download(Url("/png")));
  EXPECT_NE(Picture(), nullptr);
  SetDebugSink(previous);
  ::close(filler);
  ::close(full);
  ::close(quiet);
}

TEST_F(HttpGet, EveryByteOfAHeaderCountsAgainstTheIdleTimeOut) {
  // A header line that takes about 4 s to arrive, a byte every 200 ms, under an idle time-out of
  // 1.5 s: the download completes.
  std::vector<std::string> debug;
  const DebugSink previous = SetDebugSink([&](const std::string& line) { debug.push_back(line); });
  ::setenv("TW_HTTP_IDLE_TIMEOUT_MS", "1500", 1);
  const auto started = std::chrono::steady_clock::now();
  const bool ended = Download(Url("/driphead"));
  ::unsetenv("TW_HTTP_IDLE_TIMEOUT_MS");
  SetDebugSink(previous);
  ASSERT_TRUE(ended);
  // Lasting over 3 seconds, twice the idle limit, shows that the limit was restarted by the
  // arriving bytes and not measured from the start.
  EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
  // The message is evaluated only when the expectation fails, so debug[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(debug.empty()) << debug[0];
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(Pixel(1, 0), "0,255,0,255");
}
