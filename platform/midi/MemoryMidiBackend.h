#pragma once
// A MIDI back end without hardware: named input and output devices held in memory. What an
// output sends is written as a byte stream (with running status, as on a cable) and, when the
// output is looped to an input, fed into that input. Tests feed inputs with bytes of their own
// and make calls fail on purpose.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiInputStream.h"

class CMemoryMidiBackend : public IMidiBackend {
 public:
  CMemoryMidiBackend(std::vector<std::string> inputs, std::vector<std::string> outputs);
  ~CMemoryMidiBackend() override;

  int GetInputCount() override;
  int GetOutputCount() override;
  int GetInputName(int index, std::string& name) override;
  int GetOutputName(int index, std::string& name) override;
  int OpenInput(int index, MidiInCallback callback, void* instance, IMidiInHandle** handle) override;
  int OpenOutput(int index, MidiOutCallback callback, void* instance, IMidiOutHandle** handle) override;

  // Bytes written by output index go on into input index (-1 ends the loop).
  void Loop(int output, int input);
  // Feeds bytes into an open input as its device would; false when the input is not open.
  bool FeedInput(int input, const std::vector<uint8_t>& bytes);
  // Every byte an output has sent so far.
  std::vector<uint8_t> SentBytes(int output) const;
  bool IsInputOpen(int input) const;
  bool IsOutputOpen(int output) const;
  int OpenInputCount() const;
  int OpenOutputCount() const;
  // Whether the back end still holds a long output buffer it has not reported done.
  int PendingLongOutputs() const;
  // Failure injection: the next call of that kind answers code (0 stops the injection).
  void FailOpenInput(int code) { m_failOpenInput = code; }
  void FailOpenOutput(int code) { m_failOpenOutput = code; }
  void FailAddBuffer(int code) { m_failAddBuffer = code; }
  void FailShortMsg(int code) { m_failShortMsg = code; }
  void FailStart(int code) { m_failStart = code; }
  // While held, long output messages are sent (their bytes read) and reported done only at
  // ReleaseLongOutputs; closing the output drops them unsent.
  void HoldLongOutputs(bool hold) { m_holdLong = hold; }
  void ReleaseLongOutputs();

 private:
  class CInHandle;
  class COutHandle;
  friend class CInHandle;
  friend class COutHandle;
  void Write(int output, const uint8_t* bytes, size_t count);

  std::vector<std::string> m_inputNames;
  std::vector<std::string> m_outputNames;
  mutable std::recursive_mutex m_mutex;
  std::map<int, CInHandle*> m_openInputs;
  std::map<int, COutHandle*> m_openOutputs;
  std::map<int, int> m_loops;
  std::map<int, std::vector<uint8_t>> m_sent;
  struct PendingLong {
    COutHandle* handle;
    SMidiLongBuffer* buffer;
  };
  std::vector<PendingLong> m_pendingLong;
  int m_failOpenInput = 0;
  int m_failOpenOutput = 0;
  int m_failAddBuffer = 0;
  int m_failShortMsg = 0;
  int m_failStart = 0;
  bool m_holdLong = false;
};
