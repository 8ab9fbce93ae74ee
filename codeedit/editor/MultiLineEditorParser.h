#pragma once
// The parser a code editor's owner hands out to colour the editor's text.
#include <vector>

#include "codeedit/text/ColorSpanList.h"
#include "codeedit/text/LineColours.h"

class CMultiLineEditor;

class CMultiLineEditorParser {
 public:
  virtual ~CMultiLineEditorParser() = default;
  // Empties lineSpans, reads the editor's text and fills one span list per line; it may set or
  // clear error flags of the editor's lines.
  virtual void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) = 0;
  // The compact form of Parse, for parsers that can make it: fills colours with what the span
  // lists would hold (no lines where Parse would make no list at all) and returns true; false:
  // colours untouched, the editor calls Parse.
  virtual bool ParseColours(CMultiLineEditor* /*editor*/, CLineColours* /*colours*/) { return false; }
};
