#pragma once
// CInstBoundary<Side>: what the input and output boundary primitives of a module share. Each
// stands inside its module for the module connector at m_moduleIndex: it adds that connector when
// it is created, takes it out of the module (and keeps it) while it is itself taken out of the
// schematic, puts it back when it returns, and removes it with itself. It also keeps the type
// state flags and the description that it stores. Side names the module's lists of boundaries and
// connectors, the primitive's own connector and the wording of its impossible-state reports.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"

class CInstAllIn;
class CInstAllOut;

// An input boundary feeds the inner schematic from its output; its module connector is an input.
struct InputBoundarySide {
  using Boundary = CInstAllIn;
  using ModuleConnector = CConnectorIn;
  using OwnConnector = CConnectorOut;
  static constexpr const char* kClassName = "CInstAllIn";
  static constexpr const char* kIndexName = "m_inIndex";
  static constexpr int16_t kModulePinX = -1;
  static std::vector<CInstAllIn*>& Boundaries(CInstCustom* module);
  static std::vector<CConnectorIn*>& Connectors(CInstCustom* module);
  static CConnectorIn* ConnectorAt(CInstCustom* module, int index);
  static CConnectorOut* Own(CInst* boundary);
};

// An output boundary is fed by the inner schematic at its input; its module connector is an output.
struct OutputBoundarySide {
  using Boundary = CInstAllOut;
  using ModuleConnector = CConnectorOut;
  using OwnConnector = CConnectorIn;
  static constexpr const char* kClassName = "CInstAllOut";
  static constexpr const char* kIndexName = "m_outIndex";
  static constexpr int16_t kModulePinX = 5;
  static std::vector<CInstAllOut*>& Boundaries(CInstCustom* module);
  static std::vector<CConnectorOut*>& Connectors(CInstCustom* module);
  static CConnectorOut* ConnectorAt(CInstCustom* module, int index);
  static CConnectorIn* Own(CInst* boundary);
};

template <class Side>
class CInstBoundary : public CInst {
 public:
  using ModuleConnectorType = typename Side::ModuleConnector;

  // The type state as stored: the own connector's data type, the flags and the description.
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void RefreshLinksGuarded() override {}
  void SetLabel(const CString& text) override;

  virtual bool IsPropertyBoundary() { return false; }

  bool HasFixedStreamType();
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  void AddFlags(uint8_t flags) { m_flags |= flags; }
  const CString& GetDescription() const { return m_description; }
  int GetRequestedTypeId() const { return m_requestedTypeId; }
  ModuleConnectorType* GetDetachedConnector() const { return m_pDetachedConnector; }
  // The module connector of this primitive, or null when it has none.
  ModuleConnectorType* ModuleConnector() const;

 protected:
  CInstBoundary(int primitiveTypeId, int requestedTypeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // Appends a new module connector of the own connector's type, and this primitive, to the module.
  void JoinModule(CInstCustom* module);
  // For the destructor of the primitive: deletes the module connector it still holds and, while
  // the primitive is still in its module's list, takes it out together with its module connector,
  // so that the module keeps no pointer to either.
  void LeaveModule();
  CInstCustom* ParentUnlessRoot() const;
  // Reads the type state in the form SaveState writes; returns the stored data type.
  int LoadTypeState(CArchive& ar);
  // The module connector for a crossing of the named message; reports the impossible state (under
  // the name the report gives that message) when the index is unset.
  ModuleConnectorType* CrossingConnector(const char* operation) const;

  uint16_t m_requestedTypeId;
  uint8_t m_flags = 0;
  CString m_description;
  ModuleConnectorType* m_pDetachedConnector = nullptr;
  int32_t m_moduleIndex = -1;

 private:
  typename Side::Boundary* Self() { return static_cast<typename Side::Boundary*>(this); }
};

extern template class CInstBoundary<InputBoundarySide>;
extern template class CInstBoundary<OutputBoundarySide>;
