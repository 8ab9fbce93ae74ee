#pragma once
// Runs the test host's commands against one hosted plug-in. Each command answers one line of
// text; a failed command throws ScriptError with the reason.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/twhost/GuardedBuffer.h"
#include "tools/twhost/HostEditorWindow.h"
#include "tools/twhost/HostedPlugin.h"
#include "tools/xsession/ScriptText.h"

class ScriptRunner {
 public:
  using Args = std::vector<std::string>;

  ScriptRunner() = default;

  // Runs one command (words[0] is its name) and returns its result line.
  std::string Run(const Args& words);

  HostedPlugin& Host() { return m_host; }
  // One line per command with its form, for --help.
  static std::string CommandSummary();
  // Audio processing on a second thread (a fresh one per process command).
  void SetThreaded(bool on) { m_threaded = on; }

 private:
  using Handler = std::string (ScriptRunner::*)(const Args&);
  struct Command {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    Handler handler;
    const char* usage;
  };
  static const Command kCommands[];

  // Text buffer sizes handed to the plug-in for each kind of text.
  enum class TextKind { ParamText, ProgramName, EffectName, VendorProduct };
  size_t TextSize(TextKind kind) const;
  std::string GetText(VstInt32 opcode, VstInt32 index, TextKind kind, const char* what, VstIntPtr* answer = nullptr);
  void CheckGuards(const GuardedBuffer& buffer, const char* what) const;
  void RequireOpen() const;

  std::string Open(const Args& a);
  std::string Close(const Args& a);
  std::string SampleRate(const Args& a);
  std::string BlockSize(const Args& a);
  std::string Resume(const Args& a);
  std::string Suspend(const Args& a);
  std::string Midi(const Args& a);
  std::string Process(const Args& a);
  std::string Param(const Args& a);
  std::string Params(const Args& a);
  std::string Program(const Args& a);
  std::string Chunk(const Args& a);
  std::string CanDo(const Args& a);
  std::string Pin(const Args& a);
  std::string Speakers(const Args& a);
  std::string EffectName(const Args& a);
  std::string Vendor(const Args& a);
  std::string Product(const Args& a);
  std::string VendorVersion(const Args& a);
  std::string Category(const Args& a);
  std::string VstVersion(const Args& a);
  std::string Info(const Args& a);
  std::string Editor(const Args& a);
  std::string EditorWindowCommand(const Args& a);
  std::string Idle(const Args& a);
  std::string Processing(const Args& a);
  std::string HostSetting(const Args& a);
  std::string HostLog(const Args& a);
  std::string Thread(const Args& a);
  std::string Echo(const Args& a);
  std::string Resources(const Args& a);
  // wait MS: the host does nothing for MS milliseconds while the plug-in's own threads go on.
  std::string Wait(const Args& a);
  // cycles N PATH: open and close N times; with --full each cycle also resumes, processes with
  // MIDI, opens the editor in a window of twhost's own, clicks and drags in it, closes the
  // editor and suspends. Answers whether the plug-in had an editor to open.
  std::string Cycles(const Args& a);
  bool FullCycle(const std::string& path);
  // process N (with its options) while a second thread sets parameters and programs, again
  // until that thread has made a few changes of each kind.
  std::string Race(const Args& a);

  HostEditorWindow m_editorWindow;  // outlives the plug-in, whose editor lives inside it
  HostedPlugin m_host;
  bool m_threaded = false;
  size_t m_textSize = 0;  // 0: the sizes of TextSize's table
  uint64_t m_sineFrame = 0;
  std::vector<VstMidiEvent> m_pendingMidi;  // deltaFrames counts from the next process command
};

// Helpers shared with the tests of the script language.
int64_t ParseInteger(const std::string& text, const char* what);
double ParseNumber(const std::string& text, const char* what);
