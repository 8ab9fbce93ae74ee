#pragma once
// Reading the PCM WAV files the sound service plays: the format chunk and the sample bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WavSound {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;  // 8, 16, 24 or 32
  bool isFloat = false;   // 32-bit IEEE float samples
  std::vector<uint8_t> samples;  // interleaved frames, as stored
  int BytesPerFrame() const { return channels * (bitsPerSample / 8); }
};

// Parses a RIFF WAVE image: integer PCM of 8, 16, 24 or 32 bits or 32-bit float (also in the
// extensible form), 1 to 32 channels, a rate of 1 Hz to 1 MHz. A data chunk longer than the
// image is cut to what is there, to whole frames. Anything else: nullopt.
std::optional<WavSound> ParseWav(const std::vector<uint8_t>& bytes);
// Reads and parses a file of at most 512 MiB.
std::optional<WavSound> ReadWavFile(const std::string& path);
