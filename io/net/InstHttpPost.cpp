#include "io/net/InstHttpPost.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "io/base/IoPins.h"
#include "io/net/CurlSession.h"
#include "values/support/StringListSupport.h"

namespace HP = HttpPostPins;

namespace {

constexpr long kTimeoutSeconds = 30;
// The reply is read in pieces of this many bytes; each piece counts up to its first zero byte.
constexpr size_t kReplyPiece = 255;

struct ReplyReader {
  std::string text;
  size_t offset = 0;  // bytes of the reply seen so far
  bool cut = false;   // the current piece has had its zero byte
};

size_t ReadReply(char* data, size_t size, size_t count, void* self) {
  auto* reader = static_cast<ReplyReader*>(self);
  const size_t n = size * count;
  for (size_t k = 0; k < n; ++k, ++reader->offset) {
    if (reader->offset % kReplyPiece == 0) reader->cut = false;
    if (data[k] == 0) {
      reader->cut = true;
    } else if (!reader->cut) {
      reader->text += data[k];
    }
  }
  return n;
}

// A server name with no room for anything but a host: no path, user part, blanks or controls.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (c == '/' || c == '@' || c == '\\' || c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Percent-encoded text; letters and digits stay as they are.
std::string Escape(CURL* curl, const CString& text) {
  char* escaped = Curl().curl_easy_escape(curl, text.GetString(), text.GetLength());
  std::string out = escaped ? escaped : "";
  Curl().curl_free(escaped);
  return out;
}

}  // namespace

CInstHttpPost::CInstHttpPost(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

bool CInstHttpPost::R2L_GetBoolean(TriggerId, int o) { return o == HP::Out::kSuccess && m_success; }

CString CInstHttpPost::R2L_GetString(TriggerId, int o) { return o == HP::Out::kReply ? m_reply : CString(); }

void CInstHttpPost::L2R_TriggerId(TriggerId id, int i) {
  if (i != HP::In::kPost || !GetSynth()) return;
  Post(id);
  FireOut(this, HP::Out::kSuccess, id);
  FireOut(this, HP::Out::kReply, id);
}

void CInstHttpPost::Post(TriggerId id) {
  m_success = false;
  m_reply.Empty();
  std::string server = InString(this, HP::In::kServer, id).str();
  std::string path = InString(this, HP::In::kPath, id).str();
  const StringArray* names = InputStringArray(this, HP::In::kNames, id);
  const StringArray* values = InputStringArray(this, HP::In::kValues, id);
  if (server.empty() || path.empty()) return;
  if (server.rfind("http://", 0) == 0) server.erase(0, 7);
  if (path[0] != '/') path.insert(0, "/");
  long port = 80;
  const size_t colon = server.find(':');
  if (colon != std::string::npos) {
    port = std::atol(server.c_str() + colon + 1);
    server.erase(colon);
  }
  if (!IsPlainHost(server) || port < 1 || port > 65535 || !StartCurl()) return;
  CURL* curl = Curl().curl_easy_init();
  if (!curl) return;
  std::string body;
  if (names && values) {
    const size_t pairs = std::min(names->size(), values->size());
    for (size_t k = 0; k < pairs; ++k) {
      if (k) body += "&";
      body += Escape(curl, (*names)[k]) + "=" + Escape(curl, (*values)[k]);
    }
  }
  // The address is built part by part, so the texts cannot reach into other parts of it.
  CURLU* url = Curl().curl_url();
  const size_t query = path.find('?');
  bool ok = url && Curl().curl_url_set(url, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
            Curl().curl_url_set(url, CURLUPART_HOST, server.c_str(), 0) == CURLUE_OK &&
            Curl().curl_url_set(url, CURLUPART_PORT, std::to_string(port).c_str(), 0) == CURLUE_OK &&
            Curl().curl_url_set(url, CURLUPART_PATH, path.substr(0, query).c_str(), CURLU_URLENCODE) == CURLUE_OK &&
            (query == std::string::npos ||
             Curl().curl_url_set(url, CURLUPART_QUERY, path.substr(query + 1).c_str(), 0) == CURLUE_OK);
  curl_slist* headers = nullptr;
  ReplyReader reader;
  if (ok) {
    headers = Curl().curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    headers = Curl().curl_slist_append(headers, "Expect:");  // no 100-continue round
    Curl().curl_easy_setopt(curl, CURLOPT_CURLU, url);
    LimitToHttp(curl);
    Curl().curl_easy_setopt(curl, CURLOPT_USERAGENT, "Posting");
    Curl().curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    Curl().curl_easy_setopt(curl, CURLOPT_POST, 1L);
    Curl().curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    Curl().curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    Curl().curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    // No progress for 30 s ends the request, as the send and receive time-outs do.
    Curl().curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    Curl().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ReadReply);
    Curl().curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
    // Whatever the status, a reply read to its end is a success.
    m_success = Curl().curl_easy_perform(curl) == CURLE_OK;
  }
  m_reply = CString(reader.text);
  Curl().curl_slist_free_all(headers);
  Curl().curl_url_cleanup(url);
  Curl().curl_easy_cleanup(curl);
}
