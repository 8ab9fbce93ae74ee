/*
 * Turns a boolean input into ShowCursor calls that go out only when the wanted state differs from
 * the shared flag, because Windows counts shows and hides instead of storing a state.
 */
#include "views/input/InstCursor.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Pointer.h"
#include "views/base/InstViewBase.h"

namespace {
// One flag for the process; touched on the UI thread only.
uint8_t g_cursorShown = 1;
}  // namespace

CInstShowCursor::CInstShowCursor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {
  g_cursorShown = 1;
}
bool CInstShowCursor::IsCursorShown() { return g_cursorShown != 0; }

void CInstShowCursor::L2R_TriggerId(TriggerId, int i) {
  namespace In = ShowCursorPins::In;
  if (i != In::kShow) return;
  CConnectorIn* showIn = GetInput(In::kShow);
  const bool show = showIn && showIn->GetBoolean(NewTriggerId());
  // With no link on the show input, a hidden pointer comes back at its current place, without a
  // look at the saved position.
  if (!(showIn && showIn->HasLinks()) && !g_cursorShown) {
    ShowCursor(true);
    g_cursorShown = 1;
    return;
  }
  if (show) {
    if (g_cursorShown) return;
    // Moved while still hidden, so that it reappears at the saved spot.
    if (m_restore) SetCursorPos(m_saved.x, m_saved.y);
    ShowCursor(true);
    g_cursorShown = 1;
    m_restore = 0;
  } else {
    if (!g_cursorShown) return;
    CConnectorIn* restoreIn = GetInput(In::kRestorePosition);
    m_restore = restoreIn && restoreIn->GetBoolean(NewTriggerId()) ? 1 : 0;
    if (m_restore) GetCursorPos(&m_saved);
    ShowCursor(false);
    g_cursorShown = 0;
  }
}
