#pragma once
// Base of the I/O board's module components. Input 0 takes a claw value of a board (claw number
// in the top byte, board number in the low 16 bits); the module finds the board by its number,
// asks whether it may use that claw, declares itself with an X command, sends its own C commands
// and turns the data the board keeps for its port into output values.
#include <string>

#include "engine/component/Inst.h"

class CInstBrackenbox;

class CInstBrackBase : public CInst {
 public:
  CInstBrackBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBrackBase() override;

  void RefreshLinks() override;
  bool HasError() override { return m_attachError; }
  void UpdateInputType(int i) override;
  bool TriggerOnLinkChange(int i) override;
  void DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  virtual int ModuleKind() { return 8; }
  virtual void OnPortData(TriggerId) {}
  virtual void OnDetached();
  virtual void OnAttached();
  virtual void ResetValues() {}
  virtual void OnBoardLost(CInstBrackenbox*, int) {}
  virtual void ShowAttachError();
  virtual bool CanAttach(CInstBrackenbox*, int) { return true; }

  // The board in use: null when none, or when the board it was attached to is no longer listed.
  CInstBrackenbox* Board() const;
  int ClawIndex() const { return m_clawIndex; }
  bool Declared() const { return m_declared; }

 protected:
  // A module's own inputs (1 and up), while a board is in use.
  virtual void OnInput(TriggerId, int) {}
  std::string Header();
  bool SendToBoard(const std::string& text);
  // "2343" + header + payload.
  bool SendModuleCommand(const std::string& payload) { return SendToBoard("2343" + Header() + payload); }
  // This port's data when it holds at least `bytes` bytes, else empty.
  std::string PortData(size_t bytes) const;
  void FireAll();
  void ShowMessage(unsigned id);

 private:
  void ResolveBoard();
  void Declare();

  bool m_declared = false;
  bool m_attachError = false;
  CInstBrackenbox* m_board = nullptr;
  int m_boardNumber = 0;
  int m_clawIndex = 0;
};

// Decoders of module data (hexadecimal text): byte k, the 16-bit value at byte k (high byte
// first), and the signed form of the latter (value XOR 0x8000, less 65535 above 32767).
int ModuleByte(const std::string& data, size_t k);
int ModuleWord(const std::string& data, size_t k);
int ModuleSigned(const std::string& data, size_t k);
