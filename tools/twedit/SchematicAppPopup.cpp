// twedit --schematic's report of the connector-list popup.
#include <stdexcept>
#include <string>

#include "editor/dialogs/IOModifierWnd.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "tools/twedit/SchematicApp.h"
#include "tools/xsession/XSession.h"

std::string SchematicApp::PopupLine() {
  // Waiting first lets input already sent open, close or alter the popup before its state is read.
  Idle();
  std::string line = "none";
  UiLoop::Instance().RunSync([&] {
    CIOModifierWnd* popup = CIOModifierWnd::Current();
    Window* wnd = popup ? popup->GetWindow() : nullptr;
    if (!wnd) return;
    // In the client pixels of the top-level window the schematic window sits in.
    CPoint origin;
    // Window rectangles are in screen pixels, so the owner's client origin is subtracted below: a
    // popup at screen x 340 under a client area starting at 100 is reported at 240.
    if (Window* owner = wnd->GetOwner()) origin = owner->GetTopLevel()->ClientToScreen(CPoint(0, 0));
    const CRect r = wnd->GetWindowRect();
    line = std::to_string(r.left - origin.x) + "," + std::to_string(r.top - origin.y) + "," +
           std::to_string(r.Width()) + "," + std::to_string(r.Height()) +
           " type=" + std::to_string(popup->GetCurrentType()) + " edit=" + (popup->IsEditable() ? "1" : "0") +
           " buttons=";
    // Indexed by the button's kind, so the order must follow EIOModifierButton; type buttons print
    // their data type instead of an entry here.
    static const char* const kActions[] = {"", "add", "delete", "rename", "up", "down"};
    std::string sep;
    for (const auto& b : popup->GetButtons()) {
      line += sep + (b->GetKind() == EIOModifierButton::Type ? std::to_string(b->GetDataType())
                                                             : std::string(kActions[static_cast<int>(b->GetKind())]));
      sep = ",";
    }
    line += " separators=";
    if (popup->GetSeparators().empty()) line += "-";
    sep.clear();
    for (float y : popup->GetSeparators()) {
      // The cast drops the fraction, so a separator at 41.5 is reported as 41.
      line += sep + std::to_string(static_cast<int>(y));
      sep = ",";
    }
  });
  return line;
}

std::string SchematicApp::PopupSnapshot(const std::string& path) {
  Idle();
  unsigned long xid = 0;
  bool saved = false;
  CRect rect;
  UiLoop::Instance().RunSync([&] {
    CIOModifierWnd* popup = CIOModifierWnd::Current();
    Window* wnd = popup ? popup->GetWindow() : nullptr;
    if (!wnd) return;
    // On X11 only the window's id is taken here; the pixels are fetched after this call has
    // returned. A nonzero id later selects that path, while other backends draw the PNG
    // themselves.
    if (auto* x11 = dynamic_cast<X11WindowBackend*>(WindowSystem::Instance().Backend())) {
      xid = x11->NativeWindow(wnd);
      return;
    }
    saved = wnd->SaveSnapshotPng(path);
    rect = wnd->GetClientRect();
  });
  if (xid) {
    // Read back from the server on a connection of its own.
    XSession session;
    session.Open();
    return session.Snapshot(xid, path);
  }
  // Reached without an X11 window id, so a closed popup and a failed write share this error.
  if (!saved) throw std::runtime_error("no popup, or cannot write " + path);
  return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
}
