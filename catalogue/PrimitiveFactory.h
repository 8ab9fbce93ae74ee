#pragma once
// The factory table: from a stored PrimitiveTypeId to a new component. The table's rows (which
// class serves an id, and under which id the component is created) are fixed facts; the classes
// themselves live in the component subsystems, which register their factories here as they are
// linked in. The catalogue knows no component class.
#include <initializer_list>

class CInst;
class CSynth;
class CInstCustom;

// Creates one component of a class: (asked type id, engine, parent module, x, y) -> new component
// owned by the caller, or null.
using PrimitiveFactory = CInst* (*)(int typeId, CSynth* engine, CInstCustom* parent, int x, int y);

// The factory of class T: constructs T with the five arguments unchanged.
template <class T>
CInst* MakePrimitive(int typeId, CSynth* engine, CInstCustom* parent, int x, int y) {
  return new T(typeId, engine, parent, x, y);
}

// One row of the table: an id that has a class.
struct PrimitiveFactoryRow {
  int id;
  const char* className;
  int createdAs;  // the id the component takes (its own id unless it is a legacy id)
  int subsystem;  // the subsystem that builds the class
};

struct PrimitiveClassRegistration {
  const char* className;
  PrimitiveFactory factory;
};

class CPrimitiveFactoryTable {
 public:
  static constexpr int kSlots = 1200;

  // The factory of an id, null outside 1..1199 or when the id has no registered class.
  PrimitiveFactory Get(int id) const;
  // True when a class is registered for the id; the fallback does not count.
  bool HasClass(int id) const;
  // The table's row of an id; null when the id has no class.
  const PrimitiveFactoryRow* GetRow(int id) const;

  // Fills the slot of every id of the class. Returns the number of ids filled; 0 when the class
  // is not in the table or already registered (slots are filled once and never overwritten).
  int RegisterClass(const char* className, PrimitiveFactory factory);
  // Fills one id's slot; false when the id has no row, its class differs or the slot is filled.
  bool RegisterId(int id, const char* className, PrimitiveFactory factory);
  // Factory used for ids that have a row but no registered class yet; null for none.
  void SetFallbackFactory(PrimitiveFactory factory) { m_fallback = factory; }
  PrimitiveFactory GetFallbackFactory() const { return m_fallback; }
  // Empties every slot (unload; tests).
  void Clear();

 private:
  friend CPrimitiveFactoryTable* GetPrimitiveFactoryTable();
  CPrimitiveFactoryTable();

  const PrimitiveFactoryRow* m_rows[kSlots] = {};
  PrimitiveFactory m_slots[kSlots] = {};
  PrimitiveFactory m_fallback = nullptr;
};

// The one table, built on the first call.
CPrimitiveFactoryTable* GetPrimitiveFactoryTable();

// Registers a subsystem's classes; returns the number of ids filled.
int RegisterPrimitiveClasses(std::initializer_list<PrimitiveClassRegistration> classes);

// A new component of the type, or null when the id is outside 1..1199 or has no factory. The
// component is neither inserted into the parent nor loaded.
CInst* CreatePrimitive(int typeId, CSynth* engine, CInstCustom* parent, int x, int y);

// Facts of the table, independent of which classes are registered.
// The class serving the id, or null when the id has none.
const char* GetPrimitiveClassName(int id);
// The id under which a component asked as id is created: id itself, its current id for a legacy
// id, 1 for a retired id; 0 when the id has no class.
int GetPrimitiveCreatedAsId(int id);
// True for the retired ids (created as modules from a stored module).
bool IsRetiredPrimitiveId(int id);

// All rows of the table in id order.
const PrimitiveFactoryRow* GetPrimitiveFactoryRows(int* count);
