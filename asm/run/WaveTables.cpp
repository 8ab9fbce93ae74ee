#include "asm/run/WaveTables.h"

#include <immintrin.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "asm/code/AsmServices.h"
#include "platform/mfc/CFile.h"

std::atomic<bool> WaveTableMemoryOnly{false};

// The sine tables, computed when the library was built (SineTables.S).
extern "C" float tw_sine_table_f[kSineTableSize];
extern "C" double tw_sine_table_d[kSineTableSize];

namespace {

std::atomic<bool> g_fillInBackground{true};

constexpr size_t kBandElements = static_cast<size_t>(kWaveTableRows) * kWaveTableColumns;

template <typename T>
const T* SineTable();
template <>
const float* SineTable<float>() { return GetSineTableF(); }
template <>
const double* SineTable<double>() { return GetSineTableD(); }

// One band-limited table: its address (null until first requested) and whether it is filled.
template <typename T>
struct BandTable {
  BandTable(const char* suffix, bool saw) : fileSuffix(suffix), sawtooth(saw) {}
  const char* fileSuffix;  // "_saw.dat" or "_tri.dat"
  bool sawtooth;
  std::atomic<T*> table{nullptr};
  std::atomic<bool> claimed{false};  // a builder has taken the table on: nobody else fills it
  std::atomic<bool> built{false};
  std::mutex mutex;
  std::condition_variable filled;  // signalled under mutex once built is set
};

BandTable<float> g_sawF{"_saw.dat", true};
BandTable<double> g_sawD{"_saw.dat", true};
BandTable<float> g_triF{"_tri.dat", false};
BandTable<double> g_triD{"_tri.dat", false};

// The application data folder; empty (no cache files) when neither XDG_DATA_HOME nor HOME gives
// an absolute folder.
std::string AppDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/Tarnwick";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/Tarnwick";
  return std::string();
}

template <typename T>
CString CachePath(const BandTable<T>& t) {
  const std::string folder = AppDataFolder();
  if (folder.empty()) return CString();
  CString size;
  size.Format("%dx%d", kWaveTableRows, kWaveTableColumns);
  return CString(folder) + "/tw_" + size + (sizeof(T) == sizeof(float) ? "_f" : "_d") + t.fileSuffix;
}

// Reads the cache file into table when it has exactly the table's size.
bool ReadCacheFile(const std::string& path, void* table, size_t bytes) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) != bytes || error) return false;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    if (file.GetLength() != bytes) return false;
    auto* out = static_cast<uint8_t*>(table);
    size_t done = 0;
    while (done < bytes) {
      const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes - done, 1u << 20));
      const unsigned got = file.Read(out + done, chunk);
      if (got == 0) return false;
      done += got;
    }
    return true;
  } catch (const CException&) {
    return false;
  }
}

// Writes the table to a temporary file beside the cache file and renames it into place, so that
// no reader ever sees a partly written cache file. Failures are skipped silently.
void WriteCacheFile(const std::string& path, const void* table, size_t bytes) {
  std::error_code error;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), error);
  std::random_device random;
  const std::string temporary = path + ".tmp" + std::to_string(random());
  try {
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
    file.Write(table, static_cast<unsigned>(bytes));
    file.Close();
  } catch (const CException&) {
    std::filesystem::remove(temporary, error);
    return;
  }
  std::filesystem::rename(temporary, target, error);
  if (error) std::filesystem::remove(temporary, error);
}

// The sine values the band-limited rows add: (32 k n) mod 65536 is 32 ((k n) mod 2048), so only
// every 32nd entry of the first period is read.
template <typename T>
struct RowSine {
  alignas(64) T values[kWaveTableColumns];
  explicit RowSine(const T* sine) {
    for (int32_t m = 0; m < kWaveTableColumns; ++m) values[m] = sine[32 * m];
  }
};

