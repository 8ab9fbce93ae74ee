#include "dsp/component/CodeParser.h"

#include <algorithm>
#include <cstdint>

#include "codeedit/editor/MultiLineEditor.h"
#include "dsp/colouring/AsmFormatter.h"
#include "dsp/colouring/DspFormatter.h"
#include "dsp/component/InstStreamCode.h"

int CCodeParser::Colour(int codeMode, const CString& text, CColorSpanList* whole) {
  if (codeMode == CInstStreamCode::kDspCode) return CDspFormatter::Format(text, whole);
  if (codeMode == CInstStreamCode::kAssemblerText) return CAsmFormatter::Format(text, whole);
  return -1;
}

int CCodeParser::Colour(int codeMode, const CString& text, CLineColours* colours, bool* ok) {
  *ok = true;
  if (codeMode == CInstStreamCode::kDspCode) return CDspFormatter::Format(text, colours, ok);
  if (codeMode == CInstStreamCode::kAssemblerText) return CAsmFormatter::Format(text, colours, ok);
  return -1;
}

void CCodeParser::CutIntoLines(const CString& text, const CColorSpanList& whole,
                               std::vector<CColorSpanList>* lineSpans) {
  const int length = text.GetLength();
  // The colour of every character, the last span over it winning; spans are clipped to the text.
  // The buffer is kept between runs: colouring runs at every keystroke.
  thread_local std::vector<uint32_t> colours;
  colours.assign(static_cast<size_t>(length), 0);
  for (const SColorSpan& span : whole.Spans()) {
    const int first = std::max(span.nFirst, 0);
    const int last = std::min(span.nLast, length - 1);
    if (first <= last) std::fill(colours.begin() + first, colours.begin() + last + 1, span.crColour);
  }
  const char* s = text.GetString();
  // The lists already there are reused, so that a keystroke does not allocate one per line.
  size_t count = 0;
  int lineStart = 0;
  while (lineStart < length) {
    int lineEnd = lineStart;
    while (lineEnd < length && s[lineEnd] != '\r') ++lineEnd;
    if (count == lineSpans->size()) lineSpans->emplace_back();
    CColorSpanList& line = (*lineSpans)[count++];
    line.Clear();
    // As many spans as the line has runs of one colour, allocated once: lists of large texts add up.
    size_t runs = 0;
    for (int i = lineStart; i < lineEnd; ++i)
      if (i == lineStart || colours[static_cast<size_t>(i)] != colours[static_cast<size_t>(i) - 1]) ++runs;
    line.Reserve(runs);
    for (int run = lineStart; run < lineEnd;) {
      int runEnd = run + 1;
      while (runEnd < lineEnd && colours[static_cast<size_t>(runEnd)] == colours[static_cast<size_t>(run)]) ++runEnd;
      line.Add(run - lineStart, runEnd - 1 - lineStart, colours[static_cast<size_t>(run)]);
      run = runEnd;
    }
    if (lineEnd >= length) break;
    lineStart = lineEnd + 1;
    if (lineStart < length && s[lineStart] == '\n') ++lineStart;
  }
  lineSpans->resize(count);
  // The colours of a large text go; the buffer stays only for texts of a usual size.
  if (colours.capacity() > (size_t{1} << 20)) std::vector<uint32_t>().swap(colours);
}

void CCodeParser::Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) {
  if (!editor || !m_component) {
    lineSpans->clear();
    return;
  }
  CString text;
  editor->GetText(text);
  CColorSpanList whole;
  // About as many spans as the last text had, without growing the list step by step.
  whole.Reserve(m_lastSpanCount + m_lastSpanCount / 8);
  const int stop = Colour(m_component->GetCodeMode(), text, &whole);
  m_lastSpanCount = static_cast<size_t>(whole.GetCount());
  MarkStop(editor, stop);
  if (whole.IsEmpty())
    lineSpans->clear();
  else
    CutIntoLines(text, whole, lineSpans);
}

bool CCodeParser::ParseColours(CMultiLineEditor* editor, CLineColours* colours) {
  if (!editor || !m_component) {
    colours->Clear();
    return true;
  }
  CString text;
  editor->GetText(text);
  colours->Begin(static_cast<size_t>(text.GetLength()));
  bool ok = true;
  const int stop = Colour(m_component->GetCodeMode(), text, colours, &ok);
  if (!ok) {
    colours->Clear();
    return false;
  }
  MarkStop(editor, stop);
  if (colours->Painted())
    colours->CutIntoLines(text.GetString());
  else
    colours->Clear();
  return true;
}

void CCodeParser::MarkStop(CMultiLineEditor* editor, int stop) {
  if (stop < 0) {
    editor->ClearLineFlags(-1);
    m_component->SetParseError(false);
  } else {
    const int line = editor->GetLineFromOffset(stop);
    if (line >= 0)
      editor->SetLineFlag(line, 0, true);
    else
      editor->ClearLineFlags(0);
    m_component->SetParseError(true);
  }
}
