#pragma once
// Stand-in component for primitive types whose class is not part of this build yet. It takes the
// created-as id, the symbol and with it the connectors of its type, and loads and saves the
// common component record only. It is offered only for types whose class stores nothing of its
// own, so a schematic loads and saves unchanged; any other type without a class fails the load
// as an unknown type instead of misreading the rest of the file.
#include <vector>

#include "engine/component/Inst.h"

class CInstPlaceholder : public CInst {
 public:
  CInstPlaceholder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // The id the component was asked for (a legacy id is created as its current id).
  int GetAskedTypeId() const { return m_askedTypeId; }

 private:
  int m_askedTypeId;
};

// True when a placeholder may stand in for the type: its class is not registered, is known to
// store nothing of its own, and its created-as id has a symbol that gives its connectors.
bool CanCreatePlaceholder(int typeId);
// A placeholder of the type, or null when CanCreatePlaceholder is false.
CInst* CreatePlaceholderPrimitive(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
// Installs CreatePlaceholderPrimitive as the factory table's fallback.
void RegisterPlaceholderPrimitives();
// Type ids (as asked) for which placeholders were made, in the order first met; each first
// meeting is also written to the debug output.
std::vector<int> GetPlaceholderTypesMet();
void ClearPlaceholderTypesMet();