// One row: row[n] = previous[n] + c * sine[(k n) mod 2048], each product and sum rounded in T as
// written; returns the largest |row[n]|. The vector forms below do the same operations lane by lane.
template <typename T>
T AddHarmonicPlain(T* row, const T* previous, const T* sine, int32_t k, T c, T maximum) {
  for (int32_t n = 0; n < kWaveTableColumns; ++n) {
    row[n] = previous[n] + c * sine[(k * n) & (kWaveTableColumns - 1)];
    maximum = std::max(maximum, static_cast<T>(std::fabs(row[n])));
  }
  return maximum;
}

void ScalePlain(float* table, float scale) {
  for (size_t i = kWaveTableColumns; i < kBandElements; ++i) table[i] *= scale;
}
void ScalePlain(double* table, double scale) {
  for (size_t i = kWaveTableColumns; i < kBandElements; ++i) table[i] *= scale;
}

// AVX2 forms: the sine values are gathered eight (float) or four (double) columns at a time (a
// masked gather with every lane set, so that no lane starts undefined). No fused multiply-add:
// the product is rounded before the sum, as in the plain form.
__attribute__((target("avx2"))) float AddHarmonicWide(float* row, const float* previous, const float* sine, int32_t k,
                                                      float c, float maximum) {
  const __m256i mask = _mm256_set1_epi32(kWaveTableColumns - 1);
  const __m256i step = _mm256_set1_epi32(8 * k);
  __m256i index = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(k));
  const __m256 factor = _mm256_set1_ps(c);
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  __m256 largest = _mm256_set1_ps(maximum);
  for (int32_t n = 0; n < kWaveTableColumns; n += 8) {
    const __m256 s = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), sine, _mm256_and_si256(index, mask), all, 4);
    const __m256 v = _mm256_add_ps(_mm256_load_ps(previous + n), _mm256_mul_ps(factor, s));
    _mm256_store_ps(row + n, v);
    largest = _mm256_max_ps(largest, _mm256_and_ps(v, magnitude));
    index = _mm256_add_epi32(index, step);
  }
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, largest);
  return *std::max_element(lanes, lanes + 8);
}

__attribute__((target("avx2"))) double AddHarmonicWide(double* row, const double* previous, const double* sine,
                                                       int32_t k, double c, double maximum) {
  const __m128i mask = _mm_set1_epi32(kWaveTableColumns - 1);
  const __m128i step = _mm_set1_epi32(4 * k);
  __m128i index = _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(k));
  const __m256d factor = _mm256_set1_pd(c);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  __m256d largest = _mm256_set1_pd(maximum);
  for (int32_t n = 0; n < kWaveTableColumns; n += 4) {
    const __m256d s = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), sine, _mm_and_si128(index, mask), all, 8);
    const __m256d v = _mm256_add_pd(_mm256_load_pd(previous + n), _mm256_mul_pd(factor, s));
    _mm256_store_pd(row + n, v);
    largest = _mm256_max_pd(largest, _mm256_and_pd(v, magnitude));
    index = _mm_add_epi32(index, step);
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, largest);
  return *std::max_element(lanes, lanes + 4);
}

__attribute__((target("avx2"))) void ScaleWide(float* table, float scale) {
  const __m256 factor = _mm256_set1_ps(scale);
  for (size_t i = kWaveTableColumns; i < kBandElements; i += 8)
    _mm256_store_ps(table + i, _mm256_mul_ps(_mm256_load_ps(table + i), factor));
}
__attribute__((target("avx2"))) void ScaleWide(double* table, double scale) {
  const __m256d factor = _mm256_set1_pd(scale);
  for (size_t i = kWaveTableColumns; i < kBandElements; i += 4)
    _mm256_store_pd(table + i, _mm256_mul_pd(_mm256_load_pd(table + i), factor));
}

bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}

template <typename T>
T AddHarmonic(T* row, const T* previous, const T* sine, int32_t k, T c, T maximum) {
  return HasAvx2() ? AddHarmonicWide(row, previous, sine, k, c, maximum)
                   : AddHarmonicPlain(row, previous, sine, k, c, maximum);
}

template <typename T>
void Scale(T* table, T scale) {
  if (HasAvx2()) {
    ScaleWide(table, scale);
  } else {
    ScalePlain(table, scale);
  }
}

