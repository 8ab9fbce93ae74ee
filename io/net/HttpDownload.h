#pragma once
// One HTTP GET on a worker thread of its own: the bytes collect in a receive buffer that the UI
// thread empties into a file while the transfer runs; the status, the content length and whether
// the transfer ended normally are read once the thread has ended. The thread ends by itself, or
// soon after Cancel (libcurl's progress call asks for it), or when a time-out ends it: no connection
// within the connect time-out, or no byte from the server for the idle time-out. Every byte the
// connection receives counts, also a part of a header line that is not whole yet.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

struct DownloadRequest {
  std::string url;
  std::string userAgent;
  std::vector<std::string> headers;  // extra header lines
  int64_t maxBytes = 0;              // more than this ends the transfer as failed (0: no limit)
  long connectTimeoutMs = 30000;
  long idleTimeoutMs = 60000;        // once connected, this long without a byte ends the transfer
};

struct DownloadResponse {
  long status = 0;
  int64_t contentLength = -1;  // -1 when the server gave none
  bool endedNormally = false;
  // Why a time-out ended the transfer ("" when none did).
  std::string timeout;
};

class CHttpDownload {
 public:
  explicit CHttpDownload(const DownloadRequest& request);
  // Cancels and waits for the thread.
  ~CHttpDownload();
  CHttpDownload(const CHttpDownload&) = delete;
  CHttpDownload& operator=(const CHttpDownload&) = delete;

  bool IsRunning() const { return m_running.load(); }
  void Cancel() { m_cancel = true; }
  // Moves the bytes received so far out of the buffer.
  std::vector<uint8_t> TakeBytes();
  // After the thread ended (IsRunning false): joins it and answers the response.
  const DownloadResponse& Finish();

 private:
  static size_t Write(char* data, size_t size, size_t count, void* self);
  static size_t Header(char* data, size_t size, size_t count, void* self);
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int CloseSocket(void* self, curl_socket_t fd);
  void Run();
  void Heard();
  // Counts as heard when the connection has received bytes since the last look.
  void HeardOnSocket();

  DownloadRequest m_request;
  DownloadResponse m_response;
  std::mutex m_lock;
  std::vector<uint8_t> m_buffer;
  int64_t m_total = 0;
  std::atomic<bool> m_cancel{false};
  void* m_curl = nullptr;                  // the transfer's handle, for its progress call
  std::atomic<int64_t> m_lastHeardMs{0};  // steady clock; also the connection's start
  bool m_idleExpired = false;             // transfer thread only
  int m_socket = -1;                      // transfer thread only: the connection opened last
  uint64_t m_socketBytes = 0;             // transfer thread only: what it had received at the last look
  bool m_curlStarted = false;             // set before the transfer thread starts
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};
