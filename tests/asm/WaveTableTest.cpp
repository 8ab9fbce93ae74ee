/*
 * The tests compare the sine tables with std::sin, and the sawtooth and triangle tables with
 * partial sums worked out here in two ways. They also pin down when a table is read from a cache
 * file, written to one, or kept in memory only. A table is made once per process, so each scenario
 * that depends on settings or files is a child test, started by name through RunInFreshProcess.
 * Within a child the order is fixed: set the mode, the environment and any prepared files first,
 * and only then ask for a table.
 */
#include "asm/run/WaveTables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/ProcessValues.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Counts elements, not bytes: a cache file holds kElements * sizeof(T) bytes. The cast makes the
// product a size_t.
constexpr size_t kElements = static_cast<size_t>(kWaveTableRows) * kWaveTableColumns;

TEST(WaveTableTest, SineAndCosineShareOneTable) {
  const auto* sine = static_cast<const float*>(GetWaveTable("sine"));
  const auto* dsine = static_cast<const double*>(GetWaveTable("dsine"));
  ASSERT_NE(sine, nullptr);
  ASSERT_NE(dsine, nullptr);
  // 16384 is a quarter of the 65536-step period, and sin(x + pi/2) = cos(x), so the cosine is a
  // pointer into the sine table. A full cosine period then reads up to index 65535 + 16384 =
  // 81919, which is why the table must run past one period.
  EXPECT_EQ(GetWaveTable("cosine"), sine + 16384);
  EXPECT_EQ(GetWaveTable("dcosine"), dsine + 16384);
  EXPECT_EQ(GetWaveTable("sine"), sine);
  EXPECT_EQ(static_cast<const float*>(GetWaveTable("cosine"))[0], 1.0f);
  EXPECT_EQ(static_cast<const double*>(GetWaveTable("dcosine"))[0], 1.0);
  // Covers the quarter points, the step into the second period at 65536, and 131071, the end of
  // that period.
  for (int i : {0, 1, 8192, 16384, 32768, 49152, 65535, 65536, 100000, 131071}) {
    const double expected = std::sin(i * kTwoPi / 65536.0);
    // The angle is computed in another order than in the next test, so the last bits may differ
    // and a small tolerance is needed. The float table, by contrast, must be the exact rounding of
    // the double one.
    EXPECT_NEAR(dsine[i], expected, 1e-15) << i;
    EXPECT_EQ(sine[i], static_cast<float>(dsine[i])) << i;
  }
  EXPECT_TRUE(WaveTableBuilt("sine"));
  EXPECT_TRUE(WaveTableBuilt("dcosine"));
}

// The tables the library carries hold exactly what computing sin(i * 2 pi / 65536) in double at
// run time gives, the float table each value rounded.
TEST(WaveTableTest, SineTablesHoldTheRunTimeValuesExactly) {
  constexpr double kPi = 3.14159265358979323846;
  const float* sine = GetSineTableF();
  const double* dsine = GetSineTableD();
  size_t floatsDiffering = 0;
  size_t doublesDiffering = 0;
  for (int32_t i = 0; i < kSineTableSize; ++i) {
    // The products and the division are evaluated from left to right. Regrouping them could change
    // the rounding and break the bitwise comparison below.
    const double v = std::sin(static_cast<double>(i) * 2.0 * kPi / kSinePeriod);
    const float f = static_cast<float>(v);
    // memcmp also tells 0.0 from -0.0. Counting the differences gives one message in place of one
    // for each element.
    floatsDiffering += std::memcmp(&sine[i], &f, sizeof f) != 0;
    doublesDiffering += std::memcmp(&dsine[i], &v, sizeof v) != 0;
  }
  EXPECT_EQ(floatsDiffering, 0u);
  EXPECT_EQ(doublesDiffering, 0u);
}

TEST(WaveTableTest, OtherNamesAreNoTables) {
  // Names match exactly: case, a trailing blank and the short form "dtri" all count as different.
  for (const char* name : {"Sine", "saw", "", "sine ", "SAWTOOTH", "dtri"}) {
    EXPECT_EQ(GetWaveTable(name), nullptr) << name;
    EXPECT_FALSE(WaveTableBuilt(name)) << name;
  }
  // Names exist for 1 to 3; 0, 4 and -1 probe both sides of that range.
  EXPECT_EQ(WaveTableName(1), "sine");
  EXPECT_EQ(WaveTableName(2), "sawtooth");
  EXPECT_EQ(WaveTableName(3), "triangle");
  EXPECT_EQ(WaveTableName(0), "");
  EXPECT_EQ(WaveTableName(4), "");
  EXPECT_EQ(WaveTableName(-1), "");
}

