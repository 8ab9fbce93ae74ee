/*
 * Ties a module component to one claw of a board and carries data both ways. Input 0 names the
 * board and claw: a trigger there resolves the board, declares the module and takes in the port
 * data. A trigger on another input declares the module if that is still due and then goes to the
 * subclass's OnInput. The board pointer, its list number and the claw index change together in
 * ResolveBoard, and other methods reach the board through Board(), which answers null once it has
 * left the list.
 */
#include "io/board/InstBrackBase.h"

#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "io/base/IoPins.h"
#include "io/board/BoardBadge.h"
#include "io/board/BoardHex.h"
#include "io/board/InstBrackenbox.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

// The index counts bytes, not digits. The substr call throws when the start lies past the end, so
// callers check the length first through PortData.
int ModuleByte(const std::string& data, size_t k) { return HexToInt(data.substr(2 * k, 2)); }
int ModuleWord(const std::string& data, size_t k) { return (ModuleByte(data, k) << 8) | ModuleByte(data, k + 1); }
int ModuleSigned(const std::string& data, size_t k) {
  // Undoes an offset of half the range: 0x8001 gives 1, 0xFFFF gives 32767 and 0x0000 gives
  // -32767. Both 0x7FFF and 0x8000 give 0.
  const int v = ModuleWord(data, k) ^ 0x8000;
  return v > 32767 ? v - 65535 : v;
}

CInstBrackBase::CInstBrackBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CInstBrackBase::~CInstBrackBase() {
  if (CInstBrackenbox* board = Board()) {
    board->ReleaseClaw(m_clawIndex + 1);
    board->ReleaseZReply(m_clawIndex + 1);
  }
}

CInstBrackenbox* CInstBrackBase::Board() const {
  // Compares the pointer with the list entry without following it, so a board that has left is not
  // touched, even if another now holds its number.
  return m_board && CInstBrackenbox::Boards().At(m_boardNumber) == m_board ? m_board : nullptr;
}

void CInstBrackBase::FireAll() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

void CInstBrackBase::RefreshLinks() { FireAll(); }

void CInstBrackBase::UpdateInputType(int i) {
  if (i != 0) return;
  L2R_TriggerId(NewTriggerId(), 0);
  // ResolveBoard keeps an earlier error when the input names no board, so unlinking has to clear
  // it here.
  if (!InLinked(this, 0)) m_attachError = false;
}

bool CInstBrackBase::TriggerOnLinkChange(int i) { return i == 0 && InLinked(this, 0); }

void CInstBrackBase::DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (m_attachError && GetSymbol()) DrawBoardBadge(g, GetSymbol()->m_bounds, origin, scale);
  CInst::DrawErrorOutline(g, origin, scale);
}

int CInstBrackBase::HitTestGui(Gdiplus::PointF point) {
  return m_attachError && GetSymbol() && BoardBadgeHit(GetSymbol()->m_bounds, point) ? -1 : 0;
}

void CInstBrackBase::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event || event->kind != GMEK_LeftDown || !m_attachError || !GetSymbol()) return;
  ShowAttachError();
}

void CInstBrackBase::ShowMessage(unsigned id) { ShowMessageBox(CString(LoadResString(id).c_str()), CString(), MB_OK); }

void CInstBrackBase::ShowAttachError() { ShowMessage(19237); }

bool CInstBrackBase::R2L_GetBoolean(TriggerId, int o) { return o == 0 && Board() != nullptr; }

void CInstBrackBase::L2R_TriggerId(TriggerId id, int i) {
  if (i == 0) {
    ResolveBoard();
    Declare();
    if (Board()) OnPortData(id);
    return;
  }
  Declare();
  if (Board()) OnInput(id, i);
}

void CInstBrackBase::ResolveBoard() {
  const int32_t v = InInt(this, 0, NewTriggerId());
  // The claw, from 1, is in the top byte and the board number in the low 16 bits: 0x03000002 is
  // claw 3 of board 2.
  const int claw = v >> 24;
  const int number = v & 0xFFFF;
  // The board attached before, and that board if it is still listed (only then is it spoken to).
  CInstBrackenbox* previous = m_board;
  CInstBrackenbox* old = Board();
  const int oldIndex = m_clawIndex;
  if (old) {
    // Released before CanAttach runs, so that the component's own hold is gone if the value names
    // the same claw again.
    old->ReleaseClaw(oldIndex + 1);
    old->ReleaseZReply(oldIndex + 1);
  }
  m_board = nullptr;
  m_boardNumber = 0;
  const bool hadError = m_attachError;
  // A number whose board has left names no board: it never reaches another one.
  CInstBrackenbox* candidate = v != 0 ? CInstBrackenbox::Boards().At(number) : nullptr;
  if (candidate) {
    if (CanAttach(candidate, claw)) {
      m_board = candidate;
      m_boardNumber = number;
      m_clawIndex = claw - 1;
      m_attachError = false;
    } else {
      m_attachError = true;
    }
  }
  // The badge depends on this flag, so a redraw is needed only when it changes.
  if (m_attachError != hadError) {
    IEngineServices* engine = GetEngine();
    if (engine && engine->HasSchematicWindow()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
  }
  if (!m_board) {
    m_clawIndex = 0;
    m_declared = false;
    // Gets the saved index because m_clawIndex is already 0, and a null board when the former one
    // has left the list.
    OnBoardLost(old, oldIndex);
  } else if (m_board != previous || m_clawIndex != oldIndex) {
    m_declared = false;  // the declaration names the board's claw
  }
  // Compared with the former pointer rather than `old`, so a board that left the list still leads
  // to OnDetached. A move to another claw of the same board calls neither hook. The hooks come
  // last because they trigger inputs or fire outputs that rely on the new state.
  if (m_board != previous) {
    if (m_board) {
      OnAttached();
    } else {
      OnDetached();
    }
  }
}

void CInstBrackBase::Declare() {
  CInstBrackenbox* board = Board();
  if (!board || m_declared) return;
  // Queued once per attachment and claw: a relay module (kind 6) in claw 3 gives "23580306".
  board->AppendPending("2358" + Header());
  m_declared = true;
}

std::string CInstBrackBase::Header() {
  if (!Board()) return std::string();
  return HexByte(m_clawIndex + 1) + HexByte(ModuleKind());
}

bool CInstBrackBase::SendToBoard(const std::string& text) {
  CInstBrackenbox* board = Board();
  return board && board->SendCommand(text);
}

std::string CInstBrackBase::PortData(size_t bytes) const {
  CInstBrackenbox* board = Board();
  if (!board) return std::string();
  std::string data = board->GetPortData(m_clawIndex);
  // Two digits per byte; a shorter reply counts as none, so the decoders do not run past its end.
  return data.size() >= 2 * bytes ? data : std::string();
}

void CInstBrackBase::OnDetached() {
  // Reset first, so that whatever reads the outputs when they fire gets the default values.
  ResetValues();
  FireAll();
}

void CInstBrackBase::OnAttached() {
  const TriggerId id = NewTriggerId();
  // Starts at 1, since input 0 would enter ResolveBoard again. One trigger id covers the whole
  // replay.
  for (int i = 1; i < GetInputCount(); ++i) L2R_TriggerId(id, i);
}
