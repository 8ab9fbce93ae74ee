#pragma once
// Conversion between an ASIO-shaped driver's sample formats and 32-bit floats. Types 16 to 19
// (little-endian 16, 24, 32-bit integers and 32-bit floats) convert; other types read as silence
// and are written as silence of their sample size. Floats are limited to [-1, 1] before they
// become integers, so loud samples saturate instead of wrapping.
#include <cstdint>

// Bytes per sample of a driver sample type; 0 for types of unknown size.
int AsioSampleSize(int type);
void AsioToFloat(int type, const void* driver, float* out, int frames);
void FloatToAsio(int type, const float* in, void* driver, int frames);
