#pragma once
// Running the desktop's `zenity` dialog program for the dialog services (colour, file, folder).
// It is started with posix_spawn and an argument vector (never through a shell); its standard
// output is collected while the UI loop keeps turning, so windows still paint and timers run.
#include <optional>
#include <string>
#include <vector>

// True when a display is named ($DISPLAY) and the zenity program is present and executable.
bool ZenityAvailable();
// Why zenity cannot run now, as a sentence for the user ("" when it can).
std::string ZenityUnavailableReason();

// Runs zenity with `args` as argv[1...] (for example {"--color-selection"}). Answers its standard
// output with one trailing newline removed when it exits with status 0; nullopt when the user
// cancelled, the program failed or zenity is not available. Call it on the UI thread.
std::optional<std::string> RunZenity(const std::vector<std::string>& args);
// The same; when it gives nullopt for another reason than the user's Cancel (exit status 1),
// *failure says why.
std::optional<std::string> RunZenity(const std::vector<std::string>& args, std::string* failure);

// The program path used (an absolute path); empty restores the default, /usr/bin/zenity.
void SetZenityProgram(const std::string& path);
