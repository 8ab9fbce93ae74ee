#include "asm/run/WaveTables.h"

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

namespace {

std::atomic<bool> g_fillInBackground{true};

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kBandElements = static_cast<size_t>(kWaveTableRows) * kWaveTableColumns;

template <typename T>
T* MakeSineTable() {
  T* table = new T[kSineTableSize];
  for (int32_t i = 0; i < kSineTableSize; ++i) {
    table[i] = static_cast<T>(std::sin(static_cast<double>(i) * 2.0 * kPi / kSinePeriod));
  }
  return table;
}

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
  std::atomic<bool> built{false};
  std::mutex mutex;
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

// Row k (1 to 1023) is the partial sum of the harmonics up to k; the whole table is scaled by
// one factor so that its largest absolute value is 1.
template <typename T>
void ComputeSawtooth(T* table, const T* sine) {
  std::fill(table, table + kWaveTableColumns, T(0));
  T maximum = 0;
  for (int32_t k = 1; k < kWaveTableRows; ++k) {
    const T c = T(1) / static_cast<T>(k);
    const T* previous = table + static_cast<size_t>(k - 1) * kWaveTableColumns;
    T* row = table + static_cast<size_t>(k) * kWaveTableColumns;
    for (int32_t n = 0; n < kWaveTableColumns; ++n) {
      row[n] = previous[n] + c * sine[(32 * k * n) % kSinePeriod];
      maximum = std::max(maximum, static_cast<T>(std::fabs(row[n])));
    }
  }
  const T scale = T(1) / maximum;
  for (size_t i = kWaveTableColumns; i < kBandElements; ++i) table[i] *= scale;
}

// Odd harmonics only, with alternating signs and amplitudes 1/k^2; row k+1 repeats row k.
template <typename T>
void ComputeTriangle(T* table, const T* sine) {
  std::fill(table, table + kWaveTableColumns, T(0));
  T maximum = 0;
  int32_t sign = 1;
  for (int32_t k = 1; k < kWaveTableRows; k += 2) {
    const T c = T(1) / static_cast<T>(sign * k * k);
    const T* previous = table + static_cast<size_t>(k - 1) * kWaveTableColumns;
    T* row = table + static_cast<size_t>(k) * kWaveTableColumns;
    for (int32_t n = 0; n < kWaveTableColumns; ++n) {
      row[n] = previous[n] + c * sine[(32 * k * n) % kSinePeriod];
      maximum = std::max(maximum, static_cast<T>(std::fabs(row[n])));
    }
    if (k < kWaveTableRows - 1) std::copy(row, row + kWaveTableColumns, row + kWaveTableColumns);
    sign = -sign;
  }
  const T scale = T(1) / maximum;
  for (size_t i = kWaveTableColumns; i < kBandElements; ++i) table[i] *= scale;
}

template <typename T>
int BuildBandTable(BandTable<T>& t, CString* pathObject) {
  const T* sine = SineTable<T>();
  const std::string path = pathObject ? pathObject->str() : std::string();
  delete pathObject;
  T* table = t.table.load(std::memory_order_acquire);
  if (!table || t.built.load(std::memory_order_acquire)) return 0;
  const size_t bytes = kBandElements * sizeof(T);
  const bool useFile = !WaveTableMemoryOnly.load() && !path.empty();
  if (useFile && ReadCacheFile(path, table, bytes)) {
    t.built.store(true, std::memory_order_release);
    return 0;
  }
  if (t.sawtooth) {
    ComputeSawtooth(table, sine);
  } else {
    ComputeTriangle(table, sine);
  }
  t.built.store(true, std::memory_order_release);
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

template <typename T>
T* GetBandTable(BandTable<T>& t, bool buildNow, int (*builder)(CString*)) {
  if (T* table = t.table.load(std::memory_order_acquire)) return table;
  std::lock_guard<std::mutex> lock(t.mutex);
  if (T* table = t.table.load(std::memory_order_acquire)) return table;
  // Zero-filled, so code that runs before a worker has filled the table reads silence.
  T* table = static_cast<T*>(std::calloc(kBandElements, sizeof(T)));
  if (!table) throw std::bad_alloc();
  t.table.store(table, std::memory_order_release);
  auto* path = new CString(CachePath(t));
  // Without a thread to be had, the table is built here instead.
  if (!buildNow && StartBuilder(builder, path)) return table;
  builder(path);
  return table;
}

std::atomic<bool> g_sineFBuilt{false};
std::atomic<bool> g_sineDBuilt{false};

}  // namespace

float* GetSineTableF() {
  static float* const table = MakeSineTable<float>();
  g_sineFBuilt.store(true, std::memory_order_release);
  return table;
}

double* GetSineTableD() {
  static double* const table = MakeSineTable<double>();
  g_sineDBuilt.store(true, std::memory_order_release);
  return table;
}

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
  if (name == "sine" || name == "cosine") return g_sineFBuilt.load(std::memory_order_acquire);
  if (name == "dsine" || name == "dcosine") return g_sineDBuilt.load(std::memory_order_acquire);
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
