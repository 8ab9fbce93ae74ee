#pragma once
// Starting another program: always by its path with an argument vector (never through a shell),
// its standard output and (unless dropped) standard error captured into one text.
#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
  bool started = false;   // false when the program could not be started
  int exitStatus = -1;    // the exit code, or -1 when it ended by a signal or did not start
  std::string output;     // standard output and standard error as they arrived
};

// Runs `program` (a path; no search along PATH) with `arguments` as argv[1...]. The working
// folder is `workingFolder` when not empty, else the caller's. Standard input reads nothing.
// `idle`, when given, is called after each piece of output and about every 50 ms while the
// program is silent (to keep a message loop turning). Blocks until the program has ended and its output is read.
// With `dropErrors`, standard error goes to /dev/null and the output holds standard output only.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder = std::string(),
                         const std::function<void()>& idle = nullptr, bool dropErrors = false);
