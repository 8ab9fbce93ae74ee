#pragma once
// Runs a twio script: one component in a fresh headless engine, value sources linked to its inputs
// as the editor links them, a sink on its outputs that prints every firing, and the UI loop driven
// on the real clock.
#include <istream>
#include <map>
#include <memory>
#include <string>

class CConnectorIn;
class CInst;
class CSynth;
class CTwioSource;
class CTwioSink;

class CIoScript {
 public:
  CIoScript();
  ~CIoScript();
  // Runs the script; answers the exit status (0 done, 1 a failed line, 2 a type not built).
  int Run(std::istream& script);

 private:
  // Each answers false with a reason (or sets m_exit for a type not built).
  bool Execute(const std::string& line, std::string* reason);
  bool New(int type, std::string* reason);
  bool Set(int input, const std::string& value, bool fire, std::string* reason);
  bool Trigger(int input, std::string* reason);
  bool Print(int output, std::string* text, std::string* reason);
  bool Pixel(int output, int x, int y, std::string* reason);
  bool Save(int output, const std::string& file, std::string* reason);
  bool Wait(int output, const std::string& value, int ms, std::string* reason);
  bool Audio(double seconds, const std::string& file, int blockFrames, std::string* reason);
  // Links a new source to the input as the editor would; true when the link change triggered it.
  bool LinkSource(CTwioSource* source, CConnectorIn* in);
  void Pump(int ms);
  void DropEngine();
  void PrintFiring(int output, unsigned id);

  std::unique_ptr<CSynth> m_synth;
  CInst* m_inst = nullptr;
  CTwioSink* m_sink = nullptr;
  std::map<int, CTwioSource*> m_sources;
  std::map<int, int> m_fireCounts;
  int m_exit = 0;
};
