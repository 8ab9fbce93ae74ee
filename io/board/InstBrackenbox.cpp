/*
 * Turns input triggers into hexadecimal text commands and walks the board's replies back into
 * output values. Triggers enter at L2R_TriggerId, which either restarts the link or passes them to
 * HandleInput, and the resulting text leaves through SendCommand. In the other direction OnReport
 * caches the values of each reply and fires outputs, and the R2L methods answer from that cache.
 * Claw claims, the Z reservation and the port data are shared with the module components, which
 * reach them through the methods near the end.
 */
#include "io/board/InstBrackenbox.h"

#include <algorithm>

#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/support/TextHelpers.h"
#include "io/base/IoPins.h"
#include "io/board/BoardBadge.h"
#include "io/board/BoardHex.h"
#include "io/serial/InstComPortString.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace BP = BoardPins;

// A function-local static is built on first use, so the list exists whichever board asks first.
CSlotList<CInstBrackenbox>& CInstBrackenbox::Boards() {
  static CSlotList<CInstBrackenbox> boards;
  return boards;
}

// Kinds outside 0 to 13 give 0, as do the kinds without data. OnReport uses the result both to
// step over a C reply and to decide whether to store it: kind 7 carries 3 bytes, kind 6 none, so
// the latter leaves the port untouched.
int CInstBrackenbox::PayloadBytes(int kind) {
  static const int kBytes[] = {0, 0, 2, 0, 4, 4, 0, 3, 1, 2, 6, 4, 2, 0};
  return kind >= 0 && kind < 14 ? kBytes[kind] : 0;
}

// Uses 5 in the top byte, one past the four claw numbers, so the value cannot be mistaken for a
// claw of the same board. Board 3 gives 83886083.
int32_t CInstBrackenbox::ExtId() const { return (5 << 24) + m_boardNumber; }

bool CInstBrackenbox::R2L_GetBoolean(TriggerId, int o) {
  if (o == BP::Out::kConnected) return IsConnected();
  if (o >= BP::Out::kB1 && o <= BP::Out::kB4) return m_b[o - BP::Out::kB1];
  if (o >= BP::Out::kD1 && o <= BP::Out::kD4) return m_d[o - BP::Out::kD1];
  return false;
}

int32_t CInstBrackenbox::R2L_GetInt(TriggerId, int o) {
  if (o == BP::Out::kStatus) return ExtId();
  // The claw number goes in the top byte and the board number below it: the second port of board 3
  // reads (2 << 24) + 3 = 33554435.
  if (o >= BP::Out::kZuver1 && o <= BP::Out::kZuver4) return ((o - BP::Out::kZuver1 + 1) << 24) + m_boardNumber;
  // The fifth A value answers at output 10 (also D input 1's output), as the board's users expect.
  if (o >= BP::Out::kA1 && o <= BP::Out::kA1 + 4) return m_a[o - BP::Out::kA1];
  return 0;
}

CString CInstBrackenbox::R2L_GetString(TriggerId, int o) {
  if (o != BP::Out::kStatus) return CString();
  if (IsConnected()) {
    if (m_linkMode == kBluetooth) {
      return CString("Bluetooth Acquired (no other version info available when using Bluetooth)");
    }
    return CString(m_deviceName.c_str()) +
           FormatString(", version %d.%d rev %d, %d zuver supported, extid %d", m_firmwareMajor, m_firmwareMinor,
                        m_hardwareRevision, m_zuverSupported, ExtId());
  }
  if (m_serial && m_serial->IsConnecting()) return CString("Bluetooth connecting...");
  return CString();
}

void CInstBrackenbox::L2R_TriggerId(TriggerId id, int i) {
  if (i == BP::In::kConnect) {
    // Disconnect must come first because it closes the link that m_linkMode still describes, and
    // Connect overwrites that mode from the port text. The watchdog and L refresh counters are
    // cleared in between so that nothing counted on the old link carries over.
    Disconnect();
    m_stall = 0;
    m_lRefresh = false;
    m_lCountdown = 0;
    Connect();
    return;
  }
  HandleInput(id, i);
}

void CInstBrackenbox::HandleInput(TriggerId id, int i) {
  if (i >= BP::In::kL1 && i <= BP::In::kL4) {
    const int bit = 1 << (i - BP::In::kL1);
    // Changes one bit and keeps the others, since the command carries all four L states. With mask
    // 1, a true L3 adds bit 4 and sends 5.
    m_lMask = InBool(this, i, id) ? (m_lMask | bit) : (m_lMask & ~bit);
    // A waiting L command is out of date once the mask changes, so only the newest mask stays
    // queued.
    RemoveQueuedCommands("234C");
    SendCommand("234C" + HexByte(m_lMask));
  } else if (i >= BP::In::kS0 && i <= BP::In::kS7) {
    // One trigger reaching several S inputs sends one block.
    if (m_haveSId && id == m_lastSId) return;
    SendSBlock(id);
  } else if (i == BP::In::kP) {
    SendCommand("2350" + HexWord(PValue(id)));
  }
}

