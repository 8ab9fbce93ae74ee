/*
 * Takes drags from other X clients over our windows, playing the target's side of the XDND
 * protocol. HandleEvent sorts the source's messages, the selection's answer and the property
 * changes that carry pieces, and all steps share the one current drag in m_drag. The first
 * position, or else the drop, requests the data, which comes later, whole or in pieces, and ends
 * up in TakeData. Drop and data may arrive in either order, so each looks for the other before
 * Finish tells the window and the source the outcome and resets the drag.
 */
#include "platform/ui/backends/X11DropTarget.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/mfc/CString.h"
#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/transfer/UriList.h"
#include "platform/ui/backends/X11ErrorTrap.h"
#include "platform/ui/backends/X11Api.h"

// Xlib names its window type Window; ours is the window class. Rename X's while including.
#define Window XWindow
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Window
#undef Status

namespace {

Display* XDisplay(void* p) { return static_cast<Display*>(p); }

constexpr long kVersion = 5;      // the newest protocol version we speak
constexpr long kOldestVersion = 3;  // older sources use a different status layout

// Empty when the name can't be read. The zeroed buffer keeps one byte back from the call, so a
// name cut to fit still ends in a zero.
std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

// The property's atom is interned here as well because m_property is filled only in the body. The
// server returns the same atom for the same name, so m_pieces and HandleEvent watch the same
// property.
X11DropTarget::X11DropTarget(void* display)
    : m_display(display), m_hostName(HostName()),
      m_pieces(display, Xlib().XInternAtom(XDisplay(display), "TARNWICK_DROPPED_FILES", False)) {
  Display* d = XDisplay(display);
  m_aware = Xlib().XInternAtom(d, "XdndAware", False);
  m_enter = Xlib().XInternAtom(d, "XdndEnter", False);
  m_position = Xlib().XInternAtom(d, "XdndPosition", False);
  m_status = Xlib().XInternAtom(d, "XdndStatus", False);
  m_leave = Xlib().XInternAtom(d, "XdndLeave", False);
  m_drop = Xlib().XInternAtom(d, "XdndDrop", False);
  m_finished = Xlib().XInternAtom(d, "XdndFinished", False);
  m_selection = Xlib().XInternAtom(d, "XdndSelection", False);
  m_typeList = Xlib().XInternAtom(d, "XdndTypeList", False);
  m_actionCopy = Xlib().XInternAtom(d, "XdndActionCopy", False);
  m_uriList = Xlib().XInternAtom(d, "text/uri-list", False);
  m_textUtf8 = Xlib().XInternAtom(d, "text/plain;charset=utf-8", False);
  m_text = Xlib().XInternAtom(d, "text/plain", False);
  m_png = Xlib().XInternAtom(d, "image/png", False);
  m_property = Xlib().XInternAtom(d, "TARNWICK_DROPPED_FILES", False);
}

// Sources look for this property before they send a window any drag message; its value is the
// newest version we speak. Xlib takes format 32 data as an array of longs, which an Atom matches
// in size.
void X11DropTarget::MakeAware(unsigned long xid) {
  const Atom version = kVersion;
  Xlib().XChangeProperty(XDisplay(m_display), xid, m_aware, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&version), 1);
}

// True means the event belonged to the drag protocol and needs no other handling, even when it was
// ignored as stale or out of turn.
bool X11DropTarget::HandleEvent(void* e, Window* window) {
  XEvent& event = *static_cast<XEvent*>(e);
  if (event.type == PropertyNotify) {
    const XPropertyEvent& change = event.xproperty;
    if (change.atom != m_property) return false;
    // Deleting the property raises a notice too, so only a new value counts as a piece, and only
    // while a transfer in pieces is running.
    if (m_pieces.InPieces() && change.window == m_drag.target && change.state == PropertyNewValue) OnPiece(window);
    return true;
  }
  if (event.type == SelectionNotify) {
    if (event.xselection.selection != m_selection) return false;
    OnSelection(e, window);
    return true;
  }
  if (event.type != ClientMessage || event.xclient.format != 32) return false;
  const Atom type = event.xclient.message_type;
  const long* data = event.xclient.data.l;
  const unsigned long xid = event.xclient.window;
  if (type == m_enter) {
    OnEnter(data, xid);
    return true;
  }
  if (type != m_position && type != m_leave && type != m_drop) return false;
  // Only the source that entered, over the window it entered, is listened to.
  if (!m_drag.source || static_cast<unsigned long>(data[0]) != m_drag.source || xid != m_drag.target) return true;
  if (type == m_position) {
    OnPosition(data, xid, window);
  } else if (type == m_leave) {
    OnLeave(window);
  } else {
    OnDrop(data, window);
  }
  return true;
}

