#pragma once
// What kind of program the process runs as, and which audio device back end runs. Start-up sets
// the run mode; the engine's audio devices set the driver state under the audio lock.
#include <atomic>
#include <cstdint>

enum class ERunMode : int32_t {
  Editor = 0,      // the editing application
  RunTime1 = 1,    // the other exported run times, which behave like the plug-in here
  Vst2Plugin = 2,  // an exported VST 2 plug-in
  RunTime3 = 3,
};

// Every new plug-in instance sets it again while other instances run.
extern std::atomic<ERunMode> RunMode;

// Sets the run mode and hands the floors below the engine what follows from it: whether
// band-limited wave tables are filled in the background, whether symbols get their drawn
// labels, and whether the theme reads the user's setting files (all only in the editor).
void SetRunMode(ERunMode mode);

inline bool IsEditorRunMode() { return RunMode == ERunMode::Editor; }
// Every exported run time (all modes but the editor).
inline bool IsExportedRunTime() { return RunMode != ERunMode::Editor; }
// The plug-in run times.
inline bool IsPluginRunTime() { return RunMode == ERunMode::Vst2Plugin || RunMode == ERunMode::RunTime3; }

enum class EAudioDriverState : int32_t {
  Stopped = 0,
  DirectSound = 1,
  Asio = 2,
};

extern EAudioDriverState AudioDriverState;
