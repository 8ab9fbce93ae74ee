#pragma once
// Facts about the computer: the user's folders, the installed font families and the local date
// and time.
#include <functional>

#include "engine/component/Inst.h"

namespace SystemFoldersPins {
namespace In { enum : int { kFolderNumber }; }
namespace Out { enum : int { kDocuments, kAppData, kNumbered }; }
}
namespace SystemFontsPins {
namespace In { enum : int { kRefresh }; }
namespace Out { enum : int { kNames }; }
}
namespace SystemTimePins {
namespace In { enum : int { kRead }; }
namespace Out { enum : int { kWeekday, kDay, kMonth, kYear, kHour, kMinute, kSecond, kMilliseconds }; }
}

// Output 2 answers the folder of the shell folder number on input 0 (-1: the program's folder).
class CInstSystemFolders : public CInst {
 public:
  CInstSystemFolders(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
};

// The names are read on the first pull after creation or after a trigger, and kept until the next
// trigger.
class CInstSystemFonts : public CInst {
 public:
  CInstSystemFonts(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  StringArray m_names;
};

// Local time in the parts of the platform's SYSTEMTIME record (day of the week 0 = Sunday).
struct LocalTimeParts {
  int16_t weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
  bool operator==(const LocalTimeParts&) const = default;
};
// The clock the time component reads (null: the system's local time); answers the previous one.
using LocalClock = std::function<LocalTimeParts()>;
LocalClock SetLocalClock(LocalClock clock);
LocalTimeParts ReadSystemLocalTime();

// Record: the eight parts as little-endian int16, weekday first.
class CInstSystemTime : public CInst {
 public:
  CInstSystemTime(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

 private:
  LocalTimeParts m_time;
  int32_t m_lastHandledId = -1;
};
