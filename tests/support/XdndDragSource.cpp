/*
 * Plays the source side of an XDND drag over its own X connection, with one tiny window as sender
 * and selection owner. Enter claims the selection and announces the types, then Position and Drop
 * or Leave follow as client messages. Nothing runs in the background: the target's requests and
 * answers wait in the connection's queue until the test calls Serve. Large data leaves Serve as a
 * transfer whose state is kept between calls, and each deletion of the property by the requestor
 * releases one more piece.
 */
#include "tests/support/XdndDragSource.h"

// The macro makes Xlib declare its window type as XWindow, the name used below, which leaves the
// plain word Window free. Status is a macro in Xlib and is dropped for the same reason.
#define Window XWindow
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Window
#undef Status

#include <algorithm>

namespace twtest {

namespace {
Display* Dpy(void* p) { return static_cast<Display*>(p); }
}  // namespace

// When the display cannot be opened the object stays closed. The other methods use the connection
// unchecked, so a test must ask IsOpen() first.
XdndDragSource::XdndDragSource(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  m_display = d;
  // The window is never mapped; it only serves as an address for replies and as the selection's
  // owner.
  m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSync(d, False);
}

XdndDragSource::~XdndDragSource() {
  if (!m_display) return;
  XDestroyWindow(Dpy(m_display), m_window);
  XCloseDisplay(Dpy(m_display));
}

unsigned long XdndDragSource::Intern(const char* name) { return XInternAtom(Dpy(m_display), name, False); }

void XdndDragSource::Send(unsigned long target, const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = Dpy(m_display);
  e.xclient.window = target;
  e.xclient.message_type = Intern(type);
  e.xclient.format = 32;
  // The first long of each XDND message a source sends names the source window.
  e.xclient.data.l[0] = static_cast<long>(m_window);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  // With an empty event mask the server delivers the event to the client that created the target
  // window.
  XSendEvent(Dpy(m_display), target, False, NoEventMask, &e);
  XSync(Dpy(m_display), False);
}

void XdndDragSource::Enter(unsigned long target, const std::vector<std::string>& types, int version) {
  Display* d = Dpy(m_display);
  // Ownership comes before the enter message, so a target that asks for the data at once finds an
  // owner.
  XSetSelectionOwner(d, Intern("XdndSelection"), m_window, CurrentTime);
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  std::vector<long> atoms;
  for (const std::string& t : types) atoms.push_back(static_cast<long>(Intern(t.c_str())));
  // The version sits in the top byte and bit 0 announces the type list: version 5 with four types
  // gives 0x05000001.
  long flags = static_cast<long>(version) << 24;
  if (atoms.size() > 3) {
    flags |= 1;
    XChangeProperty(d, m_window, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
  // The message has room for exactly three types; shorter lists are filled with 0, which is None.
  atoms.resize(3, 0);
  Send(target, "XdndEnter", flags, atoms[0], atoms[1], atoms[2]);
}

void XdndDragSource::Position(unsigned long target, int x, int y) {
  Display* d = Dpy(m_display);
  int rootX = 0, rootY = 0;
  XWindow child = 0;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
  // Root x goes into the upper 16 bits and y into the lower: (100, 50) is sent as 0x00640032.
  Send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
       static_cast<long>(Intern("XdndActionCopy")));
}

void XdndDragSource::Leave(unsigned long target) { Send(target, "XdndLeave", 0, 0, 0, 0); }

void XdndDragSource::Drop(unsigned long target) { Send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

// Handles what is queued and returns without waiting for more, so a test calls it repeatedly, for
// instance as the `between` step of WaitUntil.
void XdndDragSource::Serve() {
  Display* d = Dpy(m_display);
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& request = e.xselectionrequest;
      ++selectionRequests;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = d;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor that the request is refused; it is replaced only once a property
      // has been written.
      reply.xselection.property = None;
      char* name = XGetAtomName(d, request.target);
      const auto data = name ? m_data.find(name) : m_data.end();
      if (name) XFree(name);
      if (data != m_data.end() && request.property != None && m_chunk > 0 && data->second.size() > m_chunk) {
        // In pieces: the INCR property with a lower bound of the size, then a piece after each
        // deletion of the property by the requestor.
        XSelectInput(d, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(data->second.size());
        // Property changes are selected before this write, so the requestor's deletion cannot slip
        // by unseen.
        XChangeProperty(d, request.requestor, request.property, Intern("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        m_transfer = Transfer{true, request.requestor, request.property, request.target, data->second, 0};
        reply.xselection.property = request.property;
      } else if (data != m_data.end() && request.property != None) {
        XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->second.data()), static_cast<int>(data->second.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    } else if (e.type == PropertyNotify) {
      const XPropertyEvent& change = e.xproperty;
      // Our own writes also raise PropertyNotify, with another state. The first deletion is that
      // of the INCR property and starts the first piece.
      if (m_transfer.active && change.window == m_transfer.requestor && change.atom == m_transfer.property &&
          change.state == PropertyDelete)
        SendPiece();
    } else if (e.type == ClientMessage && e.xclient.format == 32) {
      // The action is the fifth long of a status message but the third of a finished message.
      const bool copy = static_cast<unsigned long>(e.xclient.data.l[e.xclient.message_type == Intern("XdndStatus") ? 4 : 2]) ==
                        Intern("XdndActionCopy");
      if (e.xclient.message_type == Intern("XdndStatus")) statuses.push_back({(e.xclient.data.l[1] & 1) != 0, copy});
      if (e.xclient.message_type == Intern("XdndFinished")) finished.push_back({(e.xclient.data.l[1] & 1) != 0, copy});
    }
  }
  XSync(d, False);
}

void XdndDragSource::SendPiece() {
  Display* d = Dpy(m_display);
  // Ten bytes in chunks of 4 go out as 4, 4, 2 and 0, so piecesSent grows by four.
  const size_t size = std::min(m_chunk, m_transfer.data.size() - m_transfer.offset);
  XChangeProperty(d, m_transfer.requestor, m_transfer.property, m_transfer.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(m_transfer.data.data() + m_transfer.offset), static_cast<int>(size));
  m_transfer.offset += size;
  ++piecesSent;
  if (size == 0) {
    // The empty piece was the last one.
    XSelectInput(d, m_transfer.requestor, NoEventMask);
    m_transfer = Transfer();
  }
  XFlush(d);
}

long XdndDragSource::AwareVersion(unsigned long target) {
  Display* d = Dpy(m_display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long version = -1;
  if (XGetWindowProperty(d, target, Intern("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Xlib hands format 32 data back as longs. A missing property or one of another type or format
    // leaves the version at -1.
    if (type == XA_ATOM && format == 32 && count == 1) version = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return version;
}

}  // namespace twtest
