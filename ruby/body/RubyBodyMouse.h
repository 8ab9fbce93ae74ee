#pragma once
// Mouse handling of the Ruby component's body in the schematic: the ON/OFF and snippets buttons,
// a click into the code, splitter, scroll-bar and connector-grip drags, and the cursor of each zone.
#include "engine/moduletypes/SchematicConnectorCommands.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"

class CInst;
class CInstRubyEdit;

// Cursor kinds the body's zones answer.
enum ERubyBodyCursor : int {
  kRubyCursorIBeam = 1,
  kRubyCursorPointer = 2,
  kRubyCursorHandPointer = 3,
  kRubyCursorSmallPointer = 7,
  kRubyCursorResizeNS = 9,
};

class CRubyBodyMouse {
 public:
  // p: grid units of the module.
  static void LeftDown(CInstRubyEdit* c, Gdiplus::PointF p);
  static void Drag(CInstRubyEdit* c, Gdiplus::PointF p);
  static void CaptureEnd(CInstRubyEdit* c);
  static void DoubleClick(CInstRubyEdit* c, Gdiplus::PointF p);
  // p: grid units relative to the component; 0 off the active zones.
  static int CursorAt(CInstRubyEdit* c, Gdiplus::PointF p);

 private:
  static void DragGrip(CInstRubyEdit* c, Gdiplus::PointF p, bool outputs);
  static void Capture(CInstRubyEdit* c);
  static void Release(CInstRubyEdit* c);
  static void Redraw(CInstRubyEdit* c);
  static void RedrawView(CInstRubyEdit* c);
  static void ResetScrollWhenAllShown(CInstRubyEdit* c);
};