// Row k (1 to 1023) is the partial sum of the harmonics up to k; the whole table is scaled by
// one factor so that its largest absolute value is 1.
template <typename T>
void ComputeSawtooth(T* table, const T* sine) {
  std::fill(table, table + kWaveTableColumns, T(0));
  const RowSine<T> rowSine(sine);
  T maximum = 0;
  for (int32_t k = 1; k < kWaveTableRows; ++k) {
    const T c = T(1) / static_cast<T>(k);
    T* row = table + static_cast<size_t>(k) * kWaveTableColumns;
    maximum = AddHarmonic(row, row - kWaveTableColumns, rowSine.values, k, c, maximum);
  }
  Scale(table, T(1) / maximum);
}

// Odd harmonics only, with alternating signs and amplitudes 1/k^2; row k+1 repeats row k.
template <typename T>
void ComputeTriangle(T* table, const T* sine) {
  std::fill(table, table + kWaveTableColumns, T(0));
  const RowSine<T> rowSine(sine);
  T maximum = 0;
  int32_t sign = 1;
  for (int32_t k = 1; k < kWaveTableRows; k += 2) {
    const T c = T(1) / static_cast<T>(sign * k * k);
    T* row = table + static_cast<size_t>(k) * kWaveTableColumns;
    maximum = AddHarmonic(row, row - kWaveTableColumns, rowSine.values, k, c, maximum);
    if (k < kWaveTableRows - 1) std::copy(row, row + kWaveTableColumns, row + kWaveTableColumns);
    sign = -sign;
  }
  Scale(table, T(1) / maximum);
}

template <typename T>
void MarkBuilt(BandTable<T>& t) {
  std::lock_guard<std::mutex> lock(t.mutex);
  t.built.store(true, std::memory_order_release);
  t.filled.notify_all();
}

template <typename T>
int BuildBandTable(BandTable<T>& t, CString* pathObject) {
  const std::string path = pathObject ? pathObject->str() : std::string();
  delete pathObject;
  T* table = t.table.load(std::memory_order_acquire);
  // Only the first builder of an allocated table fills it.
  if (!table || t.claimed.exchange(true, std::memory_order_acq_rel)) return 0;
  const size_t bytes = kBandElements * sizeof(T);
  const bool useFile = !WaveTableMemoryOnly.load() && !path.empty();
  if (useFile && ReadCacheFile(path, table, bytes)) {
    MarkBuilt(t);
    return 0;
  }
  if (t.sawtooth) {
    ComputeSawtooth(table, SineTable<T>());
  } else {
    ComputeTriangle(table, SineTable<T>());
  }
  MarkBuilt(t);
  if (useFile) WriteCacheFile(path, table, bytes);
  return 0;
}

// Builders running in the background. The process waits for them at exit (up to 30 s), so that
// none is still writing its cache file while the process is taken down, or after the folder it
// writes into was removed by an earlier exit step.
std::mutex g_buildersLock;
std::condition_variable g_buildersIdle;
int g_buildersRunning = 0;

void WaitForBuildersAtExit() {
  std::unique_lock<std::mutex> lock(g_buildersLock);
  g_buildersIdle.wait_for(lock, std::chrono::seconds(30), [] { return g_buildersRunning == 0; });
}

