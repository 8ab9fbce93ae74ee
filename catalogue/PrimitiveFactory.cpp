/*
 * Joins fixed rows, indexed by type id, to factory pointers that are filled in at run time. The
 * table's constructor links the rows and lists their ids in class-name order; registration
 * searches that list and fills slots, and CreatePrimitive calls what the slot holds. A class must
 * be registered before its components are created, otherwise the fallback serves them if one is
 * set. The free functions that report row facts search the rows directly and do not depend on
 * registration.
 */
#include "catalogue/PrimitiveFactory.h"

#include <algorithm>
#include <cstring>

#include "catalogue/PrimitiveFactoryRows.h"

namespace {

bool ValidId(int id) { return id >= 1 && id < CPrimitiveFactoryTable::kSlots; }

// Orders ids by the class name of their rows, and compares an id with a class name.
struct ClassOrder {
  // Indexed by id and dereferenced unchecked, so each id compared must have a row; the constructor
  // lists only such ids.
  const PrimitiveFactoryRow* const* rows;
  bool operator()(int id, const char* name) const { return std::strcmp(rows[id]->className, name) < 0; }
  bool operator()(const char* name, int id) const { return std::strcmp(name, rows[id]->className) < 0; }
};

const PrimitiveFactoryRow* FindRow(int id) {
  if (!ValidId(id)) return nullptr;
  // Rows are in id order.
  int lo = 0, hi = kPrimitiveFactoryRowCount;
  // Lower-bound search: lo ends at the first row whose id is not below the asked one, so gaps need
  // the final equality test. With rows 1, 2, 5 and id 3, lo stops at the row of 5 and the result
  // is null.
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (kPrimitiveFactoryRows[mid].id < id) lo = mid + 1;
    else hi = mid;
  }
  return lo < kPrimitiveFactoryRowCount && kPrimitiveFactoryRows[lo].id == id ? &kPrimitiveFactoryRows[lo] : nullptr;
}

}  // namespace

CPrimitiveFactoryTable::CPrimitiveFactoryTable() {
  for (int i = 0; i < kPrimitiveFactoryRowCount; ++i) {
    const int id = kPrimitiveFactoryRows[i].id;
    if (ValidId(id)) m_rows[id] = &kPrimitiveFactoryRows[i];
  }
  // The index by class name comes sorted from the rows' file, the ids of one class in id order.
  for (int k = 0; k < kPrimitiveFactoryRowCount; ++k) {
    const int id = kPrimitiveFactoryRows[kPrimitiveFactoryRowsByClass[k]].id;
    // Counting only accepted ids keeps the list dense, as the search over its first m_rowCount
    // entries needs.
    if (ValidId(id)) m_byClass[m_rowCount++] = id;
  }
}

std::pair<const int*, const int*> CPrimitiveFactoryTable::IdsOfClass(const char* className) const {
  return std::equal_range(m_byClass, m_byClass + m_rowCount, className, ClassOrder{m_rows});
}

PrimitiveFactory CPrimitiveFactoryTable::Get(int id) const {
  if (!ValidId(id) || !m_rows[id]) return nullptr;
  // The fallback is reached only by ids that have a row, and may itself be null.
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
  const auto [first, last] = IdsOfClass(className);
  // All slots are checked before any is written, so a refusal changes nothing. A single id already
  // filled through RegisterId blocks the whole class.
  for (const int* id = first; id != last; ++id)
    if (m_slots[*id]) return 0;  // the class is registered already
  for (const int* id = first; id != last; ++id) {
    m_slots[*id] = registration.factory;
    m_inputs[*id] = registration.inputs;
    m_outputs[*id] = registration.outputs;
  }
  return static_cast<int>(last - first);
}

bool CPrimitiveFactoryTable::RegisterId(int id, const char* className, PrimitiveFactory factory) {
  if (!ValidId(id) || !m_rows[id] || !className || !factory || m_slots[id]) return false;
  if (std::strcmp(m_rows[id]->className, className) != 0) return false;
  m_slots[id] = factory;
  m_inputs[id] = m_outputs[id] = kPinsVariable;
  return true;
}

void CPrimitiveFactoryTable::Clear() {
  // Rows and the class index stay, so classes can register again. Old pin counts also stay, but
  // GetPinCounts hides them while the slot is empty.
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
  // As unsigned, a negative id becomes huge, so one comparison rejects both ends; 0 passes here
  // and is turned away by Get.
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
