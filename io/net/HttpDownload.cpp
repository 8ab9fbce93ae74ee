#include "io/net/HttpDownload.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>

#include "io/net/CurlSession.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CHttpDownload::CHttpDownload(const DownloadRequest& request) : m_request(request) {
  // libcurl starts on the thread that asks, which lives on, not on the transfer's own short-lived
  // thread: the TLS library libcurl starts keeps state per thread, and one made by a thread that
  // ends at once may be left behind when that thread goes.
  m_curlStarted = StartCurl();
  m_thread = std::thread([this] {
    Run();
    m_running = false;
  });
}

CHttpDownload::~CHttpDownload() {
  Cancel();
  if (m_thread.joinable()) m_thread.join();
}

void CHttpDownload::Heard() { m_lastHeardMs = NowMs(); }

size_t CHttpDownload::Header(char*, size_t size, size_t count, void* self) {
  static_cast<CHttpDownload*>(self)->Heard();
  return size * count;
}

size_t CHttpDownload::Write(char* data, size_t size, size_t count, void* self) {
  auto* download = static_cast<CHttpDownload*>(self);
  const size_t n = size * count;
  if (download->m_cancel.load()) return 0;
  download->Heard();
  std::lock_guard<std::mutex> hold(download->m_lock);
  download->m_total += static_cast<int64_t>(n);
  // Beyond the limit the transfer ends as failed (also without a content length).
  if (download->m_request.maxBytes > 0 && download->m_total > download->m_request.maxBytes) return 0;
  download->m_buffer.insert(download->m_buffer.end(), data, data + n);
  return n;
}

// libcurl hands the bytes of a header to the header call only line by line: a server that sends a
// line slowly would look silent. The connection's own count of received bytes shows each one.
void CHttpDownload::HeardOnSocket() {
  if (m_socket < 0) return;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(m_socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return;
  if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return;
  if (info.tcpi_bytes_received == m_socketBytes) return;
  m_socketBytes = info.tcpi_bytes_received;
  Heard();
}

curl_socket_t CHttpDownload::OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* download = static_cast<CHttpDownload*>(self);
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  download->m_socket = fd;
  download->m_socketBytes = 0;
  return fd;
}

int CHttpDownload::CloseSocket(void* self, curl_socket_t fd) {
  auto* download = static_cast<CHttpDownload*>(self);
  if (download->m_socket == fd) download->m_socket = -1;
  return ::close(fd);
}

int CHttpDownload::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* download = static_cast<CHttpDownload*>(self);
  if (download->m_cancel.load()) return 1;
  // Until the connection stands only the connect time-out counts; then the idle time counts from
  // the connection or the last byte heard (libcurl calls here at least once a second).
  curl_off_t connected = 0;
  Curl().curl_easy_getinfo(static_cast<CURL*>(download->m_curl), CURLINFO_CONNECT_TIME_T, &connected);
  if (connected <= 0) {
    download->Heard();
    return 0;
  }
  download->HeardOnSocket();
  if (NowMs() - download->m_lastHeardMs.load() < download->m_request.idleTimeoutMs) return 0;
  download->m_idleExpired = true;
  return 1;
}

void CHttpDownload::Run() {
  if (!m_curlStarted) return;
  CURL* curl = Curl().curl_easy_init();
  if (!curl) return;
  curl_slist* headers = nullptr;
  for (const std::string& line : m_request.headers) headers = Curl().curl_slist_append(headers, line.c_str());
  Curl().curl_easy_setopt(curl, CURLOPT_URL, m_request.url.c_str());
  LimitToHttp(curl);
  Curl().curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  Curl().curl_easy_setopt(curl, CURLOPT_USERAGENT, m_request.userAgent.c_str());
  Curl().curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (m_request.maxBytes > 0) Curl().curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_request.maxBytes));
  Curl().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpDownload::Write);
  Curl().curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  Curl().curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  Curl().curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CHttpDownload::Progress);
  Curl().curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  Curl().curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CHttpDownload::Header);
  Curl().curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  Curl().curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_request.connectTimeoutMs);
  Curl().curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &CHttpDownload::OpenSocket);
  Curl().curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
  Curl().curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &CHttpDownload::CloseSocket);
  Curl().curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
  m_curl = curl;
  Heard();
  const CURLcode result = Curl().curl_easy_perform(curl);
  if (m_idleExpired) {
    m_response.timeout = "no data for " + std::to_string(m_request.idleTimeoutMs) + " ms";
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    m_response.timeout = "no connection within " + std::to_string(m_request.connectTimeoutMs) + " ms";
  }
  long status = 0;
  Curl().curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  Curl().curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  m_response.status = status;
  m_response.contentLength = length;
  m_response.endedNormally = result == CURLE_OK;
  Curl().curl_slist_free_all(headers);
  Curl().curl_easy_cleanup(curl);
}

std::vector<uint8_t> CHttpDownload::TakeBytes() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<uint8_t> bytes;
  bytes.swap(m_buffer);
  return bytes;
}

const DownloadResponse& CHttpDownload::Finish() {
  if (m_thread.joinable()) m_thread.join();
  return m_response;
}
