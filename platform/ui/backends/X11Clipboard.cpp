#include "platform/ui/backends/X11Clipboard.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/gdiplus/base/WideText.h"
#include "platform/mfc/CString.h"
#include "platform/ui/backends/X11ErrorTrap.h"
#include "platform/ui/backends/X11SelectionTransfer.h"
#include "platform/ui/backends/X11Api.h"

#define Window XWindow
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Window
#undef Status

namespace {

Display* D(void* p) { return static_cast<Display*>(p); }

// How long another client may take to answer a request for its text.
constexpr int kFetchTimeoutMs = 2000;

// Windows-1252 to Latin-1 (STRING): the characters Latin-1 lacks become "?".
std::string Cp1252ToLatin1(const std::string& ansi) {
  std::string out;
  for (char16_t c : Gdiplus::Utf8ToWide(Cp1252ToUtf8(ansi))) out += c <= 0xFF ? static_cast<char>(c) : '?';
  return out;
}

// Latin-1 to Windows-1252: the C1 controls (0x80-0x9F) are other characters there and become "?".
std::string Latin1ToCp1252(const std::string& latin1) {
  std::string out;
  for (char c : latin1) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += u >= 0x80 && u < 0xA0 ? '?' : c;
  }
  return out;
}

}  // namespace

X11Clipboard::X11Clipboard(void* display) : m_display(display) {
  Display* d = D(display);
  XSetWindowAttributes attributes{};
  // Property changes tell when another client has written the next piece of a long text.
  attributes.event_mask = PropertyChangeMask;
  m_window = Xlib().XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                                  &attributes);
  m_clipboard = Xlib().XInternAtom(d, "CLIPBOARD", False);
  m_targets = Xlib().XInternAtom(d, "TARGETS", False);
  m_utf8 = Xlib().XInternAtom(d, "UTF8_STRING", False);
  m_text = Xlib().XInternAtom(d, "TEXT", False);
  m_incr = Xlib().XInternAtom(d, "INCR", False);
  m_property = Xlib().XInternAtom(d, "TARNWICK_CLIPBOARD", False);
  m_pieces = std::make_unique<X11SelectionTransfer>(display, m_property);
  m_pngTarget = Xlib().XInternAtom(d, "image/png", False);
}

X11Clipboard::~X11Clipboard() {
  Display* d = D(m_display);
  if (Xlib().XGetSelectionOwner(d, m_clipboard) == m_window)
    Xlib().XSetSelectionOwner(d, m_clipboard, None, CurrentTime);
  Xlib().XDestroyWindow(d, m_window);
  Xlib().XFlush(d);
}

void X11Clipboard::OnTextSet(const std::string& ansi) {
  Display* d = D(m_display);
  m_owned = ansi;
  m_png.clear();
  Xlib().XSetSelectionOwner(d, m_clipboard, m_window, CurrentTime);
  m_owner = Xlib().XGetSelectionOwner(d, m_clipboard) == m_window;
}

void X11Clipboard::OnImageSet(const std::vector<uint8_t>& png) {
  if (png.empty()) {
    OnCleared();
    return;
  }
  Display* d = D(m_display);
  m_owned.clear();
  m_png = png;
  Xlib().XSetSelectionOwner(d, m_clipboard, m_window, CurrentTime);
  m_owner = Xlib().XGetSelectionOwner(d, m_clipboard) == m_window;
}

void X11Clipboard::OnCleared() {
  if (!m_owner) return;
  m_owner = false;
  m_owned.clear();
  m_png.clear();
  Display* d = D(m_display);
  if (Xlib().XGetSelectionOwner(d, m_clipboard) == m_window)
    Xlib().XSetSelectionOwner(d, m_clipboard, None, CurrentTime);
  Xlib().XFlush(d);
}

bool X11Clipboard::IsForeignOwner() {
  const XWindow owner = Xlib().XGetSelectionOwner(D(m_display), m_clipboard);
  return owner != None && owner != m_window;
}

bool X11Clipboard::ForeignText(std::string* ansi, bool* hasText) {
  if (!IsForeignOwner()) return false;
  // The server already names the other program: its notice to us may still wait in the queue.
  LoseOwnership();
  std::string bytes;
  if (Fetch(m_utf8, &bytes)) {
    *ansi = Utf8ToCp1252(bytes);
    *hasText = true;
  } else if (Fetch(XA_STRING, &bytes)) {
    *ansi = Latin1ToCp1252(bytes);
    *hasText = true;
  } else {
    ansi->clear();
    *hasText = false;
  }
  return true;
}

bool X11Clipboard::ForeignImage(std::vector<uint8_t>* png) {
  if (!IsForeignOwner()) return false;
  LoseOwnership();
  png->clear();
  std::string bytes;
  // Only what is a PNG file by its signature.
  if (Fetch(m_pngTarget, &bytes) && bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0)
    png->assign(bytes.begin(), bytes.end());
  return true;
}

