/*
 * Supplies components for type ids whose class name stands in a fixed list of classes without
 * stored state. The fallback factory checks a type before it constructs anything, and the check
 * turns away types that already have a factory of their own. Construction records the asked id in
 * a list shared by the whole process, which a mutex guards, so the ids can be read or cleared at
 * any time.
 */
#include "retired/InstPlaceholder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "platform/base/DebugOutput.h"
#include "platform/mfc/CString.h"

namespace {

// Classes whose schematic record is the common component record alone (their state and
// connectors come back from links and inputs after loading).
const char* const kClassesWithoutOwnState[] = {
    // Boolean and integer operators.
    "CInstBooleanAnd", "CInstBooleanOr", "CInstBooleanXOr", "CInstBoolNot", "CInstIntAnd", "CInstIntOr",
    "CInstIntXOr", "CInstIntNot", "CInstIntInv", "CInstIntShiftLeft", "CInstIntShiftRight",
    // Parser rules, the parser and the state machine.
    "CInstRuleReal", "CInstRuleInt", "CInstRuleOr", "CInstRuleString", "CInstRuleStar", "CInstRuleAction",
    "CInstRuleAlnum", "CInstRuleSequence", "CInstRuleAlpha", "CInstRulePlus", "CInstRuleOptional",
    "CInstRuleRange", "CInstCustomParser", "CInstStateMachine",
    // Other value primitives.
    "CInstFloatArrayDecibel", "CInstStringFormatAttributes", "CInstVstPluginInfo", "CInstVoiceFilterLayer",
    // Audio.
    "CInstMidiToVoices", "CInstWaveSave",
    // Application window controls.
    "CInstExeZoom", "CInstFullScreen", "CInstQuitExe", "CInstFocusMode",
    // External I/O.
    "CInstComPortString", "CInstHID",
};

// A null name answers false before strcmp, which needs two real strings. The match is exact and
// case-sensitive.
bool ClassStoresNothing(const char* className) {
  if (!className) return false;
  return std::any_of(std::begin(kClassesWithoutOwnState), std::end(kClassesWithoutOwnState),
                     [className](const char* name) { return std::strcmp(name, className) == 0; });
}

// Guards g_typesMet; each function that touches the list takes this lock first.
std::mutex g_metMutex;
std::vector<int> g_typesMet;

void NoteTypeMet(int typeId) {
  {
    // Search and append share one lock, so two threads meeting the same id cannot both add it. The
    // block ends before the debug output, which is therefore written without holding the lock.
    std::lock_guard<std::mutex> lock(g_metMutex);
    if (std::find(g_typesMet.begin(), g_typesMet.end(), typeId) != g_typesMet.end()) return;
    g_typesMet.push_back(typeId);
  }
  DebugOutput(FormatCLocale("Placeholder component for type %d (%s)\n", typeId, GetPrimitiveClassName(typeId)));
}

}  // namespace

// The base class gets the created-as id, while the list and m_askedTypeId keep the id as asked, so
// a legacy id and its current id count as two meetings.
CInstPlaceholder::CInstPlaceholder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(GetPrimitiveCreatedAsId(typeId)), synth, parent, static_cast<uint16_t>(x),
            static_cast<uint16_t>(y)),
      m_askedTypeId(typeId) {
  NoteTypeMet(typeId);
}

bool CanCreatePlaceholder(int typeId) {
  const CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  const PrimitiveFactoryRow* row = table->GetRow(typeId);
  if (!row || !ClassStoresNothing(row->className)) return false;
  // A factory equal to the fallback is no class of its own, so the answer does not change if the
  // table returns the fallback for this type.
  if (table->Get(typeId) && table->Get(typeId) != &CreatePlaceholderPrimitive) return false;  // the class is here
  return GetPrimitiveSymbol(row->createdAs) != nullptr;
}

CInst* CreatePlaceholderPrimitive(int typeId, CSynth* synth, CInstCustom* parent, int x, int y) {
  if (!CanCreatePlaceholder(typeId)) return nullptr;
  return new CInstPlaceholder(typeId, synth, parent, x, y);
}

void RegisterPlaceholderPrimitives() { GetPrimitiveFactoryTable()->SetFallbackFactory(&CreatePlaceholderPrimitive); }

std::vector<int> GetPlaceholderTypesMet() {
  // The lock covers the making of the returned copy, so the caller can walk it without locking.
  std::lock_guard<std::mutex> lock(g_metMutex);
  return g_typesMet;
}

void ClearPlaceholderTypesMet() {
  std::lock_guard<std::mutex> lock(g_metMutex);
  g_typesMet.clear();
}
