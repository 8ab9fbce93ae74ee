/*
 * Moves connectors between a router's visible list and a stack of spares. Parking pushes onto the
 * back and restoring pops from it, so pins return in the reverse order of their parking. The
 * destructor deletes the pins still parked; a restored pin has left the stack and is no longer
 * deleted here.
 */
#include "values/routing/RouterPins.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorBase.h"
#include "platform/mfc/Exceptions.h"

CRouterPins::~CRouterPins() {
  for (CConnectorBase* pin : m_spares) delete pin;
}

void CRouterPins::Park(Side& side) {
  m_spares.push_back(side.Last());
  side.Pop();
}

// There must be a spare, since back() on an empty vector is undefined; the counted overload checks
// this itself.
CConnectorBase* CRouterPins::Restore(Side& side) {
  CConnectorBase* pin = m_spares.back();
  m_spares.pop_back();
  pin->SetIndex(side.Count());
  side.Append(pin);
  return pin;
}

CConnectorBase* CRouterPins::Restore(Side& side, int type) {
  CConnectorBase* pin = m_spares.back();
  m_spares.pop_back();
  pin->SetIndex(side.Count());
  pin->SetDataType(type);
  side.Append(pin);
  return pin;
}

void CRouterPins::Restore(Side& side, size_t count, int type) {
  for (size_t k = 0; k < count && !m_spares.empty(); ++k) Restore(side, type);
}

size_t CRouterPins::ReachOfLinkedSpares() const {
  // Index 0 is the earliest parked, so the first hit lies deepest: with four spares and only
  // m_spares[1] linked, the reach is 4 - 1 = 3.
  for (size_t k = 0; k < m_spares.size(); ++k)
    if (m_spares[k]->HasLinks()) return m_spares.size() - k;
  return 0;
}

size_t CRouterPins::LinkedEarliestSpares() const {
  size_t linked = 0;
  while (linked < m_spares.size() && m_spares[linked]->HasLinks()) ++linked;
  return linked;
}

bool CRouterPins::GrowPastLast(Side& side, int type, bool forced, int max) {
  CConnectorBase* last = side.Last();
  if (!last || side.Count() >= max || !(forced || last->HasLinks())) return false;
  last->SetDataType(type);
  side.AppendNew(CT_Template);
  return true;
}

void CRouterPins::GrowThrough(Side& side, int i, int type) {
  while (i >= side.Count() - 1) {
    if (!m_spares.empty()) {
      Restore(side, m_spares.size(), type);
    } else {
      side.Last()->SetDataType(type);
      side.AppendNew(CT_Template);
    }
  }
}

void CRouterPins::TrimUnlinkedTail(Side& side, int keep) {
  // keep must be at least 2, because the pin before the last is read.
  while (side.Count() >= keep && !side.At(side.Count() - 1)->HasLinks() && !side.At(side.Count() - 2)->HasLinks())
    Park(side);
  if (CConnectorBase* last = side.Last()) last->SetDataType(CT_Template);
}

int32_t CRouterPins::CheckedCount(int32_t count, int room) {
  if (count < 0) return 0;
  if (count > room) ThrowFileCorrupted();
  return count;
}