// Whatever an earlier drag left behind is dropped first. With a version out of range m_drag stays
// empty, so HandleEvent swallows the positions and the drop that follow without an answer.
void X11DropTarget::OnEnter(const long* data, unsigned long xid) {
  m_drag = Drag();
  m_pieces.Reset();
  // The top byte is the version and the lowest bit says that the type list is longer: 0x05000001
  // gives version 5 with the list read from the source's window.
  const long version = (data[1] >> 24) & 0xFF;
  if (version < kOldestVersion || version > kVersion) return;
  Drag drag;
  drag.source = static_cast<unsigned long>(data[0]);
  drag.target = xid;
  drag.version = version;
  std::vector<Atom> offered;
  if (data[1] & 1) {
    // More than three types: the full list is a property of the source window.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* list = nullptr;
    // The source's window can vanish at any moment, and an untrapped error would reach Xlib's
    // default handler, which ends the process.
    X11ErrorTrap trap(m_display);
    if (Xlib().XGetWindowProperty(XDisplay(m_display), drag.source, m_typeList, 0, 1024, False, XA_ATOM, &actual,
                                  &format, &count, &after, &list) == Success &&
        list) {
      if (actual == XA_ATOM && format == 32) {
        // Xlib returns format 32 items as longs, so they take eight bytes each where long is 64
        // bits wide.
        const long* atoms = reinterpret_cast<const long*>(list);
        for (unsigned long i = 0; i < count; ++i) offered.push_back(static_cast<Atom>(atoms[i]));
      }
      Xlib().XFree(list);
    }
  } else {
    // Unused slots hold 0, which equals none of the atoms looked for below.
    for (int i = 2; i < 5; ++i) offered.push_back(static_cast<Atom>(data[i]));
  }
  // Files first, then text (UTF-8 when the source says so), then a picture.
  for (Atom type : {m_uriList, m_textUtf8, m_text, m_png}) {
    if (std::find(offered.begin(), offered.end(), type) != offered.end()) {
      drag.wanted = type;
      break;
    }
  }
  m_drag = drag;
}

// Every position gets a status in reply, since the source holds back its next position until one
// comes. The data is requested now rather than at the drop, so that the window can be shown the
// contents while the pointer is still moving.
void X11DropTarget::OnPosition(const long* data, unsigned long xid, Window* window) {
  Display* d = XDisplay(m_display);
  // Both root coordinates share one value, x in the upper 16 bits: 0x012C00C8 is x 300, y 200.
  const int rootX = static_cast<int>((data[2] >> 16) & 0xFFFF), rootY = static_cast<int>(data[2] & 0xFFFF);
  int x = 0, y = 0;
  XWindow child = 0;
  if (Xlib().XTranslateCoordinates(d, DefaultRootWindow(d), xid, rootX, rootY, &x, &y, &child))
    m_drag.client = CPoint(x, y);
  if (m_drag.wanted && !m_drag.requested) RequestFiles(static_cast<unsigned long>(data[3]));
  if (m_drag.haveFiles && HasData()) {
    m_drag.overSent = true;
    SendStep(window, static_cast<int>(FileDragStep::Over));
  }
  SendStatus(Accepts());
}

// The window hears that the drag left only if it was told of it before.
void X11DropTarget::OnLeave(Window* window) {
  if (m_drag.overSent) SendFileDrag(window, FileDragStep::Left, CPoint(), {});
  m_drag = Drag();
  m_pieces.Reset();
}

// Without a usable type the drop is refused at once. Otherwise it finishes here if the data has
// come, or in TakeData, which sees dropPending.
void X11DropTarget::OnDrop(const long* data, Window* window) {
  if (!m_drag.wanted) {
    Finish(window);
    return;
  }
  m_drag.dropPending = true;
  // A drop carries its time stamp in data[2], a position in data[3].
  if (!m_drag.requested) RequestFiles(static_cast<unsigned long>(data[2]));
  if (m_drag.haveFiles) Finish(window);
}

void X11DropTarget::RequestFiles(unsigned long time) {
  m_drag.requested = true;
  // A source that sends in pieces writes each piece to our window's property: we must hear the
  // property change before the first piece can come.
  Display* d = XDisplay(m_display);
  XWindowAttributes attributes{};
  // XSelectInput replaces this client's whole mask for the window, so the events already selected
  // are passed along again.
  if (Xlib().XGetWindowAttributes(d, m_drag.target, &attributes) && !(attributes.your_event_mask & PropertyChangeMask))
    Xlib().XSelectInput(d, m_drag.target, attributes.your_event_mask | PropertyChangeMask);
  Xlib().XConvertSelection(XDisplay(m_display), m_selection, m_drag.wanted, m_property, m_drag.target,
                           time ? time : CurrentTime);
  Xlib().XFlush(XDisplay(m_display));
}

