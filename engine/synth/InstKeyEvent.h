#pragma once
// CInstKeyDown (type 210) and CInstKeyUp (type 211): a key pressed or released in the schematic
// window. While input 0 is true the component is on the engine's key list; each key message sets
// the key code, repeat count and key flags on outputs 0..2 and fires them.
#include <cstdint>

#include "engine/component/Inst.h"

class CInstKeyEventBase : public CInst {
 public:
  CInstKeyEventBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

  // Called by the engine for a key message of the schematic window.
  void OnKey(int32_t keyCode, int32_t repeatCount, int32_t flags);
  bool IsEnabled() const { return m_enabled; }

 protected:
  virtual void Register(CSynth* engine) = 0;
  virtual void Unregister(CSynth* engine) = 0;

 private:
  void ReadEnable();

  bool m_enabled = false;
  int32_t m_keyCode = 0;
  int32_t m_repeat = 0;
  int32_t m_flags = 0;
};

class CInstKeyDown : public CInstKeyEventBase {
 public:
  CInstKeyDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstKeyDown() override;

 protected:
  void Register(CSynth* engine) override;
  void Unregister(CSynth* engine) override;
};

class CInstKeyUp : public CInstKeyEventBase {
 public:
  CInstKeyUp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstKeyUp() override;

 protected:
  void Register(CSynth* engine) override;
  void Unregister(CSynth* engine) override;
};
