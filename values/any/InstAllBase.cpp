/*
 * Settles the types of all connectors of a component so that together they follow one row of the
 * signature table its derived class supplies. Positions in a row count the inputs first and then
 * the outputs. A link update or an explicit type choice goes to AdaptTypes, which collects the
 * wanted type of each connector, and then to ChooseSignature, which scores the rows and writes the
 * winner to the connectors. The fixed lists hold the indices of connectors whose type was set
 * explicitly; link updates leave those alone, but a winning row that disagrees removes the mark.
 * Types and marks are saved together.
 */
#include "values/any/InstAllBase.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

// The signature tables use the short names while other code compares with the CT_ values, so the
// build stops if the two sets drift apart.
static_assert(AllTypes::T == CT_Template && AllTypes::F == CT_Float && AllTypes::I == CT_Int &&
              AllTypes::S == CT_String && AllTypes::B == CT_Boolean && AllTypes::C == CT_Colour &&
              AllTypes::A == CT_Area && AllTypes::FA == CT_FloatArray && AllTypes::IA == CT_IntArray &&
              AllTypes::SA == CT_StringArray && AllTypes::TR == CT_Trigger && AllTypes::P == CT_Pen &&
              AllTypes::FN == CT_Font && AllTypes::SF == CT_StringFormat && AllTypes::BM == CT_Bitmap);

