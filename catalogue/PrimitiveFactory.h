#pragma once
// The factory table: from a stored PrimitiveTypeId to a new component. The table's rows (which
// class serves an id, and under which id the component is created) are fixed facts; the classes
// themselves live in the component subsystems, which register their factories here as they are
// linked in. The catalogue knows no component class.
#include <initializer_list>
#include <utility>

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

// The subsystem that builds a class (stored numbers: the values are fixed).
enum class PrimitiveSubsystem : int {
  Core = 1,     // the module, its boundary, the host's MIDI input and the module events
  Retired = 2,  // retired ids, created as modules from a stored module
  Host = 3,     // presets and what the plug-in shows its host
  Dsp = 5,      // stream code
  Audio = 6,    // streams, poly, MIDI, memory, wave files, devices, sequencer
  Values = 7,   // values, arrays, text, routing, system
  Views = 9,    // drawing, input, dialogs, pictures
  Ruby = 10,    // the script component
  Io = 13,      // hardware, network, video and shell components
};

// One row of the table: an id that has a class.
struct PrimitiveFactoryRow {
  int id;
  const char* className;
  int createdAs;                 // the id the component takes (its own id unless it is a legacy id)
  PrimitiveSubsystem subsystem;  // the subsystem that builds the class
};

// A register row's pin count where one number does not fit: the class makes its connectors from
// its settings, or serves ids whose symbols have different pin sets.
constexpr int kPinsVariable = -1;

// A register row: the class's name, its factory and its input and output pin counts, taken from
// the class's pin enums (kPinsVariable where they vary).
struct PrimitiveClassRegistration {
  const char* className;
  PrimitiveFactory factory;
  int inputs;
  int outputs;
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
  // The pin counts of the register row that filled the id's slot; false when no class is
  // registered for the id.
  bool GetPinCounts(int id, int* inputs, int* outputs) const;

  // Fills the slot of every id of the class. Returns the number of ids filled; 0 when the class
  // is not in the table or already registered (slots are filled once and never overwritten).
  // The form without a register row states no pin counts (kPinsVariable).
  int RegisterClass(const char* className, PrimitiveFactory factory);
  int RegisterClass(const PrimitiveClassRegistration& registration);
  // Fills one id's slot, stating no pin counts; false when the id has no row, its class differs
  // or the slot is filled.
  bool RegisterId(int id, const char* className, PrimitiveFactory factory);
  // Factory used for ids that have a row but no registered class yet; null for none.
  void SetFallbackFactory(PrimitiveFactory factory) { m_fallback = factory; }
  PrimitiveFactory GetFallbackFactory() const { return m_fallback; }
  // Empties every slot (unload; tests).
  void Clear();

 private:
  friend CPrimitiveFactoryTable* GetPrimitiveFactoryTable();
  CPrimitiveFactoryTable();

  // The ids of the rows ordered by class name, so that a class finds its ids by a binary search
  // instead of comparing its name with every row.
  std::pair<const int*, const int*> IdsOfClass(const char* className) const;

  const PrimitiveFactoryRow* m_rows[kSlots] = {};
  int m_byClass[kSlots] = {};
  int m_rowCount = 0;
  PrimitiveFactory m_slots[kSlots] = {};
  int m_inputs[kSlots] = {};   // pin counts of the register row of each filled slot
  int m_outputs[kSlots] = {};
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