// An answer counts only while this drag has asked, has no data yet and isn't already receiving
// pieces.
void X11DropTarget::OnSelection(void* e, Window* window) {
  const XSelectionEvent& event = static_cast<XEvent*>(e)->xselection;
  if (!m_drag.source || !m_drag.requested || m_drag.haveFiles || m_pieces.InPieces() || event.requestor != m_drag.target)
    return;
  std::string data;
  if (m_pieces.Answer(m_drag.target, event.property, &data) == X11SelectionTransfer::Step::More) return;
  TakeData(data, window);
}

void X11DropTarget::OnPiece(Window* window) {
  std::string data;
  if (m_pieces.Piece(&data) == X11SelectionTransfer::Step::More) return;
  TakeData(data, window);
}

// haveFiles marks the transfer as ended, whatever the type and even when nothing usable came; that
// keeps a refused request from leaving a drop waiting.
void X11DropTarget::TakeData(std::string_view got, Window* window) {
  m_drag.haveFiles = true;
  if (!got.empty()) {
    if (m_drag.wanted == m_uriList) {
      m_drag.files = LocalPathsFromUriList(got, m_hostName);
    } else if (m_drag.wanted == m_png) {
      // Only what is a PNG picture by its signature.
      static const char kSignature[] = "\x89PNG\r\n\x1a\n";
      // The length is given explicitly because the array also holds a closing zero. A signature
      // with nothing after it is no picture.
      if (got.size() > 8 && got.substr(0, 8) == std::string_view(kSignature, 8)) m_drag.png.assign(got.begin(), got.end());
    } else {
      // Text up to its first zero byte, in the code page the system's texts use.
      const std::string text = Utf8ToCp1252(got.substr(0, got.find('\0')));
      m_drag.text.assign(text.begin(), text.end());
    }
  }
  // A drop that was waiting goes straight to Finish, without an Over step first.
  if (m_drag.dropPending) {
    Finish(window);
  } else if (HasData()) {
    m_drag.overSent = true;
    SendStep(window, static_cast<int>(FileDragStep::Over));
  }
}

// The reset must come last: both the step to the window and the message to the source are built
// from m_drag.
void X11DropTarget::Finish(Window* window) {
  const bool accepted = m_drag.haveFiles && HasData();
  if (accepted) {
    // The window turns a drop into "dropped" and then "left" itself.
    SendStep(window, static_cast<int>(FileDragStep::Dropped));
  } else if (m_drag.overSent) {
    SendFileDrag(window, FileDragStep::Left, CPoint(), {});
  }
  SendFinished(accepted);
  m_drag = Drag();
  m_pieces.Reset();
}

void X11DropTarget::SendStep(Window* window, int step) {
  FileDragInfo info;
  info.client = m_drag.client;
  info.files = m_drag.files;
  info.hasText = !m_drag.text.empty();
  info.text = m_drag.text;
  info.hasPng = !m_drag.png.empty();
  info.png = m_drag.png;
  SendFileDrag(window, static_cast<FileDragStep>(step), info);
}

// The second value is 3 when accepting and 2 when refusing. The rectangle's fields stay zero from
// the initialisation.
void X11DropTarget::SendStatus(bool accept) {
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = XDisplay(m_display);
  reply.xclient.window = m_drag.source;
  reply.xclient.message_type = m_status;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(m_drag.target);
  // Bit 1: keep sending positions (no rectangle to stay quiet in).
  reply.xclient.data.l[1] = (accept ? 1 : 0) | 2;
  reply.xclient.data.l[4] = accept ? static_cast<long>(m_actionCopy) : 0;
  X11ErrorTrap trap(m_display);
  Xlib().XSendEvent(XDisplay(m_display), m_drag.source, False, NoEventMask, &reply);
}

// The source keeps its data available until this message comes, so a refused drop has to be
// answered as well.
void X11DropTarget::SendFinished(bool accepted) {
  if (!m_drag.source) return;
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = XDisplay(m_display);
  reply.xclient.window = m_drag.source;
  reply.xclient.message_type = m_finished;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(m_drag.target);
  reply.xclient.data.l[1] = accepted ? 1 : 0;
  reply.xclient.data.l[2] = accepted ? static_cast<long>(m_actionCopy) : 0;
  X11ErrorTrap trap(m_display);
  Xlib().XSendEvent(XDisplay(m_display), m_drag.source, False, NoEventMask, &reply);
}

// Ends the drag if it is over this X window and leaves it alone otherwise. A source that has
// already dropped is told of the failure before the reset clears its address; the window itself
// gets no step.
void X11DropTarget::Forget(unsigned long xid) {
  if (!m_drag.source || m_drag.target != xid) return;
  if (m_drag.dropPending) SendFinished(false);
  m_drag = Drag();
  m_pieces.Reset();
}
