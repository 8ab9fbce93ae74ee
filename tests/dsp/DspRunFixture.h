/*
 * Wraps a program runner in a GoogleTest fixture, so that each failed step reports the variable or
 * the runner's own error. A test loads code, sets input lanes by variable name, runs frames and
 * reads the results back by name. Load comes first, since the other calls work on the program it
 * leaves in the shared runner.
 */
#pragma once
// A program runner for tests that run translated DSP code and read its lanes back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "dsp/translator/DspProgramRunner.h"

namespace dsprun {

using Ints = std::array<int32_t, 4>;
using Floats = std::array<float, 4>;
using Doubles = std::array<double, 4>;

// memcpy copies the representation without breaking the aliasing rules: 0.0f gives 0, -0.0f gives
// 0x80000000.
inline uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
inline uint64_t DoubleBits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

class RunFixture : public ::testing::Test {
 protected:
  void Load(const std::string& code) {
    ASSERT_TRUE(runner_.LoadDsp(CString(code))) << code << "\n"
                                                << runner_.Error().GetString() << "\n"
                                                << runner_.AssemblerText().GetString();
  }
  // Frames continue from the previous call: after 16 single runs, Run(8192 - 16) ends on frame
  // 8191.
  void Run(int frames = 1) { ASSERT_TRUE(runner_.RunFrames(frames)) << runner_.Error().GetString(); }
  // The array type passed picks the runner's setter, so callers spell out Ints, Floats or Doubles.
  void Set(const char* name, const Ints& v) { ASSERT_TRUE(runner_.SetIntLanes(name, v.data())) << name; }
  void Set(const char* name, const Floats& v) { ASSERT_TRUE(runner_.SetFloatLanes(name, v.data())) << name; }
  void Set(const char* name, const Doubles& v) { ASSERT_TRUE(runner_.SetDoubleLanes(name, v.data())) << name; }
  // ASSERT_TRUE needs a void function, so the getters use EXPECT_TRUE and still return an array.
  Ints GetInts(const char* name) const {
    Ints v{};
    EXPECT_TRUE(runner_.GetIntLanes(name, v.data())) << name;
    return v;
  }
  Floats GetFloats(const char* name) const {
    Floats v{};
    EXPECT_TRUE(runner_.GetFloatLanes(name, v.data())) << name;
    return v;
  }
  Doubles GetDoubles(const char* name) const {
    Doubles v{};
    EXPECT_TRUE(runner_.GetDoubleLanes(name, v.data())) << name;
    return v;
  }
  // The four lanes of element k of an array (16 bytes per element, 32 for double ones).
  template <typename T>
  T* Element(const char* array, int k) {
    // The variable's offset is added before the cast, 4 * k after it in units of T: element 2 of a
    // double array starts 8 doubles, or 64 bytes, in.
    const int32_t offset = runner_.VarOffset(array);
    EXPECT_GE(offset, 0) << array;
    return reinterpret_cast<T*>(runner_.Data()->Data() + offset) + 4 * k;
  }
  // Lane by lane, bit for bit (so that -0 and NaN patterns count).
  void ExpectFloatBits(const char* name, const Floats& want) const {
    const Floats got = GetFloats(name);
    for (int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(FloatBits(got[lane]), FloatBits(want[lane]))
          << name << " lane " << lane << ": " << got[lane] << " vs " << want[lane];
  }
  void ExpectDoubleBits(const char* name, const Doubles& want) const {
    const Doubles got = GetDoubles(name);
    for (int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(DoubleBits(got[lane]), DoubleBits(want[lane]))
          << name << " lane " << lane << ": " << got[lane] << " vs " << want[lane];
  }
  std::string Text() const { return runner_.AssemblerText().GetString(); }

  // GoogleTest builds a new fixture for each test, so no program or lane values carry over.
  CDspProgramRunner runner_;
};

}  // namespace dsprun
