#pragma once
// Data dragged onto our X windows from other X clients (the XDND protocol, versions 3 to 5):
// windows are marked XdndAware; enter, position, leave and drop messages from the drag source
// are answered with status and finished messages; the data is read once per drag through the
// XdndSelection, in the first of the types the source offers: a file list (text/uri-list), plain
// text (text/plain, UTF-8 or not, handed on in Windows-1252) or a PNG picture (image/png). Local
// file URIs become paths, other URIs are ignored; the steps (over, left, dropped) go to the window
// with what arrived, and a drag that brings nothing usable is refused. Data the source sends in
// pieces (the incremental transfer, INCR) is collected piece by piece up to the same size limit
// as data sent at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/backends/X11SelectionTransfer.h"

class Window;

class X11DropTarget {
 public:
  explicit X11DropTarget(void* display);
  X11DropTarget(const X11DropTarget&) = delete;
  X11DropTarget& operator=(const X11DropTarget&) = delete;

  // Marks an X window as accepting drags.
  void MakeAware(unsigned long xid);
  // Handles an XDND client message or the answer to our selection request addressed to the X
  // window of `window`; false for every other event.
  bool HandleEvent(void* event, Window* window);
  // The X window goes away: a drag over it ends (a waiting source is told it was refused).
  void Forget(unsigned long xid);

 private:
  struct Drag {
    unsigned long source = 0;  // the source's X window; 0: no drag
    unsigned long target = 0;  // our X window under the drag
    long version = 0;
    unsigned long wanted = 0;   // the type asked for; 0: nothing we take is offered
    bool requested = false;     // the data was asked for
    bool haveFiles = false;     // ... and has arrived (possibly empty)
    bool overSent = false;      // the window was told files are over it
    bool dropPending = false;   // dropped before the list arrived
    std::vector<std::string> files;
    bool hasText = false, hasPng = false;
    std::vector<uint8_t> text, png;
    CPoint client;
  };

  void OnEnter(const long* data, unsigned long xid);
  void OnPosition(const long* data, unsigned long xid, Window* window);
  void OnLeave(Window* window);
  void OnDrop(const long* data, Window* window);
  void OnSelection(void* event, Window* window);
  // A new piece of an incremental transfer (the property was written again).
  void OnPiece(Window* window);
  // The data has arrived (complete or not usable: empty); decides what it is and goes on.
  void TakeData(std::string_view bytes, Window* window);
  void RequestFiles(unsigned long time);
  void SendStatus(bool accept);
  bool HasData() const { return !m_drag.files.empty() || !m_drag.text.empty() || !m_drag.png.empty(); }
  void SendStep(Window* window, int step);
  void Finish(Window* window);
  void SendFinished(bool accepted);
  bool Accepts() const { return m_drag.wanted && (!m_drag.haveFiles || HasData()); }

  void* m_display;  // Display*
  std::string m_hostName;
  unsigned long m_aware, m_enter, m_position, m_status, m_leave, m_drop, m_finished, m_selection, m_typeList,
      m_actionCopy, m_uriList, m_textUtf8, m_text, m_png, m_property;
  Drag m_drag;
  X11SelectionTransfer m_pieces;  // the drag's data as it arrives
};