// ---- Band-limited tables, each scenario in a fresh process (tables are made once per process) --

void RunInFreshProcess(const std::string& scenario) { twtest::RunChildTest("WaveTableProcess", scenario); }

// The string must equal the second argument of a TW_CHILD_TEST below; it is often not the name of
// the test that starts it.
TEST(WaveTableTest, TablesAreComputedAndCached) { RunInFreshProcess("ComputedTablesFollowTheirSeries"); }
TEST(WaveTableTest, ExactSizeCacheFilesAreUsed) { RunInFreshProcess("CacheFilesOfExactSizeAreUsed"); }
TEST(WaveTableTest, MemoryOnlyTouchesNoFile) { RunInFreshProcess("MemoryOnlyTouchesNoFile"); }
TEST(WaveTableTest, EditorBuildsInTheBackground) { RunInFreshProcess("EditorBuildsOnAWorkerThread"); }
TEST(WaveTableTest, NoDataFolderMeansNoCache) { RunInFreshProcess("NoDataFolderMeansNoCache"); }

// Reads the environment on each call, so it follows later setenv calls. XDG_DATA_HOME must be set
// at that moment, since a std::string cannot be built from a null pointer.
std::string CacheFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick"; }
std::string CacheFile(const char* name) { return CacheFolder() + "/" + name; }

// The scaled partial sums: sawtooth rows add sin(2 pi j n / 2048) / j for j = 1..k; triangle rows
// add (-1)^((j-1)/2) sin(2 pi j n / 2048) / j^2 for odd j <= k.
std::vector<double> ExpectedTable(bool sawtooth) {
  // Row 0 stays zero and serves as the empty sum on which row 1 builds.
  std::vector<double> table(kElements, 0.0);
  double maximum = 0;
  for (int k = 1; k < kWaveTableRows; ++k) {
    const bool adds = sawtooth || (k % 2 == 1);
    // For the triangle, k / 2 is even for k = 1, 5, 9 and odd for k = 3, 7, 11, which gives the
    // factors 1, -1/9, 1/25, -1/49 and so on.
    const double c = sawtooth ? 1.0 / k : ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (double(k) * k);
    for (int n = 0; n < kWaveTableColumns; ++n) {
      const size_t i = static_cast<size_t>(k) * kWaveTableColumns + n;
      // The element one row up holds the sum so far. Even triangle rows add nothing and so repeat
      // the row above.
      table[i] = table[i - kWaveTableColumns] + (adds ? c * std::sin(kTwoPi * k * n / 2048.0) : 0.0);
      maximum = std::max(maximum, std::fabs(table[i]));
    }
  }
  // One factor serves the whole table, so the rows keep their relative heights and only the
  // largest sample reaches magnitude 1.
  for (double& v : table) v /= maximum;
  return table;
}

// Checks the largest absolute error over the whole table, then two properties that hold for any
// such table: a peak of 1 and a first row of exact zeros.
template <typename T>
void ExpectMatches(const T* table, const std::vector<double>& expected, double tolerance, const char* name) {
  double worst = 0;
  double largest = 0;
  for (size_t i = 0; i < kElements; ++i) {
    worst = std::max(worst, std::fabs(static_cast<double>(table[i]) - expected[i]));
    largest = std::max(largest, std::fabs(static_cast<double>(table[i])));
  }
  EXPECT_LT(worst, tolerance) << name;
  EXPECT_NEAR(largest, 1.0, tolerance) << name;
  for (int n = 0; n < kWaveTableColumns; ++n) ASSERT_EQ(table[n], T(0)) << name;
}

// The file is the bare array with no header. The size check is an ASSERT so that memcmp does not
// read past a shorter file.
template <typename T>
void ExpectFileHolds(const std::string& path, const T* table) {
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), kElements * sizeof(T)) << path;
  EXPECT_EQ(std::memcmp(bytes.data(), table, bytes.size()), 0) << path;
}

