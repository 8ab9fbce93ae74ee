#pragma once
// The wave file components (load, array, save) and what they share: file names resolved against
// the engine's schematic folder, and the float buffers they hold as wave memory.
#include <cstddef>
#include <cstdint>

#include "engine/component/Inst.h"
#include "platform/mfc/CString.h"

void RegisterWaveFilePrimitives();

// The path a file name of a wave component stands for. Names split on '/' and '\\' and are built
// with '/'. A drive letter is dropped and the rest taken relative to the schematic folder; a
// relative name is joined to that folder; without a folder a relative name gives the empty path.
CString ResolveWaveFilePath(CInst* inst, const CString& name);

// Samples read from a file: the reader's buffer (free with FreeMemBuffer), its float count, the
// file's channels and sample rate. Empty when the file cannot be opened or holds no samples.
struct WaveFileSamples {
  float* samples = nullptr;
  uint32_t count = 0;
  int channels = 0;
  int rate = 0;
};

enum class WaveReadResult { kNoReader, kNoSamples, kRead };

// Opens the file through the reader factory and reads all its samples. Sample counts whose byte
// size does not fit the 32-bit sizes of wave memory count as no samples.
WaveReadResult ReadWaveFileSamples(const CString& path, WaveFileSamples* out);

// A new block over the buffer (which it does not own); null when it cannot be made.
CMemBlock* NewWaveBlock(float* buffer, size_t floats, int32_t channels);
