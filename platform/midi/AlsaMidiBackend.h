#pragma once
// The system's MIDI devices through the ALSA sequencer. Devices are the sequencer ports of other
// clients that can be read from (inputs) or written to (outputs), listed once when the back end
// is made. Each open device has a sequencer connection of its own; an input has a thread that
// decodes incoming events into bytes for its input stream.
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

class CAlsaMidiBackend : public IMidiBackend {
 public:
  CAlsaMidiBackend();
  ~CAlsaMidiBackend() override = default;

  // False when the sequencer could not be opened (no sound devices): no devices then.
  bool IsAvailable() const { return m_available; }

  int GetInputCount() override { return static_cast<int>(m_inputs.size()); }
  int GetOutputCount() override { return static_cast<int>(m_outputs.size()); }
  int GetInputName(int index, std::string& name) override;
  int GetOutputName(int index, std::string& name) override;
  int OpenInput(int index, MidiInCallback callback, void* instance, IMidiInHandle** handle) override;
  int OpenOutput(int index, MidiOutCallback callback, void* instance, IMidiOutHandle** handle) override;

  struct Port {
    int client;
    int port;
    std::string name;
  };

 private:
  bool m_available = false;
  std::vector<Port> m_inputs;
  std::vector<Port> m_outputs;
};
