#pragma once
// The Measurement Computing board components: USB-1208FS, USB-1608FS and USB-TEMP. No connect
// step: input 0 names the Universal Library board number, every 10 ms tick reads the board and
// fires the outputs whose values changed, and the status output tells whether the board answers
// ("OK", "NOBOARD" or "ERROR (code)"). Bit pins change type with each bit's direction.
#include <memory>
#include <vector>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/daq/McDaqBoard.h"

namespace McDaqPins {
namespace In { enum : int { kBoard, kConfig, kApply }; }
namespace Out { enum : int { kStatus, kFirstAnalog }; }
// Outputs after the eight analogue ones.
constexpr int kFirstBitOut = Out::kFirstAnalog + kMcChannels;
}  // namespace McDaqPins
namespace Mc1208Pins {
namespace In { enum : int { kAnalogOut0 = 3, kAnalogOut1, kFirstBit, kCounterReset = kFirstBit + 16 }; }
namespace Out { enum : int { kCounter = McDaqPins::kFirstBitOut + 16 }; }
}  // namespace Mc1208Pins
namespace Mc1608Pins {
namespace In { enum : int { kFirstBit = 3, kCounterReset = kFirstBit + 8 }; }
namespace Out { enum : int { kCounter = McDaqPins::kFirstBitOut + 8 }; }
}  // namespace Mc1608Pins
namespace McTempPins {
namespace In { enum : int { kFirstBit = 3, kLastBit = kFirstBit + 7 }; }
namespace Out { enum : int { kLastBit = McDaqPins::kFirstBitOut + 7 }; }
}  // namespace McTempPins

class CInstMCDAQ : public CInstIOComponentTickerBase {
 public:
  // Where a board type's pins lie and what its symbol shows.
  struct Layout {
    int bits;              // 16 or 8
    int firstBitInput;
    int counterOutput;     // -1: none
    int counterResetInput; // -1: none
    int nameId, helpId;
    std::vector<const char*> terminals;  // numbers drawn beside the outputs
    float terminalShift;                 // grid units below the first analogue output
  };

  CInstMCDAQ(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, std::unique_ptr<CMCDAQBoard> board,
             Layout layout);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  CString R2L_GetString(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

  CMCDAQBoard& Board() { return *m_board; }
  int StatusCode() const { return m_status; }

 protected:
  // Gives the bit pins (and, for the 1208FS, the odd analogue outputs) the types of their roles.
  virtual void RetypePins();
  void ApplyConfiguration(TriggerId id);

  std::unique_ptr<CMCDAQBoard> m_board;
  const Layout m_layout;
  int m_status = 0;
  float m_analog[kMcChannels] = {};
  bool m_bits[16] = {};
  int m_counter = 0;
};

class CInstMCDAQ1208FS : public CInstMCDAQ {
 public:
  CInstMCDAQ1208FS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void RetypePins() override;
};

class CInstMCDAQ1608FS : public CInstMCDAQ {
 public:
  CInstMCDAQ1608FS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstMCDAQUSBTEMP : public CInstMCDAQ {
 public:
  CInstMCDAQUSBTEMP(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
