/*
 * Exercises small system components (a timer, a file search, identifiers, folder outputs and a
 * program launcher) through their pins and compares the results with what the system itself
 * reports. A typical test makes the component, feeds its inputs with probes, changes a probe's
 * value, fires a trigger pin, then reads an output or looks for the file that should have
 * appeared. A watching probe records events, so tests also check how often outputs fire. Effects
 * that arrive later are awaited by pumping with a time limit.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>

#include "io/system/InstCustomTimer.h"
#include "io/system/InstFindFiles.h"
#include "io/system/InstFolders.h"
#include "io/system/InstShellExecute.h"
#include "io/system/InstSystemIds.h"
#include "platform/ui/dialogs/ShellOpen.h"
#include "plugin/classes/SystemStart.h"
#include "tests/io/IoTestKit.h"

namespace {

class SystemParts : public IoTest {};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Answers false for every stat failure, so a missing parent folder also reads as absent.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST_F(SystemParts, TimerTicksOnlyWhileActiveWithAPeriod) {
  auto* timer = Make<CInstCustomTimer>(327);
  Probe* period = FeedInt(timer, CustomTimerPins::In::kPeriod, 0);
  Probe* sink = Watch(timer);
  // Started with period 0: active, but no timer.
  Fire(timer, CustomTimerPins::In::kStart);
  EXPECT_FALSE(timer->HasTimer());
  // The condition never holds, so this pumps for the whole 120 ms and gives a wrongly created
  // timer time to tick.
  PumpUntil([] { return false; }, 120);
  EXPECT_TRUE(sink->fired.empty());
  // A period of 50 starts ticking.
  period->number = 50;
  // Start is not fired again: the component must have remembered that it is active from the start
  // with period 0.
  Fire(timer, CustomTimerPins::In::kPeriod);
  ASSERT_TRUE(timer->HasTimer());
  ASSERT_TRUE(PumpUntil([&] { return sink->fired.size() >= 3; }, 5000));
  // Stop, then a period change: no more ticks.
  Fire(timer, CustomTimerPins::In::kStop);
  Fire(timer, CustomTimerPins::In::kPeriod);
  EXPECT_FALSE(timer->HasTimer());
  // Counted after the stop with no pumping in between, so a single late tick during the next 150
  // ms breaks the equality.
  const size_t ticks = sink->fired.size();
  PumpUntil([] { return false; }, 150);
  EXPECT_EQ(sink->fired.size(), ticks);
}

TEST_F(SystemParts, FileSearchMatchesNamesWithWildcardsSorted) {
  const std::string folder = twtest::MakeTempSubdir("find");
  // Created out of order and in mixed case, so the expected lists show both the sorting and that
  // case is ignored. The folder dir.txt made next shows that directories are matched like files.
  for (const char* name : {"b.TXT", "a.txt", "c.wav", "ab.txt", "x.tx"}) Touch(folder + "/" + name);
  ::mkdir((folder + "/dir.txt").c_str(), 0755);
  auto* find = Make<CInstFindFiles>(271);
  Probe* pattern = FeedString(find, FindFilesPins::In::kPattern, "");
  Probe* sink = Watch(find);
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  // The question mark stands for exactly one character, so ?.txt takes a.txt and b.TXT but not
  // ab.txt. A*T finds a.txt and ab.txt because case is ignored, and x.tx fails *.txt for want of
  // the last t. A backslash separates the folder as well as a slash does.
  const Case cases[] = {
      {folder + "/*.txt", {"a.txt", "ab.txt", "b.TXT", "dir.txt"}},
      {folder + "\\?.txt", {"a.txt", "b.TXT"}},
      {folder + "/*", {".", "..", "a.txt", "ab.txt", "b.TXT", "c.wav", "dir.txt", "x.tx"}},
      {folder + "/.*", {".", ".."}},
      {folder + "/A*T", {"a.txt", "ab.txt"}},
      {folder + "/*.mp3", {}},
      {"*.txt", {}},  // no folder: nothing is searched
  };
  for (const Case& c : cases) {
    pattern->text = c.pattern.c_str();
    sink->fired.clear();
    Fire(find, FindFilesPins::In::kSearch);
    std::vector<std::string> got;
    for (const CString& name : *find->R2L_GetStringArray(0, 0)) got.push_back(name.GetString());
    EXPECT_EQ(got, c.names) << c.pattern;
    EXPECT_EQ(find->R2L_GetInt(0, FindFilesPins::Out::kCount), static_cast<int>(c.names.size()));
    // Three events come from every search, including those that find nothing.
    ASSERT_EQ(sink->fired.size(), 3u);
  }
  pattern->text = (folder + "/?.txt").c_str();
  Fire(find, FindFilesPins::In::kSearch);
  EXPECT_STREQ(find->R2L_GetString(0, 0).GetString(), "a.txt\r\nb.TXT\r\n");
}

TEST_F(SystemParts, GuidsHaveTheRegistryFormAndDiffer) {
  auto* guid = Make<CInstGenerateGuid>(606);
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  // Read before any trigger, so a GUID must exist without one; with the two fired below that makes
  // three different texts.
  seen.insert(guid->R2L_GetString(0, 0).GetString());
  Probe* sink = Watch(guid);
  for (int k = 0; k < 2; ++k) {
    Fire(guid, 0);
    seen.insert(guid->R2L_GetString(0, 0).GetString());
  }
  EXPECT_EQ(seen.size(), 3u);
  for (const std::string& text : seen) EXPECT_TRUE(std::regex_match(text, form)) << text;
  EXPECT_EQ(sink->fired.size(), 2u);
  // A loaded component keeps the saved GUID.
  ExpectRoundTrip(guid, 606);
}

TEST_F(SystemParts, AdapterAddressesAreThoseOfTheSystem) {
  // The addresses the kernel lists, as an independent answer.
  std::set<std::string> expected;
  if (DIR* dir = ::opendir("/sys/class/net")) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream file(std::string("/sys/class/net/") + entry->d_name + "/address");
      std::string address;
      // Six pairs and five colons make 17 characters; longer hardware addresses and the all-zero
      // loopback one are left out.
      if (!(file >> address) || address.size() != 17 || address == "00:00:00:00:00:00") continue;
      // The kernel writes lower case with colons, the component upper case with dashes: 0a:1b
      // becomes 0A-1B. The cast to unsigned char matters because toupper is undefined for negative
      // values.
      for (char& c : address) c = c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      expected.insert(address);
    }
    ::closedir(dir);
  }
  auto* mac = Make<CInstMAC>(530);
  Probe* sink = Watch(mac);
  Fire(mac, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  const std::string text = mac->R2L_GetString(0, 0).GetString();
  std::set<std::string> got;
  size_t start = 0;
  // Without a further comma, end becomes the text's length and start passes it, which ends the
  // loop: for "A,B" start goes 0, 2, 4. An empty text skips the loop, matching a system that lists
  // no address.
  while (!text.empty() && start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    EXPECT_TRUE(got.insert(text.substr(start, end - start)).second) << "twice in " << text;
    start = end + 1;
  }
  EXPECT_EQ(got, expected) << text;
}

TEST_F(SystemParts, DiskSerialIsEightHexDigitsAtMostOrEmpty) {
  auto* serial = Make<CInstHDSerial>(531);
  Fire(serial, 0);
  const std::string text = serial->R2L_GetString(0, 0).GetString();
  // No leading zeros are allowed: a zero serial is the single digit 0, and an empty text is
  // accepted too.
  EXPECT_TRUE(std::regex_match(text, std::regex("([1-9A-F][0-9A-F]{0,7}|0)?"))) << text;
  EXPECT_EQ(text, RootVolumeSerial());
}

TEST_F(SystemParts, SchematicFolderSplitsThePath) {
  auto* folder = Make<CInstSchematicFolder>(1066);
  EXPECT_STREQ(folder->R2L_GetString(0, 0).GetString(), "");
  EXPECT_STREQ(folder->R2L_GetString(0, 1).GetString(), "");
  // Both separator styles must split on any platform, and the outputs follow the new path without
  // a trigger being fired.
  synth->SetSchematicPath("C:\\Music\\Set\\live.tws");
  EXPECT_STREQ(folder->R2L_GetString(0, 0).GetString(), "C:\\Music\\Set");
  EXPECT_STREQ(folder->R2L_GetString(0, 1).GetString(), "live.tws");
  synth->SetSchematicPath("/home/a/b.tws");
  EXPECT_STREQ(folder->R2L_GetString(0, 0).GetString(), "/home/a");
  EXPECT_STREQ(folder->R2L_GetString(0, 1).GetString(), "b.tws");
  auto* plugin = Make<CInstPluginFolder>(456);
  FeedString(plugin, PluginFolderPins::In::kEditorFolder, "/opt/plugins");
  EXPECT_STREQ(plugin->R2L_GetString(0, 0).GetString(), "/opt/plugins");
}

TEST_F(SystemParts, ArgumentsSplitAtBlanksOutsideQuotes) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> arguments;
  };
  // Within double quotes a backslash escapes a quote or another backslash but stays in front of n.
  // Quoted pieces that touch join into one argument, so 'it''s' gives its. An empty pair of quotes
  // is one empty argument, while an empty text has none; an unclosed quote fails.
  const Case cases[] = {
      {"a  b\tc", true, {"a", "b", "c"}},
      {"'x y' \"p;q\" $HOME", true, {"x y", "p;q", "$HOME"}},
      {R"("say \"hi\" \\ \n" 'it''s')", true, {R"(say "hi" \ \n)", "its"}},
      {"a'b c'd", true, {"ab cd"}},
      {"''", true, {""}},
      {"'open", false, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    EXPECT_EQ(SplitArguments(c.text, &got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.arguments) << c.text;
    }
  }
  EXPECT_EQ(FindProgram("touch"), "/usr/bin/touch");
  EXPECT_EQ(FindProgram("no-such-program-here"), "");
}

TEST_F(SystemParts, LauncherRunsTheProgramWithoutAShell) {
  const std::string folder = twtest::MakeTempSubdir("launch");
  auto* launch = Make<CInstShellExecute>(286);
  Probe* file = FeedString(launch, ShellExecutePins::In::kFile, "/usr/bin/touch");
  Probe* parameters = FeedString(launch, ShellExecutePins::In::kParameters, "");
  Probe* noWait = FeedBool(launch, ShellExecutePins::In::kNoWait, false);
  Probe* sink = Watch(launch);
  // The semicolon is part of the name: no shell sees it.
  parameters->text = ("'" + folder + "/p;q'").c_str();
  Fire(launch, ShellExecutePins::In::kRun);
  // Checked without pumping: with no-wait off, the program must have finished by the time the
  // trigger returns.
  EXPECT_TRUE(Exists(folder + "/p;q"));
  // A shell would have cut the command at the semicolon and left a file named p.
  EXPECT_FALSE(Exists(folder + "/p"));
  EXPECT_EQ(sink->fired.size(), 1u);
  // A bare name is found along PATH; without waiting the file appears a little later.
  file->text = "touch";
  parameters->text = ("\"" + folder + "/later $(x)\"").c_str();
  noWait->flag = true;
  Fire(launch, ShellExecutePins::In::kRun);
  EXPECT_TRUE(PumpUntil([&] { return Exists(folder + "/later $(x)"); }, 5000));
  // A command over 1023 characters is refused; output 0 still fires.
  noWait->flag = false;
  // The blank is unquoted, so touch would get two names. Even a command cut to the limit would
  // create the file long, so its absence shows that nothing ran.
  parameters->text = (folder + "/long " + std::string(1100, 'x')).c_str();
  Fire(launch, ShellExecutePins::In::kRun);
  EXPECT_FALSE(Exists(folder + "/long"));
  EXPECT_EQ(sink->fired.size(), 3u);
  // "open" hands input 1 to the opener (here touch stands in for it), but not a text that reads as
  // an option.
  SetShellOpenProgram("/usr/bin/touch");
  file->text = "open";
  parameters->text = (folder + "/opened").c_str();
  Fire(launch, ShellExecutePins::In::kRun);
  EXPECT_TRUE(PumpUntil([&] { return Exists(folder + "/opened"); }, 5000));
  parameters->text = "-t";
  Fire(launch, ShellExecutePins::In::kRun);
  SetShellOpenProgram("");
  // The refused option text still fires output 0, giving one event for each of the five runs.
  EXPECT_EQ(sink->fired.size(), 5u);
}