// The band-limited tables computed one sample after another, in element type T: row k adds
// c * sine[(32 k n) mod 65536] to row k - 1, then every sample of rows 1 and up is multiplied by
// 1 / the largest magnitude.
template <typename T>
std::vector<T> SeriesInOrder(bool sawtooth, const T* sine) {
  // Unlike ExpectedTable, this works in T throughout and takes its sines from the table, so it
  // repeats every rounding step and can be compared byte for byte.
  std::vector<T> table(kElements, T(0));
  T maximum = 0;
  int32_t sign = 1;
  for (int32_t k = 1; k < kWaveTableRows; k += sawtooth ? 1 : 2) {
    // The sign goes into the integer divisor: k = 3 gives 1 / -9. Even 1023 * 1023 = 1046529 fits
    // easily into an int32_t.
    const T c = sawtooth ? T(1) / static_cast<T>(k) : T(1) / static_cast<T>(sign * k * k);
    T* row = table.data() + static_cast<size_t>(k) * kWaveTableColumns;
    for (int32_t n = 0; n < kWaveTableColumns; ++n) {
      // One column is 65536 / 2048 = 32 steps of the sine table, and harmonic k moves k times as
      // fast. For k = 3 and n = 1000 the index is 96000 mod 65536 = 30464.
      row[n] = row[n - kWaveTableColumns] + c * sine[(32 * k * n) % kSinePeriod];
      maximum = std::max(maximum, static_cast<T>(std::fabs(row[n])));
    }
    // The triangle loop visits odd rows only, so each is copied into the even row after it, where
    // row k + 2 finds the sum to build on. The last row has no successor, and copying it would
    // write past the table.
    if (!sawtooth && k < kWaveTableRows - 1) std::copy(row, row + kWaveTableColumns, row + kWaveTableColumns);
    // Flips once per pass, which for the triangle means once per odd k. The sawtooth never reads
    // it.
    sign = -sign;
  }
  const T scale = T(1) / maximum;
  // Multiplying by the reciprocal can round differently from dividing by the maximum, so this form
  // must stay for the bytes to agree.
  for (size_t i = kWaveTableColumns; i < kElements; ++i) table[i] *= scale;
  return table;
}

// Demands identical bits, so the order of the additions and the element type in SeriesInOrder are
// part of what is tested.
template <typename T>
void ExpectSameBytes(const T* table, const std::vector<T>& expected, const char* name) {
  size_t differing = 0;
  for (size_t i = 0; i < kElements; ++i) differing += std::memcmp(&table[i], &expected[i], sizeof(T)) != 0;
  EXPECT_EQ(differing, 0u) << name;
}

bool RowsEqual(const float* table, int a, int b) {
  return std::memcmp(table + a * kWaveTableColumns, table + b * kWaveTableColumns, kWaveTableColumns * sizeof(float)) == 0;
}