int CInstBrackenbox::PValue(TriggerId id) {
  // An unlinked P input counts as 99, while a linked one is limited to 0 to 100.
  if (!InLinked(this, BP::In::kP)) return 99;
  return std::clamp(InInt(this, BP::In::kP, id), 0, 100);
}

// Reads all eight S inputs under the same trigger and sends them with P as one command, whichever
// of them fired. Older queued S blocks are dropped first, as the new one replaces all eight
// values. The id is remembered so that HandleInput can skip the remaining S inputs of this
// trigger.
void CInstBrackenbox::SendSBlock(TriggerId id) {
  std::string block;
  for (int c = 0; c < 8; ++c) {
    const int value = std::clamp(InInt(this, BP::In::kS0 + c, id), 0, 999);
    block += "2353" + HexByte(c) + HexWord(value);
  }
  const int p = PValue(id);
  RemoveQueuedCommands("2353");
  SendCommand("2350" + HexWord(p) + block);
  m_lastSId = id;
  m_haveSId = true;
}

void CInstBrackenbox::OnReport(const std::string& report) {
  // Port kinds describe the latest report only, so a port that gets no data in it reads -1.
  std::fill(std::begin(m_portKinds), std::end(m_portKinds), -1);
  const TriggerId id = NewTriggerId();
  bool changed[5] = {};
  const size_t bytes = report.size() / 2;
  // Positions count bytes, each two hexadecimal characters. In wordAt the high byte comes first,
  // so "0102" reads as 258.
  auto byteAt = [&](size_t k) { return HexToInt(report.substr(2 * k, 2)); };
  auto wordAt = [&](size_t k) { return (byteAt(k) << 8) | byteAt(k + 1); };
  size_t at = 0;
  while (at < bytes) {
    // Looks for the next '#' one byte at a time, which lets the walk pick up again after bytes it
    // doesn't know.
    if (byteAt(at) != '#') {
      ++at;
      continue;
    }
    if (at + 1 >= bytes) break;
    const int letter = byteAt(at + 1);
    at += 2;
    // A reply whose payload the text does not hold ends the walk.
    auto holds = [&](size_t n) { return at + n <= bytes; };
    switch (letter) {
      case 'B': {
        if (!holds(1)) return;
        const int bits = byteAt(at);
        for (int k = 0; k < 4; ++k) {
          const bool on = (bits & (1 << k)) != 0;
          // Outputs fire only on a change. Bits 05 after all false set the first and third B
          // values and fire just those two.
          if (on != m_b[k]) {
            m_b[k] = on;
            FireOut(this, BP::Out::kB1 + k, id);
          }
        }
        at += 1;
        break;
      }
      case 'D': {
        if (!holds(1)) return;
        const int bits = byteAt(at);
        for (int k = 0; k < 5; ++k) {
          const bool on = (bits & (1 << k)) != 0;
          if (on != m_d[k]) {
            m_d[k] = on;
            FireOut(this, BP::Out::kD1 + k, id);
          }
        }
        at += 1;
        break;
      }
      case 'A': {
        if (!holds(10)) return;
        for (int i = 0; i < 5; ++i) {
          const int value = wordAt(at + 2 * static_cast<size_t>(i));
          if (value != m_a[i]) {
            m_a[i] = value;
            FireOut(this, BP::Out::kA1 + i, id);
          }
        }
        at += 10;
        break;
      }
      case 'C': {
        if (!holds(2)) return;
        const int port = byteAt(at);
        const int kind = byteAt(at + 1);
        const int n = PayloadBytes(kind);
        // The length depends on the kind, so the two header bytes are read before the whole reply
        // can be checked.
        if (!holds(2 + static_cast<size_t>(n))) return;
        if (port >= 1 && port <= 5 && n > 0) {
          m_portKinds[port - 1] = kind;
          const std::string data = report.substr(2 * (at + 2), 2 * static_cast<size_t>(n));
          // Kind 9 counts as news even when its bytes repeat. The other kinds fire only when their
          // data differs.
          if (data != m_portData[port - 1] || kind == 9) changed[port - 1] = true;
          m_portData[port - 1] = data;
        }
        at += 2 + static_cast<size_t>(n);
        break;
      }
      case 'Z': {
        if (!holds(2)) return;
        // A Z reply is filed under the port that reserved it through ReserveZReply. Without a
        // reservation it is stepped over.
        if (m_zPort >= 1 && m_zPort <= 4) {
          const std::string data = report.substr(2 * (at + 1), 2);
          if (data != m_portData[m_zPort - 1]) changed[m_zPort - 1] = true;
          m_portData[m_zPort - 1] = data;
        }
        at += 2;
        break;
      }
      case 'V':
        if (!holds(5)) return;
        m_firmwareMajor = byteAt(at);
        m_firmwareMinor = byteAt(at + 1);
        m_zuverSupported = byteAt(at + 2);
        // Asks for the hardware revision only after the version has arrived. The H reply then
        // fires the status output if the revision differs from the stored one, which is -1 after a
        // disconnect.
        SendCommand(TextToHex("#H"));
        at += 5;
        break;
      case 'H': {
        if (!holds(1)) return;
        const int revision = byteAt(at);
        if (revision != m_hardwareRevision) {
          m_hardwareRevision = revision;
          FireOut(this, BP::Out::kStatus, id);
        }
        at += 1;
        break;
      }
      default:
        break;
    }
  }
  for (int k = 0; k < 4; ++k) {
    // Port outputs wait until the whole report is stored, so a module that reads back sees the
    // data of all ports from the same set. After rewiring, unchanged ports fire too, except those
    // of kind 9.
    if (changed[k] || (m_outputsRewired && m_portKinds[k] != 9)) FireOut(this, BP::Out::kZuver1 + k, id);
  }
  // The fifth port has no output of its own and reports through the status output.
  if (m_portKinds[4] != -1) FireOut(this, BP::Out::kStatus, id);
  m_outputsRewired = false;
}

