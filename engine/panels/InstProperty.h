#pragma once
// CInstProperty: the base of components whose value a user sets while designing (a colour, a font,
// a pen, a string format, a bitmap file, a trigger button, a value edit box). In property mode the
// component is edited through its property module, an editor module whose panels appear in the
// enclosing module's properties panel through the wireless label "Properties". The component owns
// its CPropertyItems (module and layout) and stores them with its state.
#include <cstdint>

#include "engine/component/Inst.h"

class CPropertyItems;

class CInstProperty : public CInst {
 public:
  CInstProperty(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstProperty() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  bool IsProperty() override { return m_propertyMode != 0; }
  bool CanBeProperty() override { return true; }
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  CPropertyItems* GetPropertyItems() override { return m_pItems; }
  void TogglePropertyMode() override;
  void TriggerPropertyItems() override;
  void DeletePropertyModule() override;
  // Creates the items (callers check first that none exist).
  virtual void CreatePropertyItems();

 protected:
  // For CreatePropertyModule of the subclasses: when the items exist and hold no module, a new
  // module (type 1, this engine, no parent) filled from MODULE resource id is handed to the items.
  // A missing or unreadable resource leaves the items without a module. True when one is held.
  bool BuildPropertyModule(int resourceId);

 private:
  bool HoldsModule() const;
  // The "Properties" View wireless outputs in scope of the parent recompute their receivers.
  void RefreshParentPropertiesOuts();

  uint8_t m_propertyMode = 0;
  CPropertyItems* m_pItems = nullptr;
};

// Shared with property components that do not derive from CInstProperty:
// A new property module (type 1, the engine, no parent, at 0, 0) filled from MODULE resource id;
// null when the resource is missing or cannot be read.
CInstCustom* LoadPropertyModule(CSynth* synth, int resourceId);
// The "Properties" View wireless outputs in scope of the component's parent recompute their
// receivers (nothing without a parent).
void RefreshPropertiesOutsAround(CInst* component);

// The property machinery's part in module panel switching and the wireless searches: installed
// once by the module primitives' registration.
void InstallPropertyHooks();
// Every wireless output below the module recomputes its receivers, then those of its active
// automatic front-panel and properties sets.
void UpdateWirelessOutsRecursive(CInstCustom* module);
