#include "catalogue/PrimitiveFactory.h"

#include <cstring>

#include "catalogue/PrimitiveFactoryRows.h"

namespace {

bool ValidId(int id) { return id >= 1 && id < CPrimitiveFactoryTable::kSlots; }

const PrimitiveFactoryRow* FindRow(int id) {
  if (!ValidId(id)) return nullptr;
  // Rows are in id order.
  int lo = 0, hi = kPrimitiveFactoryRowCount;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (kPrimitiveFactoryRows[mid].id < id) lo = mid + 1;
    else hi = mid;
  }
  return lo < kPrimitiveFactoryRowCount && kPrimitiveFactoryRows[lo].id == id ? &kPrimitiveFactoryRows[lo] : nullptr;
}

}  // namespace

CPrimitiveFactoryTable::CPrimitiveFactoryTable() {
  for (int i = 0; i < kPrimitiveFactoryRowCount; ++i) m_rows[kPrimitiveFactoryRows[i].id] = &kPrimitiveFactoryRows[i];
}

PrimitiveFactory CPrimitiveFactoryTable::Get(int id) const {
  if (!ValidId(id) || !m_rows[id]) return nullptr;
  return m_slots[id] ? m_slots[id] : m_fallback;
}

bool CPrimitiveFactoryTable::HasClass(int id) const { return ValidId(id) && m_rows[id] && m_slots[id]; }

const PrimitiveFactoryRow* CPrimitiveFactoryTable::GetRow(int id) const { return ValidId(id) ? m_rows[id] : nullptr; }

bool CPrimitiveFactoryTable::GetPinCounts(int id, int* inputs, int* outputs) const {
  if (!HasClass(id)) return false;
  if (inputs) *inputs = m_inputs[id];
  if (outputs) *outputs = m_outputs[id];
  return true;
}

int CPrimitiveFactoryTable::RegisterClass(const char* className, PrimitiveFactory factory) {
  return RegisterClass({className, factory, kPinsVariable, kPinsVariable});
}

int CPrimitiveFactoryTable::RegisterClass(const PrimitiveClassRegistration& registration) {
  const char* className = registration.className;
  if (!className || !registration.factory) return 0;
  int ids = 0;
  for (int id = 1; id < kSlots; ++id) {
    if (!m_rows[id] || std::strcmp(m_rows[id]->className, className) != 0) continue;
    if (m_slots[id]) return 0;  // the class is registered already
    ++ids;
  }
  for (int id = 1; id < kSlots; ++id) {
    if (!m_rows[id] || std::strcmp(m_rows[id]->className, className) != 0) continue;
    m_slots[id] = registration.factory;
    m_inputs[id] = registration.inputs;
    m_outputs[id] = registration.outputs;
  }
  return ids;
}

bool CPrimitiveFactoryTable::RegisterId(int id, const char* className, PrimitiveFactory factory) {
  if (!ValidId(id) || !m_rows[id] || !className || !factory || m_slots[id]) return false;
  if (std::strcmp(m_rows[id]->className, className) != 0) return false;
  m_slots[id] = factory;
  m_inputs[id] = m_outputs[id] = kPinsVariable;
  return true;
}

void CPrimitiveFactoryTable::Clear() {
  for (PrimitiveFactory& slot : m_slots) slot = nullptr;
  m_fallback = nullptr;
}

CPrimitiveFactoryTable* GetPrimitiveFactoryTable() {
  static CPrimitiveFactoryTable table;
  return &table;
}

int RegisterPrimitiveClasses(std::initializer_list<PrimitiveClassRegistration> classes) {
  int ids = 0;
  for (const PrimitiveClassRegistration& entry : classes)
    ids += GetPrimitiveFactoryTable()->RegisterClass(entry);
  return ids;
}

CInst* CreatePrimitive(int typeId, CSynth* engine, CInstCustom* parent, int x, int y) {
  if (static_cast<unsigned>(typeId) >= static_cast<unsigned>(CPrimitiveFactoryTable::kSlots)) return nullptr;
  PrimitiveFactory factory = GetPrimitiveFactoryTable()->Get(typeId);
  return factory ? factory(typeId, engine, parent, x, y) : nullptr;
}

const char* GetPrimitiveClassName(int id) {
  const PrimitiveFactoryRow* row = FindRow(id);
  return row ? row->className : nullptr;
}

int GetPrimitiveCreatedAsId(int id) {
  const PrimitiveFactoryRow* row = FindRow(id);
  return row ? row->createdAs : 0;
}

bool IsRetiredPrimitiveId(int id) {
  const PrimitiveFactoryRow* row = FindRow(id);
  return row && std::strcmp(row->className, "CInstDeprecated") == 0;
}

const PrimitiveFactoryRow* GetPrimitiveFactoryRows(int* count) {
  if (count) *count = kPrimitiveFactoryRowCount;
  return kPrimitiveFactoryRows;
}
