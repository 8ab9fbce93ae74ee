// Folders, fonts and local time: folders in a private home, weekdays checked against python3.
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/system/InstSystemInfo.h"
#include "values/support/SystemFolderLookup.h"

namespace {

// Drives the folder, clock and font components by pulling their outputs and firing their inputs,
// while probes record what arrives. The folder tests set up a PrivateHome before making the
// component, so that lookups and new folders land in a temporary directory. The clock test swaps
// the shared time source through SetLocalClock and resets it before comparing with Python.
// IsFolderPath follows symbolic links, as stat does, and answers false for a missing path.
bool IsFolderPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Points HOME and the XDG variables at a fresh folder for one test.
class PrivateHome {
 public:
  // Each old value is copied before unsetenv, since the pointer from getenv may not survive the
  // change. An unset variable is saved as nullopt, which keeps it apart from an empty one.
  PrivateHome() : home(twtest::MakeTempSubdir("system_home")) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR",
                             "XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
  }
  // Variables that were unset before are removed again, not set to an empty text. This also runs
  // when a failed ASSERT leaves the test early, so later tests see the old environment.
  ~PrivateHome() {
    for (auto& [name, value] : saved) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  std::string home;
  // The name pointers refer to string literals and so remain valid after the constructor's loop.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

class SystemInfoTest : public ValuesTest {};

TEST_F(SystemInfoTest, FolderNumbersMapToTheXdgUserFoldersAndOnlyKnownOnesAreCreated) {
  PrivateHome env;
  ::mkdir((env.home + "/conf").c_str(), 0777);
  // $HOME has to be expanded to the private home. The relative path must not turn up in any answer
  // or in the final listing.
  const std::string dirs = "XDG_DOCUMENTS_DIR=\"$HOME/My Documents\"\n"
                           "XDG_MUSIC_DIR=\"relative/ignored\"\n";
  twtest::WriteFileBytes(env.home + "/conf/user-dirs.dirs", std::vector<uint8_t>(dirs.begin(), dirs.end()));
  ::setenv("XDG_CONFIG_HOME", (env.home + "/conf").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (env.home + "/data/").c_str(), 1);
  ::setenv("XDG_VIDEOS_DIR", (env.home + "/Films").c_str(), 1);

  CInst* folders = Make(544);
  Probe* number = FeedInt(folders, 0, 0);
  // The rows cover several sources: 14 answers the folder set in XDG_VIDEOS_DIR, 5 the one from
  // user-dirs.dirs, and 0 a Desktop that nothing names. XDG_DATA_HOME was set with a trailing
  // slash, which the answers for 26 and 28 drop.
  struct Row { int number; std::string want; } rows[] = {
      {0, env.home + "/Desktop"}, {5, env.home + "/My Documents"}, {13, env.home},
      {14, env.home + "/Films"},  {26, env.home + "/data"},         {28, env.home + "/data"},
      {7, ""}, {38, ""}, {-2, ""}, {100000, ""},
  };
  for (const Row& r : rows) {
    number->number = r.number;
    // The pull itself creates the folder, so the check on disk has to come after it.
    const CString got = folders->R2L_GetString(NewId(), 2);
    EXPECT_EQ(got.str(), r.want) << r.number;
    if (!r.want.empty()) {
      EXPECT_TRUE(IsFolderPath(r.want)) << r.want;
    }
  }
  // The number input still holds 100000 from the last row, so outputs 0 and 1 do not depend on it.
  EXPECT_EQ(folders->R2L_GetString(NewId(), 0).str(), env.home + "/My Documents");
  EXPECT_EQ(folders->R2L_GetString(NewId(), 1).str(), env.home + "/data");
  EXPECT_EQ(folders->R2L_GetString(NewId(), 3), "");
  // -1 is the running program's folder (the editing application here).
  number->number = -1;
  EXPECT_EQ(folders->R2L_GetString(NewId(), 2), GetRunningProgramFolder());
  EXPECT_FALSE(GetRunningProgramFolder().IsEmpty());
  // Only the named folders were made in the home.
  std::string listing;
  // The expected order has capitals before small letters, as when ls sorts by bytes; another
  // locale may list conf first.
  twtest::RunCommand({"ls", "-A", env.home}, &listing);
  EXPECT_EQ(listing, "Desktop\nFilms\nMy Documents\nconf\ndata\n");
}

TEST_F(SystemInfoTest, FoldersFireOnceAfterLoadingAndPassTriggersToTheNumberedOutput) {
  PrivateHome env;
  CInst* folders = Make(544);
  Probe* sink = Watch(folders);
  folders->RefreshLinks();
  // One shared id reaches all three outputs, and the ASSERT guards the indexing below. Clearing
  // the list then lets the last check see the trigger alone.
  ASSERT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sink->fired[0].second, sink->fired[2].second);
  sink->fired.clear();
  const TriggerId id = Fire(folders, 0);
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{2, id}}));
}

