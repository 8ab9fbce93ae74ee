#pragma once
// The library entry of the VST 2 plug-in and the process-wide start-up it performs: the payload
// appended to the library's own file (one schematic stream pending per instance, the user
// libraries loaded from memory), the run mode, the once-per-process start of the services
// registered for it, and the plug-in instance handed to the host.
#include <memory>

#include "platform/mfc/CFile.h"
#include "platform/vst2/Vst2Abi.h"
#include "plugin/payload/PluginPayloadReader.h"

// Reads the payload of the library's own file unless one is pending. Throws CTextException
// "File corrupted!", followed by what is missing, when it has no schematic item (also a missing
// payload or file).
void LoadPluginPayload();
// The body of VSTPluginMain: returns the new instance's record, or null (no payload, a host
// that answers 0 to the version request, a damaged stream, no engine, a front panel without an
// editor). Nothing thrown inside reaches the caller; a refusal writes one line naming the check
// that failed to the debug output and to stderr.
AEffect* PluginMain(audioMasterCallback audioMaster) noexcept;

// Services started once, at the first entry call of the process (the script interpreter,
// drawing); each is called in registration order.
using ProcessStartHook = void (*)();
void AddProcessStartHook(ProcessStartHook hook);

// Inspection and reset (tests).
bool IsPluginPayloadLoaded();
int GetEntryCallCount();
CMemFile* GetPendingSchematicStream();
const EmbeddedDllMap& GetEmbeddedDllMap();
void ResetPluginEntryState();
