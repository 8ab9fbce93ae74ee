#pragma once
// Colours DSP code with the DSP grammar itself: its actions push one colour span over the text
// each coloured construct matched, instead of translating it. Spans are never withdrawn, so where
// spans overlap the one pushed last (the enclosing construct) decides. One colouring runs at a
// time; the state is process-wide and apart from the translator's.
#include "codeedit/text/ColorSpanList.h"
#include "codeedit/text/LineColours.h"
#include "dsp/translator/DspBase.h"
#include "platform/mfc/CString.h"

class CDspFormatter : public CDspBase<CDspFormatter> {
 public:
  // Appends the spans of text to list (not cleared first); -1 when the whole text parsed, else the
  // offset at which parsing stopped.
  static int Format(const CString& text, CColorSpanList* list);
  // The same spans painted into colours (begun over text by the caller); false in ok when one did
  // not fit its palette.
  static int Format(const CString& text, CLineColours* colours, bool* ok);
  // Parses text into the current list; true when the whole text parsed.
  static bool Parse(const CString& text);
  // The stop offset of the last run (-1: it parsed whole).
  static int LastStopOffset();

  // Grammar hook.
  void OnAction(DspAction action, const char* first, const char* last);

 private:
  static CDspFormatter& Instance();
  void Push(const char* first, const char* last, uint32_t colour);

  CColorSpanList* m_list = nullptr;  // the caller's, during Format
  CLineColours* m_colours = nullptr;  // the caller's, during Format
  bool m_paintedAll = true;
  const char* m_base = nullptr;
  int m_stop = -1;
};