TEST_F(SystemInfoTest, TimeReadsTheClockOncePerIdAndCountsSundayAsZero) {
  int reads = 0;
  LocalTimeParts fixed{3, 17, 6, 2026, 13, 45, 59, 250};
  // The lambda holds fixed by reference, so changing fixed later changes the clock. It must be
  // replaced before these locals go away.
  SetLocalClock([&] { return ++reads, fixed; });
  CInst* time = Make(484);
  ASSERT_EQ(reads, 1);  // read at creation
  Probe* sink = Watch(time);
  const TriggerId id = NewId();
  time->L2R_TriggerId(id, 0);
  // Repeating the id neither reads the clock nor fires again: one read at creation plus one here
  // makes 2, and the sink sees each output once.
  time->L2R_TriggerId(id, 0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  std::vector<int32_t> parts;
  // Index 8 lies past the eight outputs and answers 0.
  for (int o = 0; o < 9; ++o) parts.push_back(time->R2L_GetInt(NewId(), o));
  EXPECT_EQ(parts, (std::vector<int32_t>{3, 17, 6, 2026, 13, 45, 59, 250, 0}));
  // Record: eight int16 values; a loaded component answers them until triggered.
  const std::vector<uint8_t> record = StateBytes(time);
  // Low byte first: 2026 is 0x07EA, stored as 0xEA, 7.
  EXPECT_EQ(record, (std::vector<uint8_t>{3, 0, 17, 0, 6, 0, 0xEA, 7, 13, 0, 45, 0, 59, 0, 250, 0}));
  // With the clock now all zero, the 2026 below can only come from the record.
  fixed = LocalTimeParts{};
  CInst* loaded = Make(484);
  LoadStateBytes(loaded, record, 80);
  EXPECT_EQ(loaded->R2L_GetInt(NewId(), 3), 2026);
  ExpectDamagedRecordsFail(484, record, {});
  SetLocalClock(nullptr);

  // The system's clock against python3's calendar (weekday as isoweekday() % 7).
  std::string out;
  const LocalTimeParts now = ReadSystemLocalTime();
  ASSERT_EQ(twtest::RunCommand({"python3", "-c",
                                "import datetime; d = datetime.date.today(); "
                                "print(d.isoweekday() % 7, d.day, d.month, d.year)"}, &out), 0);
  EXPECT_EQ(out, std::to_string(now.weekday) + " " + std::to_string(now.day) + " " + std::to_string(now.month) + " " +
                     std::to_string(now.year) + "\n");
}

TEST_F(SystemInfoTest, FontNamesAreCachedUntilTheNextTrigger) {
  CInst* fonts = Make(445);
  Probe* sink = Watch(fonts);
  StringArray* names = fonts->R2L_GetStringArray(NewId(), 0);
  ASSERT_NE(names, nullptr);
  ASSERT_FALSE(names->empty());
  // The marker goes through the returned pointer into the component's own list, so it shows up in
  // later pulls until a trigger rebuilds the list.
  names->push_back("marker");  // a second pull answers the same cached list
  EXPECT_EQ(fonts->R2L_GetStringArray(NewId(), 0)->back(), "marker");
  const TriggerId id = Fire(fonts, 0);
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{0, id}}));
  EXPECT_NE(fonts->R2L_GetStringArray(NewId(), 0)->back(), "marker");
}

}  // namespace
