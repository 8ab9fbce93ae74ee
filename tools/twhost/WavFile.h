#pragma once
// WAV files for the host's audio input and output: reads 16/24/32-bit PCM and 32/64-bit float
// (plain or extensible format), writes 32-bit float.
#include <cstdint>
#include <string>
#include <vector>

struct WavData {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved
  size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// False with a reason when the file cannot be read or is not a WAV file this reader knows.
bool ReadWavFile(const std::string& path, WavData& out, std::string& error);
bool WriteFloatWavFile(const std::string& path, const WavData& data, std::string& error);
