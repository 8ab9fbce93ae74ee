// The link half of the I/O board component: choosing USB or Bluetooth, finding and opening the
// board, pumping commands and replies, the watchdogs and the connected-board list.
#include <cstdlib>

#include "engine/core/EngineSettings.h"
#include "io/base/IoPins.h"
#include "io/board/BoardHex.h"
#include "io/board/InstBrackenbox.h"
#include "io/serial/InstComPortString.h"

namespace BP = BoardPins;

namespace {

constexpr const char* kProductWord = "Brackenbox";
constexpr const char* kMaker = "Ombrevik";
// Ends each Bluetooth command and also marks the end of a received reply set.
constexpr const char* kTerminator = "2345";
// Counted in hexadecimal characters, so it holds 32768 bytes.
constexpr size_t kMaxReceiveBuffer = 65536;
constexpr int kSerialTypeId = 586;

// Shared by every board on Bluetooth: one command leaves every fourth tick, and declarations wait
// 50 ticks after a link comes up.
int g_sendPacer = 0;
int g_flushDelay = 0;

}  // namespace

CInstBrackenbox::CInstBrackenbox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstHID(typeId, synth, parent, x, y) {
  // The Bluetooth link: a serial component of our own that belongs to no module.
  m_serial = std::make_unique<CInstComPortString>(kSerialTypeId, synth, nullptr, 0, 0);
  m_serial->SetDefaultBaud(115200);
  m_serial->SetHexMode(true);
  m_serial->SetLogging(false);
  // The callback keeps a plain pointer to this board. That holds because the board owns the serial
  // component and destroys it in its own destructor.
  m_serial->SetReceiver([this](const CString& hex) { AppendReceived(hex); });
}

CInstBrackenbox::~CInstBrackenbox() {
  // Leaves the shared list first, so that no module can look up a board that is being destroyed.
  Unregister();
  // The serial component counts among the engine's serial ports while the board is in place.
  if (m_serialCounted) m_serial->OnRemove();
  m_serial.reset();
}

void CInstBrackenbox::OnRemove() {
  CInstHID::OnRemove();
  if (m_serialCounted) m_serial->OnRemove();
  // The flag keeps OnRemove and OnInsert of the serial component in pairs: a board removed and
  // then destroyed takes it out of the count once.
  m_serialCounted = false;
  m_serial->ClearSendQueue();
  // With no port number BluetoothTick stops trying to reopen the port of a removed board.
  m_comPort = -1;
  Unregister();
}

void CInstBrackenbox::OnInsert() {
  CInstHID::OnInsert();
  if (!m_serialCounted) m_serial->OnInsert();
  m_serialCounted = true;
}

void CInstBrackenbox::Register() { m_boardNumber = Boards().Add(this); }

void CInstBrackenbox::Unregister() {
  Boards().Remove(this);
  m_boardNumber = 0;
}

bool CInstBrackenbox::SerialConnected() { return m_serial && m_serial->IsPortOpen(); }

void CInstBrackenbox::Connect() {
  CString port = InString(this, BP::In::kPort, NewTriggerId());
  const std::string text = port.str();
  // Text starting with "COM" selects Bluetooth, and the digits after it are the port: "COM7" opens
  // port 7. Other text, even empty, selects USB.
  m_linkMode = text.compare(0, 3, "COM") == 0 ? kBluetooth : kUsb;
  m_comPort = -1;
  if (m_linkMode == kBluetooth) {
    m_comPort = std::atoi(text.c_str() + 3);
    m_serial->OpenPort(m_comPort);
    FireOut(this, BP::Out::kStatus, NewTriggerId());
    // The port may still be opening here, so BluetoothTick finishes the connection once it is
    // open.
    return;
  }
  RefreshDeviceList();
  const size_t wordLength = std::string(kProductWord).size();
  int boards = 0;
  int chosen = -1;
  std::string name;
  for (size_t k = 0; k < Products().size() && chosen < 0; ++k) {
    const std::string& product = Products()[k].str();
    if (product.compare(0, wordLength, kProductWord) != 0 || Makers()[k].str() != kMaker) continue;
    // Skips the product word and one separator: "Brackenbox X12" gives "X12". A product with
    // nothing after the word has an empty name.
    const std::string boardName = product.size() > wordLength + 1 ? product.substr(wordLength + 1, 24) : "";
    // A single digit picks a board by its place among matching devices, counting from 0 and
    // ignoring other HID devices. With two boards present, "1" takes the second.
    const bool byCount = text.size() == 1 && text[0] >= '0' && text[0] <= '9' && text[0] - '0' == boards;
    if (text.empty() || byCount || text == boardName) {
      chosen = static_cast<int>(k);
      name = boardName;
    }
    ++boards;
  }
  if (chosen >= 0) {
    m_lRefresh = true;
    m_lCountdown = 0;
    OpenByPosition(chosen);
  }
  if (IsConnected()) {
    m_deviceName = name;
    IEngineSettings& settings = EngineSettings();
    // Writes the setting only when the name has changed.
    if (settings.GetBrackenbox().str() != name) settings.SetBrackenbox(CString(name.c_str()));
  }
  OnConnected();
}

