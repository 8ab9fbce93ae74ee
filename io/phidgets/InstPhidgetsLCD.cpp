/*
 * Writes text to a Phidgets display and sets its cursor, light, contrast and size from inputs. The
 * helpers translate between a size text, the library's size code and the rows and columns, and
 * split a text into rows. A size input stores its code in m_sizeCode, which WriteText uses to lay
 * out the text, so a size has to be applied before the text it is meant for. No data comes back
 * from the display apart from attach and detach.
 */
#include "io/phidgets/InstPhidgetsLCD.h"

#include <algorithm>
#include <cstdlib>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace LcdPin = PhidgetsLcdPins;

namespace {

struct ScreenSize {
  int rows, columns, code;
};
// LcdRows and LcdColumns hold the same sizes the other way round, so a change here needs one
// there.
constexpr ScreenSize kSizes[] = {{1, 8, 2},  {2, 8, 3},  {1, 16, 4}, {2, 16, 5},  {4, 16, 6}, {2, 20, 7},
                                 {4, 20, 8}, {2, 24, 9}, {1, 40, 10}, {2, 40, 11}, {4, 40, 12}};

// The part before the first line break, and the rest after it in `text`; false without one.
bool CutAtLineBreak(CString& head, CString& text) {
  const int at = text.Find('\n');
  if (at < 0) return false;
  head = text.Left(at);
  text = text.Mid(at + 1);
  return true;
}

}  // namespace

int LcdScreenSizeCode(const CString& text) {
  CString size = text;
  size.MakeLower();
  size.Trim();
  // The row count is the single character before the "x": " 2X20 " gives 2 and 20 and so code 7,
  // while "10x40" has a "0" in this place and gives 0.
  if (size.GetLength() < 2 || size[1] != 'x') return 0;
  const int rows = std::atoi(size.Left(1).GetString());
  const int columns = std::atoi(size.Mid(2).GetString());
  for (const ScreenSize& s : kSizes) {
    if (s.rows == rows && s.columns == columns) return s.code;
  }
  return 0;
}

// A code outside the table counts as 2 rows here and as 20 columns in LcdColumns, the size of code
// 7.
int LcdRows(int code) {
  if (code == 2 || code == 4 || code == 10) return 1;
  if (code == 6 || code == 8 || code == 12) return 4;
  return 2;
}

int LcdColumns(int code) {
  if (code == 2 || code == 3) return 8;
  if (code >= 4 && code <= 6) return 16;
  if (code == 9) return 24;
  if (code >= 10 && code <= 12) return 40;
  return 20;
}

std::vector<CString> LcdRowTexts(const CString& text, int rows, int columns) {
  std::vector<CString> row(static_cast<size_t>(std::max(rows, 1)));
  if (rows <= 1) {
    row[0] = text;
    return row;
  }
  if (rows == 2) {
    CString rest = text;
    // Only the first line break divides: "ab\ncd\nef" gives "ab" and "cd\nef". Without one, 25
    // characters on 20 columns become 20 and 5.
    if (CutAtLineBreak(row[0], rest)) {
      row[1] = rest;
    } else if (text.GetLength() > columns) {
      row[0] = text.Left(columns);
      row[1] = text.Mid(columns);
    } else {
      row[0] = text;
    }
    return row;
  }
  // Four rows: at line breaks when the text has one, else every `columns` characters.
  row[0] = text;
  if (text.Find('\n') >= 0) {
    // Row i holds all the text not yet divided; its head stays and the rest moves to the next row.
    // The last row keeps what is left, including further line breaks.
    for (size_t i = 0; i + 1 < row.size() && !row[i].IsEmpty(); ++i) {
      CString rest = row[i];
      CString head;
      if (!CutAtLineBreak(head, rest)) break;
      row[i] = head;
      row[i + 1] = rest;
    }
  } else {
    // With 20 columns, 70 characters become 20, 20, 20 and 10; with 90 the last row holds 30.
    for (size_t i = 0; i + 1 < row.size() && row[i].GetLength() > columns; ++i) {
      const CString whole = row[i];
      row[i] = whole.Left(columns);
      row[i + 1] = whole.Mid(columns);
    }
  }
  return row;
}

CInstPhidgets8_8_8LCD::CInstPhidgets8_8_8LCD(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}

CInstPhidgets8_8_8LCD::~CInstPhidgets8_8_8LCD() { ReleaseDevice(); }

