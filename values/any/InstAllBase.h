#pragma once
// CInstAllBase: the base of the any-type value primitives. Their connectors start as Template and
// take concrete types from their links or from the user's choice, but only in the combinations
// that the class's signature table allows. The base keeps the connector types on one row of that
// table when links change, when the user fixes a connector, and when the component is loaded, and
// stores the connector types and the user's choices in the state record.
//
// Connector positions: inputs first in index order, then outputs (output j is at position number
// of inputs + j).
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"

// One allowed combination of connector types, one entry per connector position (Template: not
// decided at that position).
using AllTypeSignature = std::vector<int>;
// A class's rows, in the order that breaks ties in the choice of a row.
using AllTypeSignatureTable = std::vector<AllTypeSignature>;

class CInstAllBase : public CInst {
 public:
  CInstAllBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);

  // The class's table: a function-local static of the concrete class, built on first use.
  virtual const AllTypeSignatureTable& GetTypeSignatures() = 0;
  // Told after connector types changed.
  virtual void OnTypesChanged(TriggerId id);
  // Sends a trigger with the id through output 0 (nothing without outputs).
  virtual void TriggerOutput(TriggerId id);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  // An any-type primitive neither fires nor re-pulls after loading.
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  // The user's choice of a type for one connector (ignored unless the class lets that connector
  // be fixed and the type is one the connector allows).
  void SetInputDataType(int i, int type) override;
  void SetOutputDataType(int i, int type) override;
  // The distinct table entries at the connector's position: Template and none first, then by id.
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;

  // Re-derives every connector type (from the links when fromLinks, else from the current types);
  // true when any type changed. changed is the position the user chose, or -1.
  bool AdaptTypes(bool fromLinks, int changed);
  // Applies the best row of the table for the desired types (one per position); true when any
  // connector type changed.
  bool ChooseSignature(const std::vector<int>& desired, int changed);

  const std::vector<int32_t>& GetFixedInputs() const { return m_fixedInputs; }
  const std::vector<int32_t>& GetFixedOutputs() const { return m_fixedOutputs; }

 protected:
  // Sets input i to the type and marks it fixed (members standing for a retired typed variant).
  void FixInput(int i, int type);
  int InputType(int i) const;
  int OutputType(int o) const;
  // True when output o exists and carries the type (every value request checks this first).
  bool OutputIs(int o, int type) const { return o >= 0 && o < GetOutputCount() && OutputType(o) == type; }

 private:
  ConnectorTypeList AllowedAt(int position);
  bool IsFixed(int position) const;
  bool SetConnectorType(int position, int type);  // true when the type changed

  std::vector<int32_t> m_fixedInputs;
  std::vector<int32_t> m_fixedOutputs;
};

// True when the list holds the value.
bool ContainsType(const ConnectorTypeList& list, int type);
// The string-table text of an id (type names and help texts).
CString AllTypeText(int id);

// Short names of the data types in the members' signature tables.
namespace AllTypes {
constexpr int T = 20, F = 2, I = 3, S = 1, B = 15, C = 13, A = 8, FA = 23, IA = 24, SA = 33, TR = 9, P = 14, FN = 17,
              SF = 18, BM = 16;
}