void CInstBrackenbox::Disconnect() {
  m_hardwareRevision = -1;
  if (m_linkMode == kBluetooth) {
    if (SerialConnected()) {
      m_serial->ClosePort();
      m_serial->ClearSendQueue();
      OnDisconnected();
    }
    // Done even when the port never opened, so an attempt that failed also ends as not connected.
    SetConnected(false);
    FireOut(this, BP::Out::kConnected, NewTriggerId());
  } else if (Device().IsOpen()) {
    // Names the base version because the override runs OnDisconnected itself, and the next line
    // would then run it twice.
    CInstHID::CloseDevice();
    OnDisconnected();
  }
}

// Brings a fresh link up to date, and does nothing if opening failed. Register must run before the
// port outputs fire, because their values contain the board number it assigns.
void CInstBrackenbox::OnConnected() {
  if (!IsConnected()) return;
  if (m_attention) {
    m_attention = false;
    Repaint();
  }
  SendCommand("2356");
  SendCommand("2352");
  Register();
  for (int o = BP::Out::kZuver1; o <= BP::Out::kZuver4; ++o) FireOut(this, o, NewTriggerId());
  // One id serves all inputs, so the eight S inputs produce a single block instead of eight.
  const TriggerId id = NewTriggerId();
  for (int i = BP::In::kL1; i < GetInputCount(); ++i) HandleInput(id, i);
}

void CInstBrackenbox::OnDisconnected() {
  // Sets the board number to 0 before the outputs fire below, so modules that read them no longer
  // find this board.
  Unregister();
  m_firmwareMajor = m_firmwareMinor = m_zuverSupported = 0;
  m_deviceName.clear();
  // Clearing m_registered lets BluetoothTick run OnConnected again for the next link.
  m_registered = m_ready = false;
  for (int k = 0; k < 4; ++k) {
    m_portKinds[k] = -1;
    m_clawInUse[k] = m_clawShared[k] = false;
  }
  m_zPort = -1;
  m_hardwareRevision = -1;
  const TriggerId id = NewTriggerId();
  FireOut(this, BP::Out::kStatus, id);
  for (int o = BP::Out::kZuver1; o <= BP::Out::kZuver4; ++o) FireOut(this, o, id);
}

void CInstBrackenbox::CloseDevice() {
  if (!IsDeviceOpen()) return;
  CInstHID::CloseDevice();
  OnDisconnected();
}

bool CInstBrackenbox::IsDeviceOpen() {
  if (m_linkMode == kUsb) return Device().IsOpen();
  if (m_linkMode == kBluetooth) return SerialConnected();
  return false;
}

// On Bluetooth, true means the text was queued; BluetoothTick sends it later, one entry at a time.
bool CInstBrackenbox::SendCommand(const std::string& text) {
  if (m_linkMode == kUsb) return SendReport(text);
  if (m_linkMode != kBluetooth) return false;
  m_btQueue.push_back(text + kTerminator);
  return true;
}

void CInstBrackenbox::RemoveQueuedCommands(const std::string& text) {
  if (m_linkMode == kUsb) {
    Device().RemoveQueued(text);
    return;
  }
  for (auto it = m_btQueue.begin(); it != m_btQueue.end();) {
    // Drops each entry that contains the text anywhere, as a whole. Removing "2353" therefore also
    // removes the P command at the front of an S block.
    it = it->find(text) != std::string::npos ? m_btQueue.erase(it) : it + 1;
  }
}