void CInstBrackenbox::UpdateInputType(int i) {
  if (i >= BP::In::kL1 && InLinked(this, i)) HandleInput(NewTriggerId(), i);
}

void CInstBrackenbox::UpdateOutputType(int i) {
  CInstHID::UpdateOutputType(i);
  // Newly linked modules would otherwise wait for the data to change. The flag makes the next
  // complete report fire the ports regardless.
  m_outputsRewired = true;
}

bool CInstBrackenbox::TriggerOnLinkChange(int i) { return i >= BP::In::kL1 && InLinked(this, i); }

// The index starts at 0, so port 1 is index 0. Anything outside 0 to 4 gives an empty string.
std::string CInstBrackenbox::GetPortData(int clawIndex) const {
  return clawIndex >= 0 && clawIndex < 5 ? m_portData[clawIndex] : std::string();
}

bool CInstBrackenbox::ClaimClaw(int claw, bool shared) {
  if (claw < 1 || claw > 4) return false;
  // Zuver 1 and 2 form a pair, and so do 3 and 4.
  const int partner = ((claw - 1) ^ 1);
  // A pair can be held together only when both sides agree to share. For claw 3 the partner index
  // is 2 ^ 1 = 3, which is claw 4: if that is held as shared, a shared claim succeeds and an
  // exclusive one fails.
  if (m_clawInUse[partner] && (!m_clawShared[partner] || !shared)) return false;
  m_clawInUse[claw - 1] = true;
  m_clawShared[claw - 1] = shared;
  return true;
}

void CInstBrackenbox::ReleaseClaw(int claw) {
  if (claw >= 1 && claw <= 4) m_clawInUse[claw - 1] = false;
}

// One port at a time may hold the Z reply. Asking again from the holding port succeeds, so a
// module may repeat the call.
bool CInstBrackenbox::ReserveZReply(int port) {
  if (m_zPort != -1 && m_zPort != port) return false;
  m_zPort = port;
  return true;
}

bool CInstBrackenbox::ReleaseZReply(int port) {
  if (m_zPort != port) return false;
  m_zPort = -1;
  return true;
}

void CInstBrackenbox::Repaint() {
  IEngineServices* engine = GetEngine();
  // Redraws only while the module that contains this component is the one on view.
  if (engine && engine->IsCurrentModule(GetParent())) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
}

void CInstBrackenbox::DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (m_attention && GetSymbol()) DrawBoardBadge(g, GetSymbol()->m_bounds, origin, scale);
  CInstHID::DrawErrorOutline(g, origin, scale);
}

int CInstBrackenbox::HitTestGui(Gdiplus::PointF point) {
  return m_attention && GetSymbol() && BoardBadgeHit(GetSymbol()->m_bounds, point) ? -1 : 0;
}

void CInstBrackenbox::OnMouseEvent(CGuiMouseEvent* event) {
  if (event && event->kind == GMEK_LeftDown && m_attention) {
    ShowMessageBox(CString(LoadResString(19225).c_str()), CString(), MB_OK);
  }
}
