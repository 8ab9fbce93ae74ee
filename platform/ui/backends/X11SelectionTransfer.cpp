/*
 * Takes a selection's data out of a window property, deleting the property as it reads. Answer
 * starts afresh and either delivers the bytes at once or, on an INCR reply, switches to piecewise
 * mode. From then on Piece is called for each new property value and appends to a buffer, which is
 * handed over when an empty piece arrives. Both return More while data is still to come.
 */
#include "platform/ui/backends/X11SelectionTransfer.h"

#include "platform/ui/backends/X11Api.h"

#define Window XWindow
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Window
#undef Status

namespace {

Display* D(void* p) { return static_cast<Display*>(p); }

// XGetWindowProperty takes its length in 32-bit units: 4194304 bytes are 1048576 of them.
constexpr long kMaxLongs = static_cast<long>(X11SelectionTransfer::kMaxBytes / 4);

}  // namespace

X11SelectionTransfer::X11SelectionTransfer(void* display, unsigned long property)
    : m_display(display), m_property(property), m_incr(Xlib().XInternAtom(D(display), "INCR", False)) {}

void X11SelectionTransfer::Reset() {
  m_inPieces = false;
  m_spoilt = false;
  m_pieces.clear();
}

X11SelectionTransfer::Step X11SelectionTransfer::Answer(unsigned long window, unsigned long property, std::string* bytes) {
  // Drops what an unfinished earlier transfer had collected.
  Reset();
  m_window = window;
  bytes->clear();
  if (property == None) return Step::Done;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Read and deleted: deleting an INCR property asks the owner for the first piece.
  if (Xlib().XGetWindowProperty(D(m_display), m_window, property, 0, kMaxLongs, True, AnyPropertyType, &actual,
                                &format, &count, &after, &data) != Success)
    return Step::Done;
  if (data && actual == m_incr) {
    Xlib().XFree(data);
    m_inPieces = true;
    Xlib().XFlush(D(m_display));
    return Step::More;
  }
  // An answer cut off at the limit gives nothing rather than a part.
  if (data && format == 8 && after == 0) bytes->assign(reinterpret_cast<const char*>(data), count);
  if (data) Xlib().XFree(data);
  return Step::Done;
}

X11SelectionTransfer::Step X11SelectionTransfer::Piece(std::string* bytes) {
  bytes->clear();
  if (!m_inPieces) return Step::Done;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool ended = true;
  if (Xlib().XGetWindowProperty(D(m_display), m_window, m_property, 0, kMaxLongs, True, AnyPropertyType, &actual,
                                &format, &count, &after, &data) == Success) {
    // An empty piece ends the transfer; a piece of another format spoils it.
    if (count > 0 || after > 0) {
      ended = false;
      // The limit applies to the sum: with 3 MB collected, a 2 MB piece spoils the transfer
      // although it would fit alone.
      if (format != 8 || after > 0 || m_pieces.size() + count > kMaxBytes) {
        // The spoilt flag outlives this piece, so later good pieces are not taken for the start of
        // the data.
        m_spoilt = true;
        m_pieces.clear();
      } else if (!m_spoilt) {
        m_pieces.append(reinterpret_cast<const char*>(data), count);
      }
    }
    if (data) Xlib().XFree(data);
  }
  Xlib().XFlush(D(m_display));
  if (!ended) return Step::More;
  // The swap must come before Reset, which clears the buffer.
  if (!m_spoilt) bytes->swap(m_pieces);
  Reset();
  return Step::Done;
}
