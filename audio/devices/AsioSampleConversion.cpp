/*
 * Translates blocks of samples between a driver's format and floats, one channel buffer per call.
 * Both directions switch on the type once and then loop over the frames. Integer input is scaled
 * by a power of two, while output is clamped and scaled to the largest positive value, so full
 * scale can't overflow. Types without a conversion fall through to silence, for which
 * AsioSampleSize supplies the byte count on output.
 */
#include "audio/devices/AsioSampleConversion.h"

#include <cstring>

#include "platform/audiodev/AsioDriver.h"

namespace {
double Clamp(float x) {
  const double d = x;
  if (d > 1.0) return 1.0;
  if (d < -1.0) return -1.0;
  // NaN fails both comparisons above and is the only value unequal to itself.
  return d == d ? d : 0.0;  // NaN gives silence
}
}  // namespace

int AsioSampleSize(int type) {
  switch (type) {
    case asio::ST_Int16MSB:
    case asio::ST_Int16LSB:
      return 2;
    case asio::ST_Int24MSB:
    case asio::ST_Int24LSB:
      return 3;
    case asio::ST_Int32MSB:
    case asio::ST_Float32MSB:
    case asio::ST_Int32MSB16:
    case asio::ST_Int32MSB18:
    case asio::ST_Int32MSB20:
    case asio::ST_Int32MSB24:
    case asio::ST_Int32LSB:
    case asio::ST_Float32LSB:
    case asio::ST_Int32LSB16:
    case asio::ST_Int32LSB18:
    case asio::ST_Int32LSB20:
    case asio::ST_Int32LSB24:
      return 4;
    case asio::ST_Float64MSB:
    case asio::ST_Float64LSB:
      return 8;
    default:
      return 0;
  }
}

void AsioToFloat(int type, const void* driver, float* out, int frames) {
  const auto* bytes = static_cast<const uint8_t*>(driver);
  switch (type) {
    case asio::ST_Int16LSB:
      for (int i = 0; i < frames; ++i) {
        int16_t s;
        std::memcpy(&s, bytes + 2 * i, 2);
        out[i] = static_cast<float>(s) * (1.0f / 32768.0f);
      }
      break;
    case asio::ST_Int24LSB:
      for (int i = 0; i < frames; ++i) {
        const uint8_t* b = bytes + 3 * i;
        // The three bytes go into the top of the word so that bit 23 becomes the sign; the extra
        // factor 1/256 undoes the shift. Bytes 00 00 80 give -2147483648 and so -1.0.
        const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(b[2]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                                               static_cast<uint32_t>(b[0]) << 8);
        out[i] = static_cast<float>(s) * (1.0f / 256.0f) * (1.0f / 8388608.0f);
      }
      break;
    case asio::ST_Int32LSB:
      for (int i = 0; i < frames; ++i) {
        int32_t s;
        std::memcpy(&s, bytes + 4 * i, 4);
        out[i] = static_cast<float>(s) * (1.0f / 2147483648.0f);
      }
      break;
    case asio::ST_Float32LSB:
      std::memcpy(out, driver, sizeof(float) * static_cast<size_t>(frames));
      break;
    default:
      std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames));
      break;
  }
}

void FloatToAsio(int type, const float* in, void* driver, int frames) {
  auto* bytes = static_cast<uint8_t*>(driver);
  switch (type) {
    case asio::ST_Int16LSB:
      for (int i = 0; i < frames; ++i) {
        // The cast truncates: 1.0 gives 32767 and -1.0 gives -32767, so -32768 is not produced.
        const auto s = static_cast<int16_t>(static_cast<int32_t>(Clamp(in[i]) * 32767.49999));
        std::memcpy(bytes + 2 * i, &s, 2);
      }
      break;
    case asio::ST_Int24LSB:
      for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<uint32_t>(static_cast<int32_t>(Clamp(in[i]) * 8388607.0));
        bytes[3 * i] = static_cast<uint8_t>(s);
        bytes[3 * i + 1] = static_cast<uint8_t>(s >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(s >> 16);
      }
      break;
    case asio::ST_Int32LSB:
      for (int i = 0; i < frames; ++i) {
        // The product needs double precision; as a float the factor would round to 2147483648,
        // which overflows int32_t at full scale.
        const auto s = static_cast<int32_t>(Clamp(in[i]) * 2147483647.49999);
        std::memcpy(bytes + 4 * i, &s, 4);
      }
      break;
    case asio::ST_Float32LSB:
      // Floats are copied unclamped, so values beyond 1.0 reach the driver.
      std::memcpy(driver, in, sizeof(float) * static_cast<size_t>(frames));
      break;
    default: {
      // Silence of the type's size; 24-bit big-endian counts 3, 64-bit floats 8.
      const int size = AsioSampleSize(type);
      // For size 0 the buffer's length is unknown, so it is left untouched.
      if (size > 0) std::memset(driver, 0, static_cast<size_t>(size) * static_cast<size_t>(frames));
      break;
    }
  }
}
