#pragma once
// The LabJack U3 components: CInstLabJack (lines 0..3 fixed analogue inputs, lines 4..19
// configurable) and CInstLabJackLV (all twenty lines configurable). Polled every 10 ms on the main
// thread; outputs fire only when their values change; line pins change type with each line's role.
#include "engine/runtime/InstIOComponentBase.h"
#include "io/daq/LabJackDevice.h"

namespace LabJackPins {
namespace In {
enum : int {
  kConnect, kAddress, kLineText, kApplyLines, kPinOffset, kTimerText, kCounters, kApplyTimers, kReset,
  kDac0, kDac1, kFirstLine
};
}  // namespace In
namespace Out { enum : int { kConnected, kTemperature, kLine0 }; }
// Inputs of each type: the line inputs cover lines 4..19 or 0..19.
constexpr int kInputs = In::kFirstLine + 16, kInputsLV = In::kFirstLine + 20;
constexpr int kOutputs = Out::kLine0 + kLabJackLines;
}  // namespace LabJackPins

class CInstLabJack : public CInstIOComponentTickerBase {
 public:
  CInstLabJack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnRemove() override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  bool TriggerOnLinkChange(int i) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

  CLabJackDevice& Device() { return m_device; }

 protected:
  // The twin's first configurable line (0) and default analogue mask (none).
  CInstLabJack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int firstLine, uint32_t defaultAnalog);

 private:
  int LineInput(int line) const { return LabJackPins::In::kFirstLine + line - m_firstLine; }
  void Connect();
  void ApplyLineText(TriggerId id);
  void ApplyTimerText(TriggerId id);
  // Gives a line's pins the types of its role.
  void RetypeLine(int line);

  CLabJackDevice m_device;
  const int m_firstLine;
  const uint32_t m_defaultAnalog;
  bool m_connected = false;
  float m_temperature = 0.0f;
  bool m_digital[kLabJackLines] = {};
  float m_analog[kLabJackLines] = {};
  int m_tcValues[4] = {};
};

class CInstLabJackLV : public CInstLabJack {
 public:
  CInstLabJackLV(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
};
