/*
 * Starts another program from text inputs. A run trigger reads them and passes them to Launch,
 * which takes one of three routes: the default opener, pkexec, or a direct start. On the last two,
 * SplitArguments turns the parameter text into separate argv entries and FindProgram turns the
 * name into a path before anything is spawned. The done output fires once Launch returns, also
 * when it refused the command.
 */
#include "io/system/InstShellExecute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "io/base/IoPins.h"
#include "platform/base/Process.h"
#include "platform/ui/dialogs/ShellOpen.h"

extern char** environ;

namespace SE = ShellExecutePins;

// Walks the text once, joining quoted and plain pieces that touch, so a"b c"'d' becomes the single
// argument ab cd. On an open quote the words found so far are still in the list, so a caller must
// check the result before using it.
bool SplitArguments(const std::string& text, std::vector<std::string>* arguments) {
  arguments->clear();
  std::string current;
  // Kept apart from current so that an empty pair of quotes yields an empty argument instead of
  // none.
  bool inWord = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == ' ' || c == '\t') {
      if (inWord) arguments->push_back(current);
      current.clear();
      inWord = false;
    } else if (c == '\'') {
      const size_t end = text.find('\'', k + 1);
      if (end == std::string::npos) return false;
      current += text.substr(k + 1, end - k - 1);
      inWord = true;
      k = end;
    } else if (c == '"') {
      inWord = true;
      for (++k;; ++k) {
        if (k >= text.size()) return false;
        if (text[k] == '"') break;
        // A backslash is dropped only before a double quote or another backslash, so "a\n" keeps
        // both of its characters.
        if (text[k] == '\\' && k + 1 < text.size() && (text[k + 1] == '"' || text[k + 1] == '\\')) ++k;
        current += text[k];
      }
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) arguments->push_back(current);
  return true;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string folder = rest.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // the current folder is never searched
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    // Folders usually carry the execute bit too, so access alone would accept a folder of that
    // name.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::string();
}

namespace {

// Starts the program without waiting; a thread of its own reaps it when it ends.
void SpawnDetached(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Closes every descriptor from 3 up in the child, so that it inherits none of this process's
  // open files or devices.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    // A child that nobody waits for stays behind as a zombie. The thread captures the pid by
    // value, as this function's locals may be gone when the program ends.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  }
  posix_spawn_file_actions_destroy(&actions);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CInstShellExecute::CInstShellExecute(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstShellExecute::L2R_TriggerId(TriggerId, int i) {
  if (i != SE::In::kRun) return;
  const std::string file = Cp1252ToUtf8(InString(this, SE::In::kFile, NewTriggerId()).GetString());
  const std::string parameters = Cp1252ToUtf8(InString(this, SE::In::kParameters, NewTriggerId()).GetString());
  const bool noWait = InBool(this, SE::In::kNoWait, NewTriggerId());
  Launch(file, parameters, noWait);
  FireOut(this, SE::Out::kDone, NewTriggerId());
}

void CInstShellExecute::Launch(const std::string& file, const std::string& parameters, bool noWait) {
  if (file.size() + 1 + parameters.size() > kMaxCommand) return;  // too long a command is refused
  if (file == "open") {
    // A text that reads as an option never reaches the opener.
    if (!parameters.empty() && parameters[0] != '-') ShellOpen(parameters);
    return;
  }
  std::vector<std::string> arguments;
  if (!SplitArguments(parameters, &arguments)) return;
  if (file.rfind("runas", 0) == 0) {
    // Position 5 is the first character after "runas", so "runas  id" gives "id", and "runas"
    // alone starts nothing.
    const size_t start = file.find_first_not_of(" \t", 5);
    if (start == std::string::npos) return;
    const std::string program = FindProgram(file.substr(start));
    const std::string pkexec = FindProgram("pkexec");
    if (program.empty() || pkexec.empty()) return;
    // pkexec is the program actually started, so the wanted program's path must come first among
    // its arguments, ahead of the user's own.
    arguments.insert(arguments.begin(), program);
    const size_t split = program.find_last_of('/');
    SpawnDetached(pkexec, arguments, split == std::string::npos ? std::string() : program.substr(0, split));
    return;
  }
  const std::string program = FindProgram(file);
  if (program.empty()) return;
  const size_t split = file.find_last_of("/\\");
  std::string folder = split == std::string::npos ? std::string() : file.substr(0, split);
  // A folder that does not exist would make the child's change of directory fail and the start
  // with it. Left empty, SpawnDetached adds no such step and the program starts in the current
  // folder.
  if (!IsFolder(folder)) folder.clear();
  if (noWait) {
    SpawnDetached(program, arguments, folder);
  } else {
    RunProcess(program, arguments, folder);
  }
}
