#pragma once
// Actions on a component's connectors (global indices: inputs first, then outputs): adding,
// deleting, renaming and moving one. A connector taken out is held by the action and put back as
// the same object, with its links.
#include <vector>

#include "editor/undo/Action.h"
#include "editor/undo/LinkOrder.h"
#include "platform/mfc/CString.h"

class CConnectorIn;
class CConnectorOut;

// Adds a connector after the one at the index (-1: a first input, -2: a first output). Not done,
// it owns the connector it took back out.
class CActionAddConnector : public CAction {
 public:
  CActionAddConnector(CSchematicView* view, const CInstHandle& component, int index);
  ~CActionAddConnector() override;
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  CInstHandle m_component;
  int m_index;
  CConnectorIn* m_heldIn = nullptr;
  CConnectorOut* m_heldOut = nullptr;
};

// Deletes the connector at the index (-1: the first output) with its links. Done, it owns it.
class CActionDeleteConnector : public CAction {
 public:
  CActionDeleteConnector(CSchematicView* view, const CInstHandle& component, int index);
  ~CActionDeleteConnector() override;
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  CInstHandle m_component;
  int m_index;
  CConnectorIn* m_heldIn = nullptr;
  CConnectorOut* m_heldOut = nullptr;
  std::vector<SLinkOrder> m_order;
};

class CActionRenameConnector : public CAction {
 public:
  CActionRenameConnector(CSchematicView* view, const CInstHandle& component, int index, const CString& name);
  void Do() override { m_component.SetPinName(m_index, m_new); }
  void Undo() override { m_component.SetPinName(m_index, m_old); }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  CInstHandle m_component;
  int m_index;
  CString m_new, m_old;
};

// Swaps a connector with its neighbour (up: towards index 0); the stored index follows it.
class CActionMoveConnector : public CAction {
 public:
  CActionMoveConnector(CSchematicView* view, const CInstHandle& component, int index, bool up);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  int GetIndex() const { return m_index; }

 private:
  CInstHandle m_component;
  int m_index;
  uint8_t m_up;
};