std::string CInstBrackenbox::ReadLastReport() {
  if (m_linkMode == kUsb) return Device().GetLastReport();
  const size_t n = m_received.size();
  // Hands over nothing until the buffer ends with the terminator, and keeps a partial set for
  // later chunks. "2342052345" gives "234205". If several sets have piled up they come out
  // together, and OnReport steps over the terminators between them.
  if (n < 4 || m_received.compare(n - 4, 4, kTerminator) != 0) return std::string();
  std::string reply = m_received.substr(0, n - 4);
  m_received.clear();
  return reply;
}

void CInstBrackenbox::AppendReceived(const CString& hex) {
  m_received += hex.str();
  // A board that never ends its reply set cannot make the buffer grow without bound.
  if (m_received.size() > kMaxReceiveBuffer) m_received.erase(0, m_received.size() - kMaxReceiveBuffer);
  ++m_chunks;
}

void CInstBrackenbox::AppendPending(const std::string& declaration) {
  // Modules may declare themselves repeatedly before the text goes out, so a declaration already
  // waiting is not added again.
  if (m_pending.find(declaration) == std::string::npos) m_pending += declaration;
}

void CInstBrackenbox::AfterPoll() {
  if (m_linkMode == kUsb) {
    if (!m_pending.empty()) SendCommand(m_pending);
    m_pending.clear();
    const int n = Device().GetReadCount();
    // Counts polls in a row without a new read. Any news resets it, so the link is given up at the
    // 51st silent poll.
    m_stall = n == m_lastCount ? m_stall + 1 : 0;
    m_lastCount = n;
    if (m_stall > kUsbStallPolls) {
      // The next tick closes the device; the badge shows why.
      Device().MarkReadFailed();
      m_attention = true;
      Repaint();
    }
  } else if (m_linkMode == kBluetooth && IsConnected()) {
    m_stall = m_chunks == m_lastCount ? m_stall + 1 : 0;
    m_lastCount = m_chunks;
    // A port that is still connecting is left alone, as restarting it would begin the attempt
    // again.
    if (m_stall > kBluetoothStallPolls && IsDeviceOpen() && !m_serial->IsConnecting()) {
      Disconnect();
      m_stall = 0;
      m_lRefresh = false;
      Connect();
    }
  }
  // Sends the L mask twice after a USB open. The countdown rises from 0 to 350, the next poll
  // sends and sets -1, and the poll after that sends once more and stops.
  if (m_lRefresh) {
    if (m_lCountdown == kLRefreshPolls) {
      m_lCountdown = -1;
      SendCommand("234C" + HexByte(m_lMask));
    } else if (m_lCountdown != -1) {
      ++m_lCountdown;
    } else {
      m_lRefresh = false;
      SendCommand("234C" + HexByte(m_lMask));
    }
  }
}

void CInstBrackenbox::OnTick() {
  PollDevice();
  if (m_linkMode == kBluetooth) BluetoothTick();
}

void CInstBrackenbox::BluetoothTick() {
  if (++g_sendPacer > 3) {
    g_sendPacer = 0;
    // A lost port is reopened here, at most once every four pacer steps and not while an attempt
    // is running. Queued commands wait until it is open.
    if (m_comPort >= 0 && !SerialConnected()) {
      if (!m_serial->IsConnecting()) m_serial->OpenPort(m_comPort);
    } else if (SerialConnected() && !m_btQueue.empty()) {
      m_serial->QueueText(CString(m_btQueue.front().c_str()));
      m_btQueue.pop_front();
    }
  }
  // Pending declarations also need m_ready, which is set only after OnConnected has run, so they
  // follow its first commands into the queue.
  if (++g_flushDelay > 50 && m_ready) {
    if (!m_pending.empty()) SendCommand(m_pending);
    m_pending.clear();
  }
  if (SerialConnected() && !IsConnected()) {
    // Must precede OnConnected, which returns at once while the connected flag is false.
    SetConnected(true);
    if (!m_registered) {
      OnConnected();
      m_registered = m_ready = true;
      g_sendPacer = g_flushDelay = 0;
    }
    FireOut(this, BP::Out::kConnected, NewTriggerId());
    FireOut(this, BP::Out::kStatus, NewTriggerId());
  }
}
