#pragma once
// The Phidgets infra-red receiver and transmitter: received codes in hexadecimal with a repeat
// count, learned codes as one line of text, and transmission of such a text.
#include "io/phidgets/InstPhidgets.h"
#include "io/phidgets/PhidgetsSensorApi.h"

namespace PhidgetsIrPins {
namespace In { enum : int { kLearnedText = 2, kTransmit }; }
namespace Out { enum : int { kCode = 1, kLearned, kRepeat }; }
}  // namespace PhidgetsIrPins

class CInstPhidgetsIR : public CInstPhidgets {
 public:
  CInstPhidgetsIR(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsIR() override;
  void OnSyncEvent(SyncEvent* event) override;
  CString R2L_GetString(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 77; }

 private:
  static int CodeHandler(PhidgetHandle, void* user, unsigned char* data, int length, int bitCount, int repeat);
  static int LearnHandler(PhidgetHandle, void* user, unsigned char* data, int length, PhidgetIrCodeInfo* info);

  CString m_code;
  CString m_learned;
  int32_t m_repeat = 0;
};
