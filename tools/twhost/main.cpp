// twhost: a VST 2 host for tests, driven by a script.
//
//   twhost SCRIPT|- [--var NAME=VALUE]... [--log FILE] [--thread] [--locale]
//
// Runs the script's commands in order (from standard input for "-"), printing one line per
// command, "NAME: RESULT"; stops with exit status 1 at the first failed command, which is
// reported on standard error with its line number. ${NAME} in the script is replaced by the
// value given with --var. --log writes every host callback to FILE; --thread runs audio
// processing on a second thread; --locale takes the user's locale from the environment before the
// plug-in loads, as GUI hosts do (numbers with a decimal comma under LC_NUMERIC=de_DE.UTF-8).
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "tools/xsession/ScriptText.h"
#include "tools/twhost/ScriptRunner.h"


namespace {

int Usage() {
  std::fprintf(stderr, "usage: twhost SCRIPT|- [--var NAME=VALUE]... [--log FILE] [--thread] [--locale]\n");
  return 2;
}

int Help() {
  std::printf("usage: twhost SCRIPT|- [--var NAME=VALUE]... [--log FILE] [--thread] [--locale]\n"
              "Script commands, one per line ('#' starts a comment, ${NAME} takes a --var value):\n%s"
              "process without --in feeds every input a 440 Hz sine at -6 dBFS (amplitude 0.501), continued from\n"
              "one process line to the next; --out of a plug-in without outputs is refused.\n",
              ScriptRunner::CommandSummary().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::string(argv[1]) == "--help") return Help();
  std::string scriptPath = argv[1];
  ScriptVariables variables;
  std::string logPath;
  bool threaded = false;
  bool userLocale = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--var" && i + 1 < argc) {
      std::string assignment = argv[++i];
      size_t eq = assignment.find('=');
      if (eq == std::string::npos || eq == 0) return Usage();
      variables[assignment.substr(0, eq)] = assignment.substr(eq + 1);
    } else if (a == "--log" && i + 1 < argc) {
      logPath = argv[++i];
    } else if (a == "--thread") {
      threaded = true;
    } else if (a == "--locale") {
      userLocale = true;
    } else {
      return Usage();
    }
  }

  std::ifstream file;
  std::istream* in = &std::cin;
  if (scriptPath != "-") {
    file.open(scriptPath);
    if (!file) {
      std::fprintf(stderr, "twhost: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    in = &file;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(nullptr, &std::fclose);
  if (!logPath.empty()) {
    log.reset(std::fopen(logPath.c_str(), "w"));
    if (!log) {
      std::fprintf(stderr, "twhost: cannot write %s\n", logPath.c_str());
      return 2;
    }
  }

  if (userLocale && !std::setlocale(LC_ALL, "")) {
    std::fprintf(stderr, "twhost: the locale the environment names is not installed\n");
    return 2;
  }
  auto runner = std::make_unique<ScriptRunner>();
  runner->Host().SetLogFile(log.get());
  runner->SetThreaded(threaded);
  std::string line;
  int lineNumber = 0;
  int status = 0;
  while (std::getline(*in, line)) {
    ++lineNumber;
    try {
      std::vector<std::string> words = SplitScriptLine(SubstituteVariables(line, variables));
      if (words.empty()) continue;
      std::string result = runner->Run(words);
      std::printf("%s: %s\n", words[0].c_str(), result.c_str());
      std::fflush(stdout);
    } catch (const std::exception& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "twhost: line %d: %s\n", lineNumber, e.what());
      status = 1;
      break;
    } catch (...) {
      std::fflush(stdout);
      std::fprintf(stderr, "twhost: line %d: the plug-in threw an exception into the host\n", lineNumber);
      status = 1;
      break;
    }
  }
  // The plug-in is closed before the log file.
  runner.reset();
  return status;
}
