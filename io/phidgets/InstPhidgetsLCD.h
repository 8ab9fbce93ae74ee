#pragma once
// The Phidgets text display: a text split into the display's rows, or one character at a
// position; cursor, backlight, contrast, brightness, screen and screen size from inputs.
#include <vector>

#include "io/phidgets/InstPhidgets.h"

namespace PhidgetsLcdPins {
namespace In {
enum : int { kOpen, kOpenText, kText, kPosition, kCursor, kBacklight, kContrast, kBrightness, kScreen, kScreenSize };
}
namespace Out { enum : int { kAttached }; }
}  // namespace PhidgetsLcdPins

// The library's code of a "ROWSxCOLUMNS" text (a single-digit row count; "X" too), 0 when the
// text names no size the displays have.
int LcdScreenSizeCode(const CString& text);
int LcdRows(int code);
int LcdColumns(int code);
// The row texts of a whole text on a display of that size (line breaks "\n" only).
std::vector<CString> LcdRowTexts(const CString& text, int rows, int columns);

class CInstPhidgets8_8_8LCD : public CInstPhidgets {
 public:
  CInstPhidgets8_8_8LCD(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets8_8_8LCD() override;

  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  bool IsExpectedDevice(int) override { return true; }
  void OnAttachEvent() override;

 private:
  void WriteText(TriggerId id);

  int m_sizeCode = 7;  // 2 rows of 20
};
