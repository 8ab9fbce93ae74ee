#pragma once
// A drag source on a second X connection, for tests of file drags onto our X windows: it sends
// the XDND enter, position, leave and drop messages to a window, owns the drag selection and
// answers requests for the types it holds data of (text/uri-list), and records the status and finished answers it gets.
// Data larger than the chunk size is sent in pieces (the incremental transfer, INCR): each piece
// is written when the requestor has deleted the one before, and an empty piece ends it.
// Compiled into a test program with EXTRA_SOURCES (it needs Xlib, which this header keeps out).
#include <map>
#include <string>
#include <vector>

namespace twtest {

class XdndDragSource {
 public:
  explicit XdndDragSource(const std::string& display);
  ~XdndDragSource();
  XdndDragSource(const XdndDragSource&) = delete;
  XdndDragSource& operator=(const XdndDragSource&) = delete;
  bool IsOpen() const { return m_display != nullptr; }

  // The text answered for text/uri-list.
  void SetUriList(const std::string& text) { m_data["text/uri-list"] = text; }
  // The bytes answered for another type (text/plain, image/png ...).
  void SetData(const std::string& type, const std::string& bytes) { m_data[type] = bytes; }
  // Bytes per piece; 0 (the start): everything at once.
  void SetChunkSize(size_t bytes) { m_chunk = bytes; }
  // No transfer in pieces is under way.
  bool TransferDone() const { return !m_transfer.active; }
  // Types beyond three go through the source window's type list, as the protocol asks.
  void Enter(unsigned long target, const std::vector<std::string>& types = {"text/uri-list"}, int version = 5);
  // A position in the target's own pixels, sent as root coordinates.
  void Position(unsigned long target, int x, int y);
  void Leave(unsigned long target);
  void Drop(unsigned long target);
  // Answers the selection requests that have arrived and records the status and finished messages.
  void Serve();
  // The version in the window's XdndAware property; -1 without one.
  long AwareVersion(unsigned long target);

  struct Answer {
    bool accept = false;
    bool copy = false;  // the action is XdndActionCopy
  };
  std::vector<Answer> statuses;
  std::vector<Answer> finished;
  int selectionRequests = 0;
  int piecesSent = 0;  // pieces of incremental transfers, the closing empty ones included

 private:
  void Send(unsigned long target, const char* type, long l1, long l2, long l3, long l4);
  unsigned long Intern(const char* name);

  // Writes the next piece of the transfer under way.
  void SendPiece();

  void* m_display = nullptr;  // Display*
  unsigned long m_window = 0;
  std::map<std::string, std::string> m_data;  // by type
  size_t m_chunk = 0;
  struct Transfer {
    bool active = false;
    unsigned long requestor = 0, property = 0, type = 0;
    std::string data;
    size_t offset = 0;
  } m_transfer;
};

}  // namespace twtest