TW_CHILD_TEST(WaveTableProcess, ComputedTablesFollowTheirSeries) {
  // With false, a table is complete when GetWaveTable returns, so the contents can be read without
  // waiting.
  SetWaveTablesFilledInBackground(false);
  const auto* saw = static_cast<const float*>(GetWaveTable("sawtooth"));
  const auto* dsaw = static_cast<const double*>(GetWaveTable("dsawtooth"));
  const auto* tri = static_cast<const float*>(GetWaveTable("triangle"));
  const auto* dtri = static_cast<const double*>(GetWaveTable("dtriangle"));
  ASSERT_TRUE(saw && dsaw && tri && dtri);
  for (const char* name : {"sawtooth", "dsawtooth", "triangle", "dtriangle"}) EXPECT_TRUE(WaveTableBuilt(name));

  const std::vector<double> sawExpected = ExpectedTable(true);
  const std::vector<double> triExpected = ExpectedTable(false);
  // The float sawtooth is allowed ten times the error of the float triangle: it adds twice as many
  // terms, and they shrink only with 1/j rather than 1/j^2.
  ExpectMatches(saw, sawExpected, 2e-4, "sawtooth");
  ExpectMatches(dsaw, sawExpected, 1e-9, "dsawtooth");
  ExpectMatches(tri, triExpected, 2e-5, "triangle");
  ExpectMatches(dtri, triExpected, 1e-9, "dtriangle");
  ExpectSameBytes(saw, SeriesInOrder(true, GetSineTableF()), "sawtooth");
  ExpectSameBytes(dsaw, SeriesInOrder(true, GetSineTableD()), "dsawtooth");
  ExpectSameBytes(tri, SeriesInOrder(false, GetSineTableF()), "triangle");
  ExpectSameBytes(dtri, SeriesInOrder(false, GetSineTableD()), "dtriangle");

  // Row 1 of the sawtooth is a single sine period scaled by the table's one factor.
  const double scale = dsaw[kWaveTableColumns + 512];
  // Column 512 is a quarter of the 2048 columns, where the sine is 1, so the sample taken there is
  // the scale factor itself.
  for (int n = 0; n < kWaveTableColumns; n += 64) {
    EXPECT_NEAR(dsaw[kWaveTableColumns + n], scale * std::sin(kTwoPi * n / 2048.0), 1e-12);
  }
  // An even row repeats the odd one before it, while row 1023 adds a term of its own and so
  // differs from row 1022.
  EXPECT_TRUE(RowsEqual(tri, 1, 2));
  EXPECT_TRUE(RowsEqual(tri, 1021, 1022));
  EXPECT_FALSE(RowsEqual(tri, 1022, 1023));

  ExpectFileHolds(CacheFile("tw_1024x2048_f_saw.dat"), saw);
  ExpectFileHolds(CacheFile("tw_1024x2048_d_saw.dat"), dsaw);
  ExpectFileHolds(CacheFile("tw_1024x2048_f_tri.dat"), tri);
  ExpectFileHolds(CacheFile("tw_1024x2048_d_tri.dat"), dtri);
  // Only the four cache files: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(CacheFolder()), std::filesystem::directory_iterator()), 4);
}

TW_CHILD_TEST(WaveTableProcess, CacheFilesOfExactSizeAreUsed) {
  SetWaveTablesFilledInBackground(false);
  // The folder has to exist before the test can place its files, as no table has been asked for
  // yet.
  std::filesystem::create_directories(CacheFolder());
  // A cache file of the exact size is taken as it is.
  std::vector<float> constant(kElements, 0.25f);
  std::vector<uint8_t> bytes(kElements * sizeof(float));
  std::memcpy(bytes.data(), constant.data(), bytes.size());
  twtest::WriteFileBytes(CacheFile("tw_1024x2048_f_saw.dat"), bytes);
  // A short file and one of the other table type's size are replaced.
  twtest::WriteFileBytes(CacheFile("tw_1024x2048_f_tri.dat"), std::vector<uint8_t>(100, 0x7F));
  // These bytes are a whole float table, only half of what a double table needs, so the file must
  // be rejected by its size.
  twtest::WriteFileBytes(CacheFile("tw_1024x2048_d_tri.dat"), bytes);

  const auto* saw = static_cast<const float*>(GetWaveTable("sawtooth"));
  // A computed table starts with a row of zeros, so 0.25 at index 0 already proves that the file
  // was read. The stride is two rows plus 3 columns, so the samples move across the columns.
  for (size_t i = 0; i < kElements; i += 4099) ASSERT_EQ(saw[i], 0.25f) << i;
  EXPECT_EQ(twtest::ReadFileBytes(CacheFile("tw_1024x2048_f_saw.dat")), bytes);

  const auto* tri = static_cast<const float*>(GetWaveTable("triangle"));
  ExpectMatches(tri, ExpectedTable(false), 2e-5, "triangle");
  ExpectFileHolds(CacheFile("tw_1024x2048_f_tri.dat"), tri);
  const auto* dtri = static_cast<const double*>(GetWaveTable("dtriangle"));
  ExpectMatches(dtri, ExpectedTable(false), 1e-9, "dtriangle");
  ExpectFileHolds(CacheFile("tw_1024x2048_d_tri.dat"), dtri);
}

TW_CHILD_TEST(WaveTableProcess, MemoryOnlyTouchesNoFile) {
  SetWaveTablesFilledInBackground(false);
  // Must be set before the first GetWaveTable, which is where the cache file would be read or
  // written.
  WaveTableMemoryOnly = true;
  std::filesystem::create_directories(CacheFolder());
  // The size is exactly right, so without the flag this file would be accepted and the table would
  // be all zeros.
  const std::vector<uint8_t> bytes(kElements * sizeof(float), 0);
  twtest::WriteFileBytes(CacheFile("tw_1024x2048_f_saw.dat"), bytes);
  const auto* saw = static_cast<const float*>(GetWaveTable("sawtooth"));
  EXPECT_NE(saw[kWaveTableColumns + 512], 0.0f);  // computed, not read from the file of zeros
  // The flag rules out writing as well: the existing file keeps its bytes, and below no new one
  // appears for the triangle.
  EXPECT_EQ(twtest::ReadFileBytes(CacheFile("tw_1024x2048_f_saw.dat")), bytes);
  GetWaveTable("triangle");
  EXPECT_FALSE(std::filesystem::exists(CacheFile("tw_1024x2048_f_tri.dat")));
}

