#pragma once
// The eight process-wide lookup tables that generated code reads oscillator shapes from: a sine
// over two periods (also read a quarter period later as a cosine) and band-limited sawtooth and
// triangle tables, each in float and double. The sine tables are computed when the library is
// built and carried in it; each band-limited table is made once per process, on its first
// request, and never freed, so that addresses can be compiled into machine code.
#include <atomic>
#include <cstdint>

#include "platform/mfc/CString.h"

constexpr int32_t kSineTableSize = 131072;    // two periods of 65536 entries
constexpr int32_t kSinePeriod = 65536;
constexpr int32_t kCosineOffset = 16384;      // a quarter period
constexpr int32_t kWaveTableRows = 1024;      // row r holds the harmonics 1 to r
constexpr int32_t kWaveTableColumns = 2048;   // one period per row

// Set while the plug-in header is read: true keeps the band-limited tables in memory only (no
// cache file is read or written). Must be set before the first band-limited table is requested.
extern std::atomic<bool> WaveTableMemoryOnly;

// True (the default) in the editing application: a band-limited table is filled on a worker
// thread after its address is handed out. Every other run time fills it first.
void SetWaveTablesFilledInBackground(bool background);

// Address of the named table's first element ("cosine" and "dcosine" a quarter period into the
// sine tables), or null for any other name. Names compare exactly. In the editing application
// a band-limited table is filled on a worker thread after its address is returned;
// the allocation is zero-filled before that. Every other run time returns a filled table: a
// request while another thread fills it waits for that build.
void* GetWaveTable(const CString& name);
// "sine" for 1, "sawtooth" for 2, "triangle" for 3, the empty text otherwise.
CString WaveTableName(int kind);
// True once the named table holds its final content (readers that must not see a table while a
// worker fills it wait for this). False for names that are no tables.
bool WaveTableBuilt(const CString& name);

float* GetSineTableF();
double* GetSineTableD();
// With buildNow the table is filled (by the calling thread, or by whichever thread already
// fills it) before it is returned, otherwise on a worker thread.
float* GetSawTableF(bool buildNow);
double* GetSawTableD(bool buildNow);
float* GetTriangleTableF(bool buildNow);
double* GetTriangleTableD(bool buildNow);

// Fill one band-limited table: from its cache file when that has exactly the table's size,
// otherwise computed and the cache file rewritten (temporary file, then rename). Each takes
// ownership of the heap text holding the cache path (empty: no cache) and returns 0. Only the
// first call for an allocated table fills it; later calls return at once.
int BuildSawTableF(CString* path);
int BuildSawTableD(CString* path);
int BuildTriangleTableF(CString* path);
int BuildTriangleTableD(CString* path);

// The assembler asks for table addresses through its lookup hook; this installs GetWaveTable
// there. Start-up calls it once, before the first text that names a table is assembled.
void InstallWaveTableLookup();