bool X11Clipboard::Fetch(unsigned long target, std::string* bytes) {
  Display* d = D(m_display);
  Xlib().XDeleteProperty(d, m_window, m_property);
  Xlib().XConvertSelection(d, m_clipboard, target, m_property, m_window, CurrentTime);
  Xlib().XFlush(d);
  // Waits for an event on our window only, another client's answer or its next piece (the
  // deadline counts from the last one); other events stay queued for the back end.
  XEvent event;
  auto waitFor = [&](int type, auto&& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFetchTimeoutMs);
    for (;;) {
      while (Xlib().XCheckTypedWindowEvent(d, m_window, type, &event))
        if (wanted()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
      Xlib().XEventsQueued(d, QueuedAfterReading);
    }
  };
  if (!waitFor(SelectionNotify, [] { return true; })) return false;
  // The notices of the property before the answer (its first value, our deletion) are stale.
  const unsigned long property = event.xselection.property;
  XEvent stale;
  while (Xlib().XCheckTypedWindowEvent(d, m_window, PropertyNotify, &stale)) {
  }
  X11SelectionTransfer::Step step = m_pieces->Answer(m_window, property, bytes);
  while (step == X11SelectionTransfer::Step::More) {
    const bool piece = waitFor(PropertyNotify, [&] {
      return event.xproperty.atom == m_property && event.xproperty.state == PropertyNewValue;
    });
    if (!piece) {
      m_pieces->Reset();
      bytes->clear();
      return false;
    }
    step = m_pieces->Piece(bytes);
  }
  return !bytes->empty();
}

void X11Clipboard::LoseOwnership() {
  if (!m_owner) return;
  m_owner = false;
  m_owned.clear();
  m_png.clear();
  Clipboard::Clear();
}

bool X11Clipboard::HandleEvent(void* e) {
  XEvent& event = *static_cast<XEvent*>(e);
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != m_window) return false;
      Answer(e);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != m_window) return false;
      // Another program took the clipboard: what we held is no longer on it. A notice that
      // arrives after we took it back is stale and leaves the new text alone.
      if (Xlib().XGetSelectionOwner(D(m_display), m_clipboard) != m_window) LoseOwnership();
      return true;
    case SelectionNotify:
      return event.xselection.requestor == m_window;
    default:
      return false;
  }
}

void X11Clipboard::Answer(void* e) {
  Display* d = D(m_display);
  const XSelectionRequestEvent& request = static_cast<XEvent*>(e)->xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Clients of the oldest convention name no property: the target is the property then.
  const Atom property = request.property != None ? request.property : request.target;
  reply.xselection.property = None;
  // The requestor may be gone by now: its errors must not reach Xlib's default handler.
  X11ErrorTrap trap(m_display);
  const long extended = Xlib().XExtendedMaxRequestSize(d);
  const long maxBytes = (extended ? extended : Xlib().XMaxRequestSize(d)) * 4 - 256;
  if (m_owner && request.selection == m_clipboard && !m_png.empty()) {
    if (request.target == m_targets) {
      const Atom targets[] = {static_cast<Atom>(m_targets), static_cast<Atom>(m_pngTarget)};
      Xlib().XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(targets), 2);
      reply.xselection.property = property;
    } else if (request.target == m_pngTarget && static_cast<long>(m_png.size()) <= maxBytes) {
      // Larger pictures would need the transfer in pieces, which is not offered: refused.
      Xlib().XChangeProperty(d, request.requestor, property, static_cast<Atom>(m_pngTarget), 8, PropModeReplace,
                             m_png.data(), static_cast<int>(m_png.size()));
      reply.xselection.property = property;
    }
  } else if (m_owner && request.selection == m_clipboard) {
    if (request.target == m_targets) {
      const Atom targets[] = {static_cast<Atom>(m_targets), static_cast<Atom>(m_utf8), XA_STRING,
                              static_cast<Atom>(m_text)};
      Xlib().XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(targets), 4);
      reply.xselection.property = property;
    } else if (request.target == m_utf8 || request.target == m_text || request.target == XA_STRING) {
      const bool latin1 = request.target == XA_STRING;
      const std::string bytes = latin1 ? Cp1252ToLatin1(m_owned) : Cp1252ToUtf8(m_owned);
      // Larger texts would need the transfer in pieces, which is not offered: refused.
      if (static_cast<long>(bytes.size()) <= maxBytes) {
        Xlib().XChangeProperty(d, request.requestor, property, latin1 ? XA_STRING : static_cast<Atom>(m_utf8), 8,
                               PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
        reply.xselection.property = property;
      }
    }
  }
  Xlib().XSendEvent(d, request.requestor, False, NoEventMask, &reply);
}
