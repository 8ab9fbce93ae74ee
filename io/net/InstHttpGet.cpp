#include "io/net/InstHttpGet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/EngineServices.h"
#include "io/base/IoPins.h"
#include "io/net/HttpDownload.h"
#include "platform/base/DebugOutput.h"
#include "platform/gdiplus/classes/Image.h"

namespace HG = HttpGetPins;

namespace {

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; WOW64; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR "
    "3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; .NET4.0E; MS-RTC LM 8)";

// A new empty file of our own in the temporary folder.
std::string MakeTempFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && folder[0] == '/' ? folder : "/tmp") + "/tXXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return pattern;
}

// A time-out in milliseconds from a user setting: a positive whole number, else the default.
long TimeoutSetting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return *end == 0 && value > 0 && value <= 24LL * 3600 * 1000 ? static_cast<long>(value) : fallback;
}

// The URL without a user name or password it may carry, for the debug output.
std::string ShownUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t host = scheme + 3;
  const size_t end = url.find_first_of("/?#", host);
  const size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
  return at == std::string::npos || at < host ? url : url.substr(0, host) + url.substr(at + 1);
}

bool AppendToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == bytes.size();
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  uint8_t buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  ::close(fd);
  return n == 0;
}

}  // namespace

CInstHttpGet::CInstHttpGet(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_tempPath(MakeTempFile()) {}

CInstHttpGet::~CInstHttpGet() {
  m_timer.reset();
  m_download.reset();  // ends its thread
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

Gdiplus::Bitmap* CInstHttpGet::R2L_GetBitmap(TriggerId, int o) {
  return o == HG::Out::kBitmap ? m_bitmap.get() : nullptr;
}

void CInstHttpGet::L2R_TriggerId(TriggerId id, int i) {
  if (i != HG::In::kStart || !GetSynth() || m_busy) return;
  Start(id);
}

void CInstHttpGet::Start(TriggerId id) {
  m_download.reset();
  // The file is made anew, empty.
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath = MakeTempFile();
  DownloadRequest request;
  request.url = InString(this, HG::In::kUrl, id).str();
  request.userAgent = kUserAgent;
  request.headers = {"Referer: http://localhost/", "Accept: */*"};
  request.maxBytes = kMaxBytes;
  request.connectTimeoutMs = TimeoutSetting("TW_HTTP_CONNECT_TIMEOUT_MS", kConnectTimeoutMs);
  request.idleTimeoutMs = TimeoutSetting("TW_HTTP_IDLE_TIMEOUT_MS", kIdleTimeoutMs);
  m_url = request.url;
  m_busy = true;
  m_download = std::make_unique<CHttpDownload>(request);
  // The timer runs holding the engine's mutex, as the trigger that started the download did: it
  // sees what Start wrote.
  IEngineServices* engine = GetEngine();
  if (!m_timer) m_timer = std::make_unique<CWindowsTimer>(100, this, engine ? &engine->GetEngineMutex() : nullptr);
}

void CInstHttpGet::MoveBytesToFile() {
  if (!m_download) return;
  const std::vector<uint8_t> bytes = m_download->TakeBytes();
  if (!bytes.empty()) AppendToFile(m_tempPath, bytes);
}

void CInstHttpGet::OnTimer() {
  if (!m_download) return;
  MoveBytesToFile();
  if (!m_download->IsRunning()) Finish();
}

void CInstHttpGet::Finish() {
  const DownloadResponse response = m_download->Finish();
  // What the thread received last reaches the file before its size is compared.
  MoveBytesToFile();
  m_download.reset();
  m_timer.reset();
  struct stat info {};
  const int64_t size = ::stat(m_tempPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  if (!response.timeout.empty()) {
    // A server that never connects or stops sending: the output shows the failure (no picture)
    // and the debug output says why; the next trigger starts anew.
    DebugOutput("HTTP download of " + ShownUrl(m_url) + " timed out: " + response.timeout);
    m_bitmap.reset();
    m_busy = false;
    FireOut(this, HG::Out::kBitmap, NewTriggerId());
    return;
  }
  const bool statusOk = response.status == 200 || response.status == 206;
  const bool complete = response.contentLength > 0 ? response.contentLength == size : response.endedNormally;
  if (statusOk && complete) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(m_tempPath, &bytes) && !bytes.empty()) {
      // Data that is no image keeps the previous bitmap.
      std::unique_ptr<Gdiplus::Bitmap> bitmap = Gdiplus::Bitmap::FromMemory(bytes.data(), bytes.size());
      if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
        m_bitmap = std::move(bitmap);
        FireOut(this, HG::Out::kBitmap, NewTriggerId());
      }
    }
  }
  m_busy = false;
}
