#pragma once
// Reading the answer to a selection request from a property of our window, as the clipboard and
// drops both take it: written at once, or in pieces (the incremental transfer, INCR: the owner
// writes the property again after each time we delete it, an empty piece ending it). Either way at
// most kMaxBytes are taken; a larger answer, or one not of 8-bit units, gives nothing.
#include <cstddef>
#include <string>

class X11SelectionTransfer {
 public:
  // 4 MB, whether the answer comes at once or in pieces.
  static constexpr size_t kMaxBytes = size_t{1} << 22;
  enum class Step { Done, More };

  // property: the one our requests name; display: Display*.
  X11SelectionTransfer(void* display, unsigned long property);

  // Reads and deletes the property of `window` that a SelectionNotify named (None: refused). More when the
  // owner sends in pieces: the window must hear its property changes (PropertyChangeMask) from
  // before the request, and each PropertyNewValue of the property goes to Piece. Done: *bytes
  // holds the answer (empty when none is usable).
  Step Answer(unsigned long window, unsigned long property, std::string* bytes);
  // A new piece was written; Done when the transfer ended (*bytes as for Answer).
  Step Piece(std::string* bytes);
  bool InPieces() const { return m_inPieces; }
  void Reset();

 private:
  void* m_display;
  unsigned long m_window = 0, m_property, m_incr;
  bool m_inPieces = false;
  bool m_spoilt = false;  // a piece was too large or of another format: the rest is read and dropped
  std::string m_pieces;
};
