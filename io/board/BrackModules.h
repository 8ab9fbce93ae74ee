#pragma once
// The components of the modules that plug into the I/O board's claws, one class per module kind.
#include <string>

#include "io/board/InstBrackBase.h"

// Kind 0: a number and a decimal point.
class CInstBrack7SegLED : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 0; }

 protected:
  void OnInput(TriggerId id, int i) override;
};

// Kind 1: plays a tone; the board's Z reply says whether it plays. Only one per board (the Z
// reservation), and on boards of revision 0 only in claws 3 and 4.
class CInstBrackBuzzer : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 1; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void OnBoardLost(CInstBrackenbox* board, int clawIndex) override;
  void OnAttached() override;
  void ResetValues() override { m_playing = false; }
  void ShowAttachError() override;
  void OnPortData(TriggerId id) override;
  bool R2L_GetBoolean(TriggerId, int o) override { return o == 0 && m_playing; }

 protected:
  void OnInput(TriggerId id, int i) override;

 private:
  void SetPlaying(bool playing, TriggerId id);
  bool m_playing = false;
  bool m_reservationTaken = false;
};

// Kind 2: two touch buttons and a value.
class CInstBrackCapSense : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 2; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void ShowAttachError() override { ShowMessage(19207); }
  void ResetValues() override;
  void OnPortData(TriggerId id) override;
  bool R2L_GetBoolean(TriggerId, int o) override;
  int32_t R2L_GetInt(TriggerId, int o) override { return o == 3 ? m_value : 0; }

 private:
  bool m_buttons[2] = {};
  int m_value = 0;
};

// Kind 3: an 8 x 8 LED matrix showing text or a pattern.
class CInstBrack8x8LED : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 3; }
  void OnAttached() override {}

 protected:
  void OnInput(TriggerId id, int i) override;
};

// Kind 4: distance.
class CInstBrackProximity : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 4; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void ShowAttachError() override { ShowMessage(19207); }
  void ResetValues() override { m_value = 0; }
  void OnPortData(TriggerId id) override;
  float R2L_GetFloat(TriggerId, int o) override;

 private:
  int m_value = 0;
};

// Kind 5: infra-red temperature of the object and of the sensor.
class CInstBrackTempIR : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 5; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void ShowAttachError() override { ShowMessage(19207); }
  void ResetValues() override { m_values[0] = m_values[1] = 0.0f; }
  void OnPortData(TriggerId id) override;
  float R2L_GetFloat(TriggerId, int o) override { return o == 1 || o == 2 ? m_values[o - 1] : 0.0f; }

 private:
  float m_values[2] = {};
};

// Kind 6: two relays.
class CInstBrackRelay : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 6; }

 protected:
  void OnInput(TriggerId id, int i) override;

 private:
  int m_mask = 0;
};

// Kind 7: three axes of acceleration, -1 to 1.
class CInstBrackAccel : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 7; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void ShowAttachError() override { ShowMessage(19207); }
  void ResetValues() override;
  void OnPortData(TriggerId id) override;
  float R2L_GetFloat(TriggerId, int o) override;

 private:
  int m_raw[3] = {128, 128, 128};
};

// Kind 8: four digital outputs and three digital inputs.
class CInstBrackDigitalIO : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  void ResetValues() override;
  void OnPortData(TriggerId id) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;

 protected:
  void OnInput(TriggerId id, int i) override;

 private:
  int m_mask = 0;
  bool m_inputs[3] = {};
};

// Kind 9: speech recognition; the board reports it on every reply set.
class CInstBrackSpeakup : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 9; }
  void ResetValues() override { m_value = -1; }
  void OnPortData(TriggerId id) override;
  int32_t R2L_GetInt(TriggerId, int o) override { return o == 1 ? m_value : -1; }

 private:
  int m_value = -1;
};

// Kind 10: three axes of rotation.
class CInstBrackGyro : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 10; }
  bool CanAttach(CInstBrackenbox* board, int claw) override;
  void ShowAttachError() override { ShowMessage(19207); }
  void ResetValues() override { m_values[0] = m_values[1] = m_values[2] = 0; }
  void OnPortData(TriggerId id) override;
  int32_t R2L_GetInt(TriggerId, int o) override { return o >= 1 && o <= 3 ? m_values[o - 1] : 0; }

 private:
  int m_values[3] = {};
};

// Kind 11: the tag an RFID reader read.
class CInstBrackRFID : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 11; }
  void ResetValues() override { m_tag.clear(); }
  void OnPortData(TriggerId id) override;
  CString R2L_GetString(TriggerId, int o) override { return o == 1 ? CString(m_tag.c_str()) : CString(); }

 private:
  std::string m_tag;
};

// Kind 12: a balance drive; inputs 1 to 10 only store values, 11 to 13 send the speed and mode.
class CInstBrackSegway : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 12; }
  void ResetValues() override;
  void OnAttached() override;
  void OnPortData(TriggerId id) override;
  float R2L_GetFloat(TriggerId, int o) override { return o == 1 ? m_reading : 0.0f; }

 protected:
  void OnInput(TriggerId id, int i) override;

 private:
  float m_speed = 0.0f;  // input 8, within 0...1
  int m_mode = 0;        // input 10, within 0...255
  float m_reading = 0.0f;
};

// Kind 13: an LED strip.
class CInstBrackLEDStrip : public CInstBrackBase {
 public:
  using CInstBrackBase::CInstBrackBase;
  int ModuleKind() override { return 13; }
  void OnAttached() override {}

 protected:
  void OnInput(TriggerId id, int i) override;
};
