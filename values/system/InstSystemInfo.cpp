/*
 * Answers shell folder paths, installed font names and the local date and time on component
 * outputs. Folder strings are looked up at each pull, font names are kept until a trigger empties
 * the list, and the time is a snapshot that a trigger on the read input replaces. Receivers fetch
 * values through the R2L methods once an output has fired, so a component with state changes it
 * before firing. The clock behind the snapshots can be exchanged for the whole program under one
 * mutex.
 */
#include "values/system/InstSystemInfo.h"

#include <ctime>
#include <mutex>

#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "theme/themes/GdiplusStart.h"
#include "values/support/FloatListSupport.h"
#include "values/support/SystemFolderLookup.h"

namespace {

namespace SysFoldIn = SystemFoldersPins::In;
namespace SysFoldOut = SystemFoldersPins::Out;
namespace SysTimeIn = SystemTimePins::In;
namespace SysTimeOut = SystemTimePins::Out;

constexpr int kCsidlPersonal = 5;
constexpr int kCsidlAppData = 26;
constexpr int kApplicationFolderNumber = -1;

// Held both while the clock is exchanged and while an installed clock runs. The mutex is not
// recursive, so an installed clock must not call SetLocalClock or ReadSystemLocalTime.
std::mutex g_localClockLock;
LocalClock g_localClock;

// Only the two fixed outputs use this fallback. The numbered output hands on the lookup's answer
// as it is, even when empty.
CString ShellFolderOrProgramFolder(int csidl) {
  CString folder = GetShellFolderByNumber(csidl);
  return folder.IsEmpty() ? GetRunningProgramFolder() : folder;
}

uint16_t SysU16(int v) { return static_cast<uint16_t>(v); }

}  // namespace

// --- CInstSystemFolders ---------------------------------------------------------------------------

CInstSystemFolders::CInstSystemFolders(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SysU16(typeId), synth, parent, SysU16(x), SysU16(y)) {
  QueueForRelink();
}

// The three outputs fire with one id, so a receiver connected to several of them can recognise a
// single trigger.
void CInstSystemFolders::RefreshLinks() {
  CInst::RefreshLinks();
  const TriggerId id = NewTriggerId();
  FireOutput(this, SysFoldOut::kDocuments, id);
  FireOutput(this, SysFoldOut::kAppData, id);
  FireOutput(this, SysFoldOut::kNumbered, id);
}

// Only the numbered output depends on an input, so a trigger has nothing to announce on the other
// two.
void CInstSystemFolders::L2R_TriggerId(TriggerId id, int) { FireOutput(this, SysFoldOut::kNumbered, id); }

CString CInstSystemFolders::R2L_GetString(TriggerId id, int i) {
  switch (i) {
    case SysFoldOut::kDocuments:
      return ShellFolderOrProgramFolder(kCsidlPersonal);
    case SysFoldOut::kAppData:
      return ShellFolderOrProgramFolder(kCsidlAppData);
    case SysFoldOut::kNumbered: {
      // The number is pulled with the asker's id at each request; -1 is tested first and never
      // reaches the shell lookup.
      const int32_t number = InputInt(this, SysFoldIn::kFolderNumber, id);
      return number == kApplicationFolderNumber ? GetRunningProgramFolder() : GetShellFolderByNumber(number);
    }
    default:
      return CString();
  }
}

// --- CInstSystemFonts -----------------------------------------------------------------------------

CInstSystemFonts::CInstSystemFonts(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SysU16(typeId), synth, parent, SysU16(x), SysU16(y)) {}

// The list is emptied before firing, because a receiver that pulls during FireOutput would
// otherwise get the old names.
void CInstSystemFonts::L2R_TriggerId(TriggerId id, int) {
  m_names.clear();
  FireOutput(this, SystemFontsPins::Out::kNames, id);
}

// The caller gets a pointer to the member, whose content the next trigger clears. Emptiness marks
// "not read yet", so a lookup that finds no fonts is repeated at the next pull.
StringArray* CInstSystemFonts::R2L_GetStringArray(TriggerId, int) {
  if (m_names.empty()) m_names = GetInstalledFontNames();
  return &m_names;
}

// --- CInstSystemTime ------------------------------------------------------------------------------

LocalClock SetLocalClock(LocalClock clock) {
  std::lock_guard<std::mutex> guard(g_localClockLock);
  // After the swap the parameter holds the former clock, which is what gets returned; passing that
  // back later restores it.
  std::swap(g_localClock, clock);
  return clock;
}

LocalTimeParts ReadSystemLocalTime() {
  {
    std::lock_guard<std::mutex> guard(g_localClockLock);
    if (g_localClock) return g_localClock();
  }
  // Seconds and milliseconds come from one reading, so they cannot fall on different sides of a
  // second boundary.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  LocalTimeParts t;
  t.weekday = static_cast<int16_t>(local.tm_wday);
  t.day = static_cast<int16_t>(local.tm_mday);
  // std::tm counts months from 0 and years from 1900: tm_mon 0 with tm_year 100 becomes month 1 of
  // year 2000.
  t.month = static_cast<int16_t>(local.tm_mon + 1);
  t.year = static_cast<int16_t>(local.tm_year + 1900);
  t.hour = static_cast<int16_t>(local.tm_hour);
  t.minute = static_cast<int16_t>(local.tm_min);
  t.second = static_cast<int16_t>(local.tm_sec);
  t.milliseconds = static_cast<int16_t>(now.tv_nsec / 1000000);
  return t;
}

CInstSystemTime::CInstSystemTime(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SysU16(typeId), synth, parent, SysU16(x), SysU16(y)), m_time(ReadSystemLocalTime()) {}

// The order of the eight reads must match SaveState, since the record carries no field names.
// m_time is assigned only after all of them.
void CInstSystemTime::LoadState(CArchive& ar, int) {
  LocalTimeParts t;
  ar >> t.weekday >> t.day >> t.month >> t.year >> t.hour >> t.minute >> t.second >> t.milliseconds;
  m_time = t;
}

void CInstSystemTime::SaveState(CArchive& ar) {
  const LocalTimeParts& t = m_time;
  ar << t.weekday << t.day << t.month << t.year << t.hour << t.minute << t.second << t.milliseconds;
}

void CInstSystemTime::L2R_TriggerId(TriggerId id, int i) {
  // The received id is remembered, so the same trigger reaching the input twice reads the clock
  // once also when the trigger-limit rule renews the id the outputs fire with.
  if (i != SysTimeIn::kRead || !UpdateIfChanged(static_cast<int32_t>(id), m_lastHandledId)) return;
  RefreshTriggerId(&id);
  // The snapshot is replaced before the first output fires, so pulls made during the loop see the
  // new time on each output. The loop relies on the output numbers being consecutive.
  m_time = ReadSystemLocalTime();
  for (int o = SysTimeOut::kWeekday; o <= SysTimeOut::kMilliseconds; ++o) FireOutput(this, o, id);
}

// Reads the snapshot and not the clock, so the parts belong to the same moment however far apart
// the pulls are.
int32_t CInstSystemTime::R2L_GetInt(TriggerId, int i) {
  const LocalTimeParts& t = m_time;
  switch (i) {
    case SysTimeOut::kWeekday: return t.weekday;
    case SysTimeOut::kDay: return t.day;
    case SysTimeOut::kMonth: return t.month;
    case SysTimeOut::kYear: return t.year;
    case SysTimeOut::kHour: return t.hour;
    case SysTimeOut::kMinute: return t.minute;
    case SysTimeOut::kSecond: return t.second;
    case SysTimeOut::kMilliseconds: return t.milliseconds;
    default: return 0;
  }
}