TW_CHILD_TEST(WaveTableProcess, EditorBuildsOnAWorkerThread) {
  SetWaveTablesFilledInBackground(true);
  // The pointer comes back at once and stays the same, but its contents may still be in the
  // making. Readers have to wait for WaveTableBuilt before they use the values.
  void* first = GetWaveTable("dsawtooth");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetWaveTable("dsawtooth"), first);
  // Both waiting loops share this one deadline, so together they take about 20 seconds at most.
  // The ASSERT after the first loop tells a finished table from a timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!WaveTableBuilt("dsawtooth") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WaveTableBuilt("dsawtooth"));
  EXPECT_EQ(GetWaveTable("dsawtooth"), first);
  ExpectMatches(static_cast<const double*>(first), ExpectedTable(true), 1e-9, "dsawtooth");
  // The file follows the table; wait for the rename.
  const std::string path = CacheFile("tw_1024x2048_d_saw.dat");
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ExpectFileHolds(path, static_cast<const double*>(first));
}

TW_CHILD_TEST(WaveTableProcess, ExitWaitsForABackgroundBuild) {
  // The cache goes into the parent's folder, which outlives this process's own; the process ends
  // as soon as the table is asked for.
  const std::string kept = std::filesystem::path(twtest::TempDir()).parent_path().string() + "/kept-data";
  // Has to come before the table is asked for, so that the cache file goes to the folder that is
  // kept.
  setenv("XDG_DATA_HOME", kept.c_str(), 1);
  SetWaveTablesFilledInBackground(true);
  // The test ends here on purpose without waiting for WaveTableBuilt; waiting would hide whether
  // the exit itself does so.
  ASSERT_NE(GetWaveTable("dsawtooth"), nullptr);
}

// A process that ends while a table is still built in the background waits for it: the cache file,
// written into a folder this process keeps, is whole once the child has gone.
TEST(WaveTableTest, ExitWaitsForABackgroundBuild) {
  // Returns once the child is done, so the file can be read straight away. The folder below must
  // match the one the child builds from the parent of its own temporary folder.
  RunInFreshProcess("ExitWaitsForABackgroundBuild");
  const std::string folder = twtest::TempDir() + "/kept-data/Tarnwick";
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(folder + "/tw_1024x2048_d_saw.dat");
  ASSERT_EQ(bytes.size(), kElements * sizeof(double));
  std::vector<double> table(kElements);
  // Copying into a vector of doubles gives properly aligned elements, which a cast of the byte
  // buffer would not guarantee.
  std::memcpy(table.data(), bytes.data(), bytes.size());
  ExpectMatches(table.data(), ExpectedTable(true), 1e-9, "dsawtooth");
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "tw_1024x2048_d_saw.dat") << "a temporary file was left";
}

TW_CHILD_TEST(WaveTableProcess, NoDataFolderMeansNoCache) {
  SetWaveTablesFilledInBackground(false);
  // The values are copied into strings because setenv and unsetenv may invalidate the pointers
  // that getenv returned.
  const std::string home = std::getenv("HOME");
  const std::string data = std::getenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_HOME");
  // Both variables have to go, since the data folder can also be derived from HOME, as the last
  // check below shows.
  setenv("HOME", "", 1);
  const auto* saw = static_cast<const float*>(GetWaveTable("sawtooth"));
  // Restored before the checks because CacheFolder reads XDG_DATA_HOME again.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // Row 1 holds a single sine and column 512 is its peak, so any computed table is nonzero here.
  // The table must work even though it could not be cached.
  EXPECT_NE(saw[kWaveTableColumns + 512], 0.0f);
  EXPECT_FALSE(std::filesystem::exists(CacheFolder()));
  EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/Tarnwick"));
}

}  // namespace
