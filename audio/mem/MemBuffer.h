#pragma once
// Buffers of wave memory and the input pulls shared by the Mem components: a buffer is 16-byte
// aligned, its length rounded up to a multiple of 16 and zero-filled; a block never owns it.
#include <cstddef>
#include <cstdint>

#include "engine/component/Inst.h"

// A zero-filled, 16-byte aligned buffer of at least bytes bytes (rounded up to 16); null when the
// size cannot be allocated. Free it with FreeMemBuffer.
void* AllocateMemBuffer(size_t bytes);
void FreeMemBuffer(void* buffer);

// Values of input i, or 0 / false / null when the component has no such input.
int32_t MemInputInt(CInst* inst, int i, TriggerId id);
bool MemInputBoolean(CInst* inst, int i, TriggerId id);
CMemBlock* MemInputBlock(CInst* inst, int i, TriggerId id);
MemArray* MemInputArray(CInst* inst, int i, TriggerId id);
// Triggers output o when it exists.
void FireMemOutput(CInst* inst, int o, TriggerId id);

// The block's channel count (1 mono, 2 stereo, 0 raw).
inline int32_t MemChannels(const CMemBlock* block) { return block->GetKind(); }
// The block's size as the 32-bit byte count of the links.
inline int32_t MemSize(const CMemBlock* block) { return static_cast<int32_t>(block->GetSize()); }
