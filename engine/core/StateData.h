#pragma once
// An editor state snapshot of a component, cloned as undo records. Editable components derive
// their own records from it.
class CStateData {
 public:
  virtual ~CStateData() = default;
  virtual CStateData* Clone() const = 0;
};
