#pragma once
// The code component's colouring parser: runs the DSP or assembler colouring over an editor's
// text, cuts the spans into one list per line and marks the line on which parsing stopped.
#include <vector>

#include "codeedit/editor/MultiLineEditorParser.h"
#include "platform/mfc/CString.h"

class CInstStreamCode;

class CCodeParser : public CMultiLineEditorParser {
 public:
  explicit CCodeParser(CInstStreamCode* component) : m_component(component) {}

  // Empties lineSpans and fills one list per line of the editor's text (none when no span was
  // made); error bit 0 marks the line where parsing stopped, alone, and the component's error
  // flag follows the result.
  void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) override;
  // As Parse, the colours painted per character: a large text costs about a byte a character.
  bool ParseColours(CMultiLineEditor* editor, CLineColours* colours) override;

  // The spans of a whole text for code mode (0 assembler, 1 DSP; others colour nothing); returns
  // the stop offset, -1 when the text parsed whole.
  static int Colour(int codeMode, const CString& text, CColorSpanList* whole);
  // The same colours painted into colours, begun over text; false in ok when one did not fit.
  static int Colour(int codeMode, const CString& text, CLineColours* colours, bool* ok);
  // Cuts whole into the lines of text, in one pass, replacing the lists in lineSpans: the text is
  // cut at every CR (a following LF skipped); each line gets the slice of whole over its
  // characters (later spans win, uncovered characters colour 0, runs of one colour merged), an
  // empty line an empty list, and no list follows a final line break.
  static void CutIntoLines(const CString& text, const CColorSpanList& whole, std::vector<CColorSpanList>* lineSpans);

 private:
  CInstStreamCode* m_component;
  // Error bit 0 on the line of stop (-1: none) and the component's error flag.
  void MarkStop(CMultiLineEditor* editor, int stop);

  size_t m_lastSpanCount = 0;
};
