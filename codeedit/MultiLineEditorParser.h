#pragma once
// The parser a code editor's owner hands out to colour the editor's text.
#include <vector>

#include "codeedit/ColorSpanList.h"

class CMultiLineEditor;

class CMultiLineEditorParser {
 public:
  virtual ~CMultiLineEditorParser() = default;
  // Empties lineSpans, reads the editor's text and fills one span list per line; it may set or
  // clear error flags of the editor's lines.
  virtual void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) = 0;
};
