#pragma once
// The parser a code editor's owner hands out to colour the editor's text.
#include "codeedit/ColorSpanList.h"
#include "platform/mfc/CString.h"

class CMultiLineEditorParser {
 public:
  virtual ~CMultiLineEditorParser() = default;
  // Replaces lines with the spans of text, one list per line; false when nothing could be parsed
  // (lines then stay empty).
  virtual bool Parse(const CString& text, ColorSpanLines& lines) = 0;
};
