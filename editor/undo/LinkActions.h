#pragma once
// Actions on links: drawing one, deleting one or an input's top link, and reordering an input's
// links. A link taken out is held by the action (owned while the action is in the state that
// keeps it out) and put back as the same object.
#include <vector>

#include "editor/undo/Action.h"
#include "editor/undo/LinkOrder.h"

class CStateData;

// Link types before and after an edit at both ends (adapting connectors change type when linked).
struct SLinkEndTypes {
  int targetBefore = 0, targetAfter = 0, sourceBefore = 0, sourceAfter = 0;
};

class CActionCreateNewLink : public CAction {
 public:
  // sourceIndex counts outputs only when outputsRelative is set, else every connector.
  CActionCreateNewLink(CSchematicView* view, const CInstHandle& source, int sourceIndex, const CInstHandle& target,
                       int targetInput, bool grouped, bool outputsRelative);
  ~CActionCreateNewLink() override;
  void Do() override;
  void Undo() override;
  void Redo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  int SourcePin() const;
  CInstHandle m_source, m_target;
  int m_sourceIndex, m_targetInput, m_outputsRelative;
  SLinkEndTypes m_types;
  CLink* m_held = nullptr;
  CStateData* m_targetState = nullptr;
  std::vector<SLinkOrder> m_order;
  bool m_linked = false;
};

// Deletes the link from the source's pin (global index) into the target's input.
class CActionDeleteLink : public CAction {
 public:
  CActionDeleteLink(CSchematicView* view, const CInstHandle& source, int sourcePin, const CInstHandle& target,
                    int targetInput);
  ~CActionDeleteLink() override;
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_source, m_target;
  int m_sourcePin, m_targetInput;
  CLink* m_held = nullptr;
  SLinkEndTypes m_types;
  std::vector<SLinkOrder> m_order;
};

// Deletes an input's top link (its last); an input without links loses nothing.
class CActionDeleteTopLink : public CAction {
 public:
  CActionDeleteTopLink(CSchematicView* view, const CInstHandle& target, int targetInput);
  ~CActionDeleteTopLink() override;
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_target;
  int m_targetInput;
  CLink* m_held = nullptr;
  SLinkEndTypes m_types;
  std::vector<SLinkOrder> m_order;
};

// Moves one link of an input's list to another position (-1: the last); part of the step before.
class CActionMoveLinkPos : public CAction {
 public:
  CActionMoveLinkPos(CSchematicView* view, const CInstHandle& component, int input, int from, int to);
  void Do() override { m_component.ReorderInputLink(m_input, m_from, m_to); }
  void Undo() override { m_component.ReorderInputLink(m_input, m_to, m_from); }
  bool IsGroupedWithPrevious() const override { return true; }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;

 private:
  CInstHandle m_component;
  int m_input, m_from, m_to;
};

// Moves an input's top link to another input (of the same or another component).
class CActionMoveLink : public CAction {
 public:
  CActionMoveLink(CSchematicView* view, const CInstHandle& from, int fromInput, const CInstHandle& to, int toInput);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_from, m_to;
  int m_fromInput, m_toInput;
  std::vector<SLinkOrder> m_order;
};

// Replaces a link's bend points (pixels at the grid size given; an empty list removes them).
class CActionChangeLinkPoints : public CAction {
 public:
  CActionChangeLinkPoints(CSchematicView* view, CLink* link, std::vector<Gdiplus::PointF> oldPoints,
                          std::vector<Gdiplus::PointF> newPoints);
  void Do() override;
  void Undo() override;
  // The copy's link between the corresponding components and connectors, if any.
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  CLink* m_link;
  std::vector<Gdiplus::PointF> m_old, m_new;
  float m_scale;
};
