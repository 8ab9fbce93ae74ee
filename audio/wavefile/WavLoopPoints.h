#pragma once
// The first sample loop of a WAV file, from the loop list of its "smpl" chunk. Only the chunk
// list is read, never the audio.
#include <cstdint>
#include <string>

struct SWavLoop {
  uint32_t start = 0;  // first frame of the loop
  uint32_t end = 0;    // last frame of the loop
};

// False when the file cannot be opened, is not RIFF "WAVE", has no "smpl" chunk, or its chunk is
// cut short or names more loops than it holds (loop count x 24 + 36 must fit the chunk). The walk
// stops at the RIFF end and at the file's end; odd-sized chunks are padded to an even length.
bool ReadWavLoop(const std::string& path, SWavLoop* loop);
