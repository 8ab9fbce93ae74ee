// twedit --schematic's report of the connector-list popup.
#include <string>

#include "editor/dialogs/IOModifierWnd.h"
#include "platform/ui/UiLoop.h"
#include "tools/twedit/SchematicApp.h"

std::string SchematicApp::PopupLine() {
  Idle();
  std::string line = "none";
  UiLoop::Instance().RunSync([&] {
    CIOModifierWnd* popup = CIOModifierWnd::Current();
    Window* wnd = popup ? popup->GetWindow() : nullptr;
    if (!wnd) return;
    // In the client pixels of the top-level window the schematic window sits in.
    CPoint origin;
    if (Window* owner = wnd->GetOwner()) origin = owner->GetTopLevel()->ClientToScreen(CPoint(0, 0));
    const CRect r = wnd->GetWindowRect();
    line = std::to_string(r.left - origin.x) + "," + std::to_string(r.top - origin.y) + "," +
           std::to_string(r.Width()) + "," + std::to_string(r.Height()) +
           " type=" + std::to_string(popup->GetCurrentType()) + " edit=" + (popup->IsEditable() ? "1" : "0") +
           " buttons=";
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
      line += sep + std::to_string(static_cast<int>(y));
      sep = ",";
    }
  });
  return line;
}
