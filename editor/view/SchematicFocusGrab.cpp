/*
 * An atomic on/off flag with a getter, a setter and a scoped hold; nested holds must end in
 * reverse order of creation.
 */
#include "editor/view/SchematicFocusGrab.h"

#include <atomic>

namespace {
std::atomic<bool> s_focusGrab{true};
}  // namespace

bool IsSchematicFocusGrabOn() { return s_focusGrab.load(); }
void SetSchematicFocusGrab(bool on) { s_focusGrab.store(on); }

CSchematicFocusGrabHold::CSchematicFocusGrabHold() : m_previous(s_focusGrab.exchange(false)) {}
CSchematicFocusGrabHold::~CSchematicFocusGrabHold() { s_focusGrab.store(m_previous); }
