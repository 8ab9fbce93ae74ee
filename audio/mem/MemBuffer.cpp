/*
 * Allocates and frees the zeroed buffers of wave memory and wraps the input pulls and output
 * triggers of the Mem components. The helpers compare the pin index with the component's count
 * first, so a component with fewer pins yields the default value or fires nothing.
 */
#include "audio/mem/MemBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"

namespace {
constexpr size_t kMemAlignment = 16;
}

void* AllocateMemBuffer(size_t bytes) {
  // Without this test, adding 15 for the rounding could wrap round to a small size.
  if (bytes > std::numeric_limits<size_t>::max() - kMemAlignment) return nullptr;
  const size_t rounded = (bytes + kMemAlignment - 1) & ~(kMemAlignment - 1);
  // aligned_alloc wants a multiple of the alignment: 17 bytes become 32, and 0 become 16, so an
  // empty request still asks for a real buffer.
  void* buffer = std::aligned_alloc(kMemAlignment, rounded == 0 ? kMemAlignment : rounded);
  if (buffer) std::memset(buffer, 0, rounded == 0 ? kMemAlignment : rounded);
  return buffer;
}

void FreeMemBuffer(void* buffer) { std::free(buffer); }

int32_t MemInputInt(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = i < inst->GetInputCount() ? inst->GetInput(i) : nullptr;
  return in ? in->GetInt(id) : 0;
}

bool MemInputBoolean(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = i < inst->GetInputCount() ? inst->GetInput(i) : nullptr;
  return in ? in->GetBoolean(id) : false;
}

CMemBlock* MemInputBlock(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = i < inst->GetInputCount() ? inst->GetInput(i) : nullptr;
  return in ? in->R2L_GetMem(id) : nullptr;
}

MemArray* MemInputArray(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = i < inst->GetInputCount() ? inst->GetInput(i) : nullptr;
  return in ? in->R2L_GetMemArray(id) : nullptr;
}

void FireMemOutput(CInst* inst, int o, TriggerId id) {
  if (o < inst->GetOutputCount()) inst->GetOutputAt(static_cast<int16_t>(o))->Trigger(id);
}
