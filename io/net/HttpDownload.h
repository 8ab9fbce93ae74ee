#pragma once
// One HTTP GET on a worker thread of its own: the bytes collect in a receive buffer that the UI
// thread empties into a file while the transfer runs; the status, the content length and whether
// the transfer ended normally are read once the thread has ended. The thread ends by itself, or
// soon after Cancel (libcurl's progress call asks for it).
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
};

struct DownloadResponse {
  long status = 0;
  int64_t contentLength = -1;  // -1 when the server gave none
  bool endedNormally = false;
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
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  void Run();

  DownloadRequest m_request;
  DownloadResponse m_response;
  std::mutex m_lock;
  std::vector<uint8_t> m_buffer;
  int64_t m_total = 0;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};