// Starts builder(path) on a thread of its own; false when no thread can be had.
bool StartBuilder(int (*builder)(CString*), CString* path) {
  static std::once_flag waitAtExit;
  std::call_once(waitAtExit, [] { std::atexit(WaitForBuildersAtExit); });
  {
    std::lock_guard<std::mutex> lock(g_buildersLock);
    ++g_buildersRunning;
  }
  try {
    std::thread([builder, path] {
      builder(path);
      std::lock_guard<std::mutex> lock(g_buildersLock);
      if (--g_buildersRunning == 0) g_buildersIdle.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(g_buildersLock);
    --g_buildersRunning;
    return false;
  }
}

// Zero-filled memory for one band-limited table, never freed: the kernel's zero pages, in large
// pages where it can, so that filling the table faults in a few pages rather than thousands.
void* AllocateBandTable(size_t bytes) {
  constexpr size_t kLargePage = size_t(2) << 20;
  void* mapped = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<uint8_t*>(mapped);
  auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1));
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  const size_t tail = static_cast<size_t>(start + bytes + kLargePage - (aligned + bytes));
  if (tail > 0) munmap(aligned + bytes, tail);
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

template <typename T>
T* GetBandTable(BandTable<T>& t, bool buildNow, int (*builder)(CString*)) {
  T* table = t.table.load(std::memory_order_acquire);
  if (table && (!buildNow || t.built.load(std::memory_order_acquire))) return table;
  std::unique_lock<std::mutex> lock(t.mutex);
  table = t.table.load(std::memory_order_acquire);
  if (!table) {
    // Zero-filled, so code that runs before a worker has filled the table reads silence.
    table = static_cast<T*>(AllocateBandTable(kBandElements * sizeof(T)));
    t.table.store(table, std::memory_order_release);
    auto* path = new CString(CachePath(t));
    // Without a thread to be had, the table is built here instead.
    lock.unlock();
    if (!buildNow && StartBuilder(builder, path)) return table;
    builder(path);
    if (!buildNow) return table;
    lock.lock();
  }
  // Whichever thread fills the table, a caller that must not see it half-filled waits for it.
  if (buildNow) t.filled.wait(lock, [&t] { return t.built.load(std::memory_order_acquire); });
  return table;
}

}  // namespace

float* GetSineTableF() { return tw_sine_table_f; }
double* GetSineTableD() { return tw_sine_table_d; }

int BuildSawTableF(CString* path) { return BuildBandTable(g_sawF, path); }
int BuildSawTableD(CString* path) { return BuildBandTable(g_sawD, path); }
int BuildTriangleTableF(CString* path) { return BuildBandTable(g_triF, path); }
int BuildTriangleTableD(CString* path) { return BuildBandTable(g_triD, path); }

float* GetSawTableF(bool buildNow) { return GetBandTable(g_sawF, buildNow, BuildSawTableF); }
double* GetSawTableD(bool buildNow) { return GetBandTable(g_sawD, buildNow, BuildSawTableD); }
float* GetTriangleTableF(bool buildNow) { return GetBandTable(g_triF, buildNow, BuildTriangleTableF); }
double* GetTriangleTableD(bool buildNow) { return GetBandTable(g_triD, buildNow, BuildTriangleTableD); }

void SetWaveTablesFilledInBackground(bool background) {
  g_fillInBackground.store(background, std::memory_order_relaxed);
}

void* GetWaveTable(const CString& name) {
  // The editing application builds band-limited tables in the background; every other run time
  // builds them before their address is handed out.
  const bool buildNow = !g_fillInBackground.load(std::memory_order_relaxed);
  if (name == "sine") return GetSineTableF();
  if (name == "dsine") return GetSineTableD();
  if (name == "cosine") return GetSineTableF() + kCosineOffset;
  if (name == "dcosine") return GetSineTableD() + kCosineOffset;
  if (name == "sawtooth") return GetSawTableF(buildNow);
  if (name == "dsawtooth") return GetSawTableD(buildNow);
  if (name == "triangle") return GetTriangleTableF(buildNow);
  if (name == "dtriangle") return GetTriangleTableD(buildNow);
  return nullptr;
}

CString WaveTableName(int kind) {
  switch (kind) {
    case 1: return "sine";
    case 2: return "sawtooth";
    case 3: return "triangle";
    default: return CString();
  }
}

bool WaveTableBuilt(const CString& name) {
  if (name == "sine" || name == "cosine" || name == "dsine" || name == "dcosine") return true;
  if (name == "sawtooth") return g_sawF.built.load(std::memory_order_acquire);
  if (name == "dsawtooth") return g_sawD.built.load(std::memory_order_acquire);
  if (name == "triangle") return g_triF.built.load(std::memory_order_acquire);
  if (name == "dtriangle") return g_triD.built.load(std::memory_order_acquire);
  return false;
}

void InstallWaveTableLookup() {
  SetAsmWaveTableLookup([](const CString& name) -> uint64_t {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(GetWaveTable(name)));
  });
}