void CInstPhidgets8_8_8LCD::CreateHandle() { Phidgets()->lcdCreate(&m_device); }

void CInstPhidgets8_8_8LCD::OnAttachEvent() {
  const PhidgetsApi* api = CheckedApi();
  // Replaces the base's handling, so no device is closed here for its id.
  m_attached = api && m_device;
  if (m_attached) {
    int id = 0;
    api->getDeviceID(m_device, &id);  // any kind is served
  }
  FireOut(this, LcdPin::Out::kAttached, NewTriggerId());
  if (!m_attached) return;
  // The screen and its size first, so that the text lands on the right one.
  for (int i : {static_cast<int>(LcdPin::In::kScreen), static_cast<int>(LcdPin::In::kScreenSize)}) {
    if (InLinked(this, i)) L2R_TriggerId(NewTriggerId(), i);
  }
  // Starts after the open trigger and its text, so the attach does not lead to a new open.
  ReapplyInputs(LcdPin::In::kText);
}

void CInstPhidgets8_8_8LCD::L2R_TriggerId(TriggerId id, int i) {
  if (!CheckPhidgetsDll(true, true) || !GetSynth()) return;
  if (i < LcdPin::In::kText || i > LcdPin::In::kScreenSize) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  if (!m_attached) return;
  const PhidgetsApi* api = Phidgets();
  switch (i) {
    case LcdPin::In::kText: WriteText(id); break;
    case LcdPin::In::kCursor: {
      // 0 turns the cursor off, 1 shows it, and 2 or more also makes it blink.
      const int v = InInt(this, i, id);
      api->lcdSetCursorOn(m_device, v != 0);
      api->lcdSetCursorBlink(m_device, v > 1);
      break;
    }
    case LcdPin::In::kBacklight: api->lcdSetBacklight(m_device, InBool(this, i, id) ? 1 : 0); break;
    case LcdPin::In::kContrast: {
      // A larger input gives a lower setting; computed wide so that no input overflows.
      const int64_t v = 255 - static_cast<int64_t>(InInt(this, i, id));
      // An input of 0 gives 255, 255 gives 0, and 300 gives -45, which becomes 0.
      api->lcdSetContrast(m_device, static_cast<int>(std::clamp<int64_t>(v, 0, 255)));
      break;
    }
    case LcdPin::In::kBrightness: api->lcdSetBrightness(m_device, std::clamp(InInt(this, i, id), 0, 255)); break;
    case LcdPin::In::kScreen: api->lcdSetScreen(m_device, InInt(this, i, id)); break;
    case LcdPin::In::kScreenSize: {
      const int code = LcdScreenSizeCode(InString(this, i, id));
      // An unknown size leaves both the display and the stored code as they were.
      if (code == 0) break;
      m_sizeCode = code;
      api->lcdSetScreenSize(m_device, code);
      break;
    }
    default: break;  // the position is read with the text
  }
}

void CInstPhidgets8_8_8LCD::WriteText(TriggerId id) {
  const PhidgetsApi* api = Phidgets();
  CString text = InString(this, LcdPin::In::kText, id);
  int position = InInt(this, LcdPin::In::kPosition, id);
  // An unlinked position reads as 0, which would mean the first cell; -1 stands for writing the
  // whole text instead.
  if (position == 0 && !InLinked(this, LcdPin::In::kPosition)) position = -1;
  const int rows = LcdRows(m_sizeCode);
  const int columns = LcdColumns(m_sizeCode);
  // Must come before the single-character branch, which reads the first character.
  if (text.IsEmpty()) {
    char empty[1] = {0};
    api->lcdSetDisplayString(m_device, 0, empty);
    api->lcdSetDisplayString(m_device, 1, empty);
    return;
  }
  text.Replace("\r\n", "\n");
  if (position >= 0) {
    if (position < rows * columns) {
      // Position 25 on 2 rows of 20 is row 1, column 5. Positions past the last cell write
      // nothing.
      api->lcdSetDisplayCharacter(m_device, position / columns, position % columns,
                                  static_cast<unsigned char>(text[0]));
    }
    return;
  }
  if (position != -1) return;
  const std::vector<CString> rowTexts = LcdRowTexts(text, rows, columns);
  for (int r = 0; r < rows; ++r) {
    // A copy of the row, as the library takes a pointer to writable characters.
    std::string row = rowTexts[static_cast<size_t>(r)].GetString();
    api->lcdSetDisplayString(m_device, r, row.data());
  }
}