namespace {

// Choice weights of one connector position.
constexpr int kWeightBeyond = 0;
// A row earns a weight for each position where it agrees with the wanted type. The connector just
// changed (50) outweighs four fixed ones (40), a fixed one outweighs three others (9), and one
// concrete match outweighs two open templates (2).
constexpr int kWeightTemplate = 1;
constexpr int kWeightChanged = 50;
constexpr int kWeightFixed = 10;
constexpr int kWeightOther = 3;

bool Holds(const std::vector<int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes every copy of the value; LoadState can add the same index twice when a record repeats
// it.
void Erase(std::vector<int32_t>& list, int value) { list.erase(std::remove(list.begin(), list.end(), value), list.end()); }

// A count from a record: negative counts read nothing; a count larger than the bytes left
// (elementSize each) is refused before anything is read for it.
int32_t ReadCount(CArchive& ar, uint64_t elementSize) {
  int32_t count = 0;
  ar >> count;
  if (count <= 0) return 0;
  ar.CheckAvailable(static_cast<uint64_t>(count), elementSize);
  return count;
}

}  // namespace

CString AllTypeText(int id) { return LoadResString(id).c_str(); }

bool ContainsType(const ConnectorTypeList& list, int type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

CInstAllBase::CInstAllBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {}

// Called once the types have settled and, for an explicit choice, before the output is triggered
// with the same id. The base has nothing to do.
void CInstAllBase::OnTypesChanged(TriggerId) {}

void CInstAllBase::TriggerOutput(TriggerId id) {
  if (GetOutputCount() > 0) GetOutputAt(0)->Trigger(id);
}

// An index out of range gives CT_None, so callers need no check of their own.
int CInstAllBase::InputType(int i) const {
  return i >= 0 && i < GetInputCount() ? GetInputs()[static_cast<size_t>(i)]->GetDataType() : CT_None;
}

int CInstAllBase::OutputType(int o) const {
  return o >= 0 && o < GetOutputCount() ? GetOutputs()[static_cast<size_t>(o)]->GetDataType() : CT_None;
}

// Writes the type without checking it against the table and leaves the other connectors as they
// are; they follow at the next AdaptTypes.
void CInstAllBase::FixInput(int i, int type) {
  if (i < 0 || i >= GetInputCount()) return;
  GetInputs()[static_cast<size_t>(i)]->SetDataType(type);
  if (!Holds(m_fixedInputs, i)) m_fixedInputs.push_back(i);
}

ConnectorTypeList CInstAllBase::AllowedAt(int position) {
  ConnectorTypeList types;
  for (const AllTypeSignature& row : GetTypeSignatures()) {
    // Rows may differ in length; a row too short for this position adds nothing.
    if (position < 0 || static_cast<size_t>(position) >= row.size()) continue;
    if (!ContainsType(types, row[static_cast<size_t>(position)])) types.push_back(row[static_cast<size_t>(position)]);
  }
  // The open template comes first, then CT_None, then the rest by ascending type number.
  auto rank = [](int t) { return t == CT_Template ? 0 : t == CT_None ? 1 : 2; };
  std::sort(types.begin(), types.end(), [&](int a, int b) { return rank(a) != rank(b) ? rank(a) < rank(b) : a < b; });
  return types;
}

ConnectorTypeList CInstAllBase::GetAllowedInputTypes(int i) { return AllowedAt(i); }
// Outputs follow the inputs in a row: with two inputs, output 0 is position 2.
ConnectorTypeList CInstAllBase::GetAllowedOutputTypes(int i) { return AllowedAt(GetInputCount() + i); }

bool CInstAllBase::IsFixed(int position) const {
  const int inputs = GetInputCount();
  return position < inputs ? Holds(m_fixedInputs, position) : Holds(m_fixedOutputs, position - inputs);
}

// The position must exist; it is not checked here. The result tells whether the type differed.
bool CInstAllBase::SetConnectorType(int position, int type) {
  const int inputs = GetInputCount();
  CConnectorBase* c = position < inputs ? static_cast<CConnectorBase*>(GetInputs()[static_cast<size_t>(position)])
                                        : GetOutputs()[static_cast<size_t>(position - inputs)];
  const bool changed = c->GetDataType() != type;
  c->SetDataType(type);
  return changed;
}

bool CInstAllBase::ChooseSignature(const std::vector<int>& desired, int changed) {
  const int inputs = GetInputCount();
  const int positions = inputs + GetOutputCount();
  // The order of the tests matters. A connector changed to the open template weighs 1, not 50, and
  // the changed one is tested before the fixed ones because an explicit choice has already marked
  // it as fixed.
  auto weight = [&](int k) {
    if (static_cast<size_t>(k) >= desired.size()) return kWeightBeyond;
    if (desired[static_cast<size_t>(k)] == CT_Template) return kWeightTemplate;
    if (k == changed) return kWeightChanged;
    if (IsFixed(k)) return kWeightFixed;
    return kWeightOther;
  };
  const AllTypeSignatureTable& table = GetTypeSignatures();
  const AllTypeSignature* chosen = nullptr;
  // Starting below zero lets the first row win even when nothing matches. Only a higher score
  // replaces it, so ties go to the earlier row and the table order is a priority.
  int best = -1;
  for (const AllTypeSignature& row : table) {
    int score = 0;
    for (size_t k = 0; k < row.size(); ++k)
      if (k < desired.size() && row[k] == desired[k]) score += weight(static_cast<int>(k));
    if (score > best) {
      best = score;
      chosen = &row;
    }
  }
  bool any = false;
  for (int k = 0; k < positions; ++k) {
    // Connectors beyond the end of the chosen row become open templates.
    const int type = chosen && static_cast<size_t>(k) < chosen->size() ? (*chosen)[static_cast<size_t>(k)] : CT_Template;
    std::vector<int32_t>& fixed = k < inputs ? m_fixedInputs : m_fixedOutputs;
    const int index = k < inputs ? k : k - inputs;
    const int current = k < inputs ? InputType(index) : OutputType(index);
    if (Holds(fixed, index) && type != current) Erase(fixed, index);
    any |= SetConnectorType(k, type);
  }
  return any;
}

// Returns true if any write along the way changed a type, even if the chosen row then restores the
// old one. With fromLinks false the current types are taken as wanted and no link is asked.
bool CInstAllBase::AdaptTypes(bool fromLinks, int changed) {
  const int inputs = GetInputCount();
  std::vector<int> desired;
  bool any = false;
  for (int i = 0; i < inputs; ++i) {
    int type = InputType(i);
    if (!Holds(m_fixedInputs, i) && fromLinks) {
      const int linked = GetInputs()[static_cast<size_t>(i)]->GetSourceDataType();
      // A linked type that no row allows at this position counts as open, so it cannot pull the
      // choice towards a row.
      type = ContainsType(GetAllowedInputTypes(i), linked) ? linked : CT_Template;
      any |= SetConnectorType(i, type);
    }
    desired.push_back(type);
  }
  for (int o = 0; o < GetOutputCount(); ++o) {
    int type = OutputType(o);
    if (!Holds(m_fixedOutputs, o) && fromLinks) {
      // By now the unfixed inputs already carry the types of their links, while the outputs ask
      // what is connected after them.
      const int linked = GetOutputs()[static_cast<size_t>(o)]->L2R_GetTemplateType(NewTriggerId());
      type = ContainsType(GetAllowedOutputTypes(o), linked) ? linked : CT_Template;
      any |= SetConnectorType(inputs + o, type);
    }
    desired.push_back(type);
  }
  any |= ChooseSignature(desired, changed);
  return any;
}

void CInstAllBase::UpdateInputType(int i) {
  if (i < 0 || i >= GetInputCount() || Holds(m_fixedInputs, i)) return;
  // The connector is reset to the open template below, so AdaptTypes sees no change if it ends up
  // open. Comparing with the type from before the reset catches a float input that lost its link.
  const int before = InputType(i);
  GetInputs()[static_cast<size_t>(i)]->SetDataType(CT_Template);
  if (AdaptTypes(true, -1) || InputType(i) != before) OnTypesChanged(NewTriggerId());
}

void CInstAllBase::UpdateOutputType(int i) {
  if (i < 0 || i >= GetOutputCount() || Holds(m_fixedOutputs, i)) return;
  const int before = OutputType(i);
  GetOutputs()[static_cast<size_t>(i)]->SetDataType(CT_Template);
  if (AdaptTypes(true, -1) || OutputType(i) != before) OnTypesChanged(NewTriggerId());
}

void CInstAllBase::SetInputDataType(int i, int type) {
  if (i < 0 || i >= GetInputCount() || !CanChangeInputType(i) || !ContainsType(GetAllowedInputTypes(i), type)) return;
  const int before = InputType(i);
  GetInputs()[static_cast<size_t>(i)]->SetDataType(type);
  // Choosing the open template releases the connector to its links again; any other type fixes it.
  if (type == CT_Template)
    Erase(m_fixedInputs, i);
  else if (!Holds(m_fixedInputs, i))
    m_fixedInputs.push_back(i);
  if (AdaptTypes(true, i) || InputType(i) != before) {
    const TriggerId id = NewTriggerId();
    OnTypesChanged(id);
    TriggerOutput(id);
  }
}

void CInstAllBase::SetOutputDataType(int i, int type) {
  if (i < 0 || i >= GetOutputCount() || !CanChangeOutputType(i) || !ContainsType(GetAllowedOutputTypes(i), type))
    return;
  const int before = OutputType(i);
  GetOutputs()[static_cast<size_t>(i)]->SetDataType(type);
  if (type == CT_Template)
    Erase(m_fixedOutputs, i);
  else if (!Holds(m_fixedOutputs, i))
    m_fixedOutputs.push_back(i);
  // The changed connector is passed as a row position, hence the offset by the input count.
  if (AdaptTypes(true, GetInputCount() + i) || OutputType(i) != before) {
    const TriggerId id = NewTriggerId();
    OnTypesChanged(id);
    TriggerOutput(id);
  }
}

void CInstAllBase::RefreshLinks() {}

// Writes four lists of 32-bit values, each after its count: input types, output types, fixed
// inputs, fixed outputs. LoadState reads the same order from version 148 on, so the two must
// change together. One input, one output and no marks take 24 bytes.
void CInstAllBase::SaveState(CArchive& ar) {
  ar << static_cast<int32_t>(GetInputCount());
  for (int i = 0; i < GetInputCount(); ++i) ar << static_cast<int32_t>(InputType(i));
  ar << static_cast<int32_t>(GetOutputCount());
  for (int o = 0; o < GetOutputCount(); ++o) ar << static_cast<int32_t>(OutputType(o));
  ar << static_cast<int32_t>(m_fixedInputs.size());
  for (int32_t i : m_fixedInputs) ar << i;
  ar << static_cast<int32_t>(m_fixedOutputs.size());
  for (int32_t o : m_fixedOutputs) ar << o;
}

void CInstAllBase::LoadState(CArchive& ar, int version) {
  m_fixedInputs.clear();
  m_fixedOutputs.clear();
  if (version >= 148) {
    int32_t count = ReadCount(ar, 4);
    for (int32_t k = 0; k < count; ++k) {
      int32_t type = 0;
      ar >> type;
      // Stored entries are consumed even when the connector does not exist or refuses the type,
      // which keeps the reading position right for the lists that follow.
      if (k < GetInputCount() && ContainsType(GetAllowedInputTypes(k), type)) GetInputs()[static_cast<size_t>(k)]->SetDataType(type);
    }
    count = ReadCount(ar, 4);
    for (int32_t k = 0; k < count; ++k) {
      int32_t type = 0;
      ar >> type;
      if (k < GetOutputCount() && ContainsType(GetAllowedOutputTypes(k), type))
        GetOutputs()[static_cast<size_t>(k)]->SetDataType(type);
    }
    count = ReadCount(ar, 4);
    for (int32_t k = 0; k < count; ++k) {
      int32_t index = 0;
      ar >> index;
      if (index >= 0 && index < GetInputCount() && CanChangeInputType(index)) m_fixedInputs.push_back(index);
    }
    count = ReadCount(ar, 4);
    for (int32_t k = 0; k < count; ++k) {
      int32_t index = 0;
      ar >> index;
      if (index >= 0 && index < GetOutputCount() && CanChangeOutputType(index)) m_fixedOutputs.push_back(index);
    }
  } else if (version >= 128) {
    // These versions hold one type for the whole component and a flag that fixes inputs only. Each
    // connector takes the type if it allows it: in a sum, a float array goes to the input, and the
    // output gets its type from the matching below.
    uint8_t flag = 0;
    int32_t type = 0;
    ar >> flag >> type;
    for (int i = 0; i < GetInputCount(); ++i) {
      if (!ContainsType(GetAllowedInputTypes(i), type)) continue;
      GetInputs()[static_cast<size_t>(i)]->SetDataType(type);
      if (flag && CanChangeInputType(i)) m_fixedInputs.push_back(i);
    }
    for (int o = 0; o < GetOutputCount(); ++o)
      if (ContainsType(GetAllowedOutputTypes(o), type)) GetOutputs()[static_cast<size_t>(o)]->SetDataType(type);
  }
  // Brings the loaded types into line with one row without asking the links. Below version 128
  // nothing was read, so this works on the types the connectors already had.
  AdaptTypes(false, -1);
}
