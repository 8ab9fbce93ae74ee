#pragma once
// Retired primitive types. Stored schematics may still name a type id whose primitive no longer
// exists; a built-in module (a "MODULE" resource of this library) takes its place, reads what the
// old primitive stored and from then on saves as an ordinary module.
#include <functional>

class CArchive;

// The resource loaded for any retired id that the table does not list.
constexpr int kDefaultRetiredModuleResource = 4500;

// The MODULE resource that replaces a retired type id.
int GetRetiredModuleResourceId(int retiredId);
// The label of the module stored in a replacement resource; null for an id outside 4500..4582.
const char* GetRetiredModuleLabel(int resourceId);

// The type of the module's component that reads the retired primitive's stored state; 0 when the
// state is skipped or there is none.
int GetRetiredStateReaderType(int retiredId);

// Reads the stored state of a retired primitive that follows its common record (position and
// label), in a file of the given version. Fixed blocks and counted blocks are skipped; a state
// that the module understands is handed to readState(componentType), which has the module's first
// component of that type (searched depth first) load it and answers false when there is none.
// Throws "File corrupted!" for a negative count, a block that runs past the end of the archive,
// or a module without the component that must read the state.
void LoadRetiredPrimitiveState(CArchive& ar, int retiredId, int version,
                               const std::function<bool(int componentType)>& readState);

// True for the retired ids whose replacement module refreshes its links once the schematic has
// been loaded (146 sizes its front panel from the area on its input 1, 178 triggers its FFT).
bool RetiredPrimitiveNeedsRelink(int retiredId);
