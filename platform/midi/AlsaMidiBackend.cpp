/*
 * Lists the sequencer ports of other clients once, in the constructor, and opens them later by
 * their index in those lists. An opened input owns a sequencer connection and a thread: the thread
 * polls, decodes events to MIDI bytes and feeds them to the inherited m_stream, which calls the
 * callback on that thread. An opened output works on the caller's thread: it turns each message
 * into an event and sends it at once to the subscribed device port. Handles are deleted through
 * Close and release their connection in the destructor.
 */
#include "platform/midi/AlsaMidiBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/base/AlsaApi.h"
#include "platform/midi/MidiInputStream.h"

namespace {

constexpr const char* kClientName = "Tarnwick";
// Sizes the decoder, the encoder and the stack array that Run decodes into.
constexpr long kDecodeBuffer = 1024;

// A sequencer connection with one port of our own, subscribed to or from a device port.
int OpenConnection(int streams, const CAlsaMidiBackend::Port& device, bool input, snd_seq_t** seqOut, int* portOut) {
  // The out parameters are set only on success. Each failure after the open closes the connection
  // first, so a caller that gets a negative code has nothing to release.
  snd_seq_t* seq = nullptr;
  int err = Alsa().snd_seq_open(&seq, "default", streams, 0);
  if (err < 0) return err;
  Alsa().snd_seq_set_client_name(seq, kClientName);
  // The capabilities are seen from the other client: a device writes into our input port, and
  // reads from our output port.
  const unsigned caps = input ? (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
                              : (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
  const int port = Alsa().snd_seq_create_simple_port(seq, kClientName, caps, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) {
    Alsa().snd_seq_close(seq);
    return port;
  }
  err = input ? Alsa().snd_seq_connect_from(seq, port, device.client, device.port)
              : Alsa().snd_seq_connect_to(seq, port, device.client, device.port);
  if (err < 0) {
    Alsa().snd_seq_close(seq);
    return err;
  }
  *seqOut = seq;
  *portOut = port;
  return 0;
}

// Owns the connection, the decoder, the wake descriptor and the thread.
class CAlsaInHandle : public CStreamMidiInHandle {
 public:
  CAlsaInHandle(snd_seq_t* seq, MidiInCallback callback, void* instance)
      : CStreamMidiInHandle(callback, instance), m_seq(seq) {
    // Lets the destructor end a poll at once. If it can't be made it stays -1, which poll ignores,
    // and the thread then sees m_stop after at most one time-out.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Alsa().snd_midi_event_new(kDecodeBuffer, &m_decoder);
    // Makes the decoder write the status byte of every message. The stream forgets its running
    // status on Stop, so data bytes relying on an earlier status would be reported as errors after
    // a restart.
    if (m_decoder) Alsa().snd_midi_event_no_status(m_decoder, 1);
    // Without this, the inner read loop in Run would block once the queue is empty and would not
    // get back to checking m_stop.
    Alsa().snd_seq_nonblock(m_seq, 1);
    // Started last, because Run uses the decoder, the wake descriptor and the non-blocking mode
    // set up above.
    m_thread = std::thread([this] { Run(); });
  }
  ~CAlsaInHandle() override {
    // Set before the wake-up is written, so that the woken thread finds it true.
    m_stop = true;
    const uint64_t one = 1;
    if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0) {
      // The thread then ends at its next poll time-out.
    }
    // The thread uses the decoder, the connection and the base class's stream, so it has to end
    // before any of them goes.
    if (m_thread.joinable()) m_thread.join();
    if (m_decoder) Alsa().snd_midi_event_free(m_decoder);
    Alsa().snd_seq_close(m_seq);
    if (m_wake >= 0) close(m_wake);
  }
 private:
  void Run() {
    const int n = Alsa().snd_seq_poll_descriptors_count(m_seq, POLLIN);
    // Slot 0 is the wake descriptor and the sequencer's follow it: with n = 2 there are three
    // entries, the last two filled from fds.data() + 1.
    std::vector<pollfd> fds(static_cast<size_t>(n > 0 ? n : 0) + 1);
    fds[0] = {m_wake, POLLIN, 0};
    if (n > 0) Alsa().snd_seq_poll_descriptors(m_seq, fds.data() + 1, static_cast<unsigned>(n), POLLIN);
    unsigned char bytes[kDecodeBuffer];
    while (!m_stop) {
      // A signal (EINTR) or a time-out is harmless: the read below then finds nothing, or whatever
      // is already queued.
      if (poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
      if (m_stop) break;
      snd_seq_event_t* ev = nullptr;
      // Empties the queue before polling again; a negative result, such as that of an empty queue,
      // ends the loop.
      while (Alsa().snd_seq_event_input(m_seq, &ev) >= 0 && ev) {
        // Events are still taken off the queue without a decoder; otherwise poll would keep
        // returning at once.
        if (!m_decoder) continue;
        // Events that have no MIDI byte form give no positive count and are passed over.
        const long count = Alsa().snd_midi_event_decode(m_decoder, bytes, sizeof bytes, ev);
        if (count > 0) m_stream.Feed(bytes, static_cast<size_t>(count));
      }
    }
  }

  snd_seq_t* m_seq;
  snd_midi_event_t* m_decoder = nullptr;
  int m_wake = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Owns its connection and encoder. Messages go out, and the done callback runs, on the thread that
// calls it.
class CAlsaOutHandle : public IMidiOutHandle {
 public:
  CAlsaOutHandle(snd_seq_t* seq, int port, MidiOutCallback callback, void* instance)
      : m_seq(seq), m_port(port), m_callback(callback), m_instance(instance) {
    Alsa().snd_midi_event_new(kDecodeBuffer, &m_encoder);
  }
  ~CAlsaOutHandle() override {
    if (m_encoder) Alsa().snd_midi_event_free(m_encoder);
    Alsa().snd_seq_close(m_seq);
  }
  // The status is in the lowest byte and the data bytes follow: 0x643C90 gives 90 3C 64. Without a
  // status byte the message is refused, as running status isn't accepted here.
  int ShortMsg(uint32_t packed) override {
    const uint8_t status = static_cast<uint8_t>(packed & 0xFF);
    if (status < 0x80 || !m_encoder) return kMidiErrInvalidParam;
    unsigned char bytes[3] = {status, static_cast<unsigned char>((packed >> 8) & 0x7F),
                              static_cast<unsigned char>((packed >> 16) & 0x7F)};
    // Each call carries a whole message, so nothing left in the encoder from an earlier one may
    // join it.
    Alsa().snd_midi_event_reset_encode(m_encoder);
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // Only the bytes the status calls for are encoded: two for 0xC0, three for 0x90.
    const long used = Alsa().snd_midi_event_encode(m_encoder, bytes, 1 + MidiDataByteCount(status), &ev);
    if (used < 0) return static_cast<int>(used);
    // The encoder made no complete event of these bytes, so there is nothing to send.
    if (ev.type == SND_SEQ_EVENT_NONE) return kMidiErrInvalidParam;
    return Send(&ev);
  }
  int LongMsg(SMidiLongBuffer* buffer) override {
    if (!buffer || !buffer->data || buffer->length == 0) return kMidiErrInvalidParam;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // The event only points at the caller's data, which must stay valid until Send returns.
    snd_seq_ev_set_sysex(&ev, buffer->length, buffer->data);
    const int err = Send(&ev);
    if (err != kMidiNoError) return err;
    // Sent directly: the bytes are no longer needed.
    buffer->flags = kMidiBufferDone;
    // Runs before LongMsg returns. After a failed send there is neither a flag nor a notice, only
    // the error code.
    if (m_callback) m_callback(m_instance, kMidiOutDone, reinterpret_cast<uintptr_t>(buffer));
    return kMidiNoError;
  }
  int Close() override {
    delete this;
    return kMidiNoError;
  }

 private:
  int Send(snd_seq_event_t* ev) {
    // Addressed to the port's subscribers, which is how the event reaches the device that
    // OpenConnection connected. Direct output skips both the queue and the output buffer, so no
    // drain call is needed.
    snd_seq_ev_set_source(ev, m_port);
    snd_seq_ev_set_subs(ev);
    snd_seq_ev_set_direct(ev);
    const int err = Alsa().snd_seq_event_output_direct(m_seq, ev);
    // A successful call may return a positive byte count, which must not pass for a result code.
    return err < 0 ? err : kMidiNoError;
  }

  snd_seq_t* m_seq;
  int m_port;
  snd_midi_event_t* m_encoder = nullptr;
  MidiOutCallback m_callback;
  void* m_instance;
};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

CAlsaMidiBackend::CAlsaMidiBackend() {
  snd_seq_t* seq = nullptr;
  // Without the library there are no devices (its refusal is in the debug output).
  if (!OpenAlsaLibrary()) return;
  // A machine without sound devices is no error worth a line on stderr.
  Alsa().snd_lib_error_set_handler(&IgnoreAlsaError);
  // If this fails both lists stay empty, so every later open answers kMidiErrBadDevice.
  const int err = Alsa().snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  Alsa().snd_lib_error_set_handler(nullptr);
  if (err < 0) return;
  m_available = true;
  const int self = Alsa().snd_seq_client_id(seq);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  TW_ALSA_ALLOCA(snd_seq_client_info, &client);
  TW_ALSA_ALLOCA(snd_seq_port_info, &port);
  // The query looks for the next higher number, so -1 starts before the first client; the same
  // goes for the ports below.
  Alsa().snd_seq_client_info_set_client(client, -1);
  while (Alsa().snd_seq_query_next_client(seq, client) >= 0) {
    const int id = Alsa().snd_seq_client_info_get_client(client);
    if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
    Alsa().snd_seq_port_info_set_client(port, id);
    Alsa().snd_seq_port_info_set_port(port, -1);
    while (Alsa().snd_seq_query_next_port(seq, port) >= 0) {
      const unsigned caps = Alsa().snd_seq_port_info_get_capability(port);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      Port p{id, Alsa().snd_seq_port_info_get_port(port), Alsa().snd_seq_port_info_get_name(port)};
      // A port needs both bits, the access itself and the right to subscribe to it. A port that
      // qualifies both ways is in both lists, often under different indexes.
      const unsigned in = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
      const unsigned out = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      if ((caps & in) == in) m_inputs.push_back(p);
      if ((caps & out) == out) m_outputs.push_back(p);
    }
  }
  // This connection served only for listing. A device that has gone since then keeps its index,
  // and opening it fails with the library's negative code.
  Alsa().snd_seq_close(seq);
}

int CAlsaMidiBackend::GetInputName(int index, std::string& name) {
  if (index < 0 || index >= GetInputCount()) return kMidiErrBadDevice;
  name = m_inputs[index].name;
  return kMidiNoError;
}

int CAlsaMidiBackend::GetOutputName(int index, std::string& name) {
  if (index < 0 || index >= GetOutputCount()) return kMidiErrBadDevice;
  name = m_outputs[index].name;
  return kMidiNoError;
}

int CAlsaMidiBackend::OpenInput(int index, MidiInCallback callback, void* instance, IMidiInHandle** handle) {
  if (!handle) return kMidiErrInvalidParam;
  *handle = nullptr;
  if (index < 0 || index >= GetInputCount()) return kMidiErrBadDevice;
  snd_seq_t* seq = nullptr;
  int port = 0;
  if (int err = OpenConnection(SND_SEQ_OPEN_INPUT, m_inputs[index], true, &seq, &port); err < 0) return err;
  *handle = new CAlsaInHandle(seq, callback, instance);
  // Sent on the caller's thread, after the handle has been stored.
  if (callback) callback(instance, kMidiInOpen, 0);
  return kMidiNoError;
}

int CAlsaMidiBackend::OpenOutput(int index, MidiOutCallback callback, void* instance, IMidiOutHandle** handle) {
  if (!handle) return kMidiErrInvalidParam;
  *handle = nullptr;
  if (index < 0 || index >= GetOutputCount()) return kMidiErrBadDevice;
  snd_seq_t* seq = nullptr;
  int port = 0;
  if (int err = OpenConnection(SND_SEQ_OPEN_OUTPUT, m_outputs[index], false, &seq, &port); err < 0) return err;
  *handle = new CAlsaOutHandle(seq, port, callback, instance);
  return kMidiNoError;
}
