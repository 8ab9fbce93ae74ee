/*
 * Runs the assembler grammar over a text and turns the actions it fires into colour spans, sent to
 * a span list or painted into line colours. Both Format overloads lend the caller's target to the
 * one shared instance, call Parse and take the target back. Parse sets the base pointer from which
 * Push computes offsets, and leaves the stop offset in the instance for Format and LastStopOffset
 * to return.
 */
#include "dsp/colouring/AsmFormatter.h"

#include <algorithm>

#include "dsp/colouring/CodePalette.h"
#include "dsp/translator/DspBase.h"
#include "platform/base/DebugOutput.h"

using namespace code_palette;

CAsmFormatter& CAsmFormatter::Instance() {
  static CAsmFormatter formatter;
  return formatter;
}

int CAsmFormatter::Format(const CString& text, CColorSpanList* list) {
  CAsmFormatter& f = Instance();
  f.m_list = list;
  Parse(text, false);
  f.m_list = nullptr;
  return f.m_stop;
}

int CAsmFormatter::Format(const CString& text, CLineColours* colours, bool* ok) {
  CAsmFormatter& f = Instance();
  f.m_colours = colours;
  // Push can only turn this false, so it has to be true before the run starts.
  f.m_paintedAll = true;
  Parse(text, false);
  f.m_colours = nullptr;
  *ok = f.m_paintedAll;
  return f.m_stop;
}

void CAsmFormatter::Reset() {
  CAsmFormatter& f = Instance();
  f.m_stop = -1;
  f.m_currentSection = 3;
  f.CompatibilityMode = 0;
  f.m_skippedStatement = false;
  f.m_declaredNames.Clear();
  f.m_symbolNames.Clear();
  for (const char* name : kWaveTableNames) f.m_symbolNames.Add(name);
}

bool CAsmFormatter::Parse(const CString& text, bool nested) {
  CAsmFormatter& f = Instance();
  if (!nested) Reset();
  // A nested run moves the base to its own text; putting the old one back at the end keeps the
  // later offsets of the enclosing run right.
  const char* enclosingBase = f.m_base;
  const char* first = text.GetString();
  const char* last = first + text.GetLength();
  f.m_base = first;
  SParseResult result = f.RunGrammar(first, last);
  // A result without a stop pointer counts as stopped at offset 0.
  const char* stop = result.stop ? result.stop : first;
  if (!result.full) {
    // The rest of the text is an argument, never the format.
    CString rest(stop, static_cast<int>(std::min<std::ptrdiff_t>(last - stop, kAsmFormatterErrorTextLimit)));
    CString line;
    line.Format("ASM Code Error near: %s\r\n", rest.GetString());
    DebugOutput(line.str());
  }
  if (!nested) {
    // The stop offset is stored after this reset, which would otherwise put it back to -1.
    Reset();
    if (!result.full) f.m_stop = static_cast<int>(stop - first);
  }
  f.m_base = enclosingBase;
  return result.full;
}

int CAsmFormatter::LastStopOffset() { return Instance().m_stop; }
int CAsmFormatter::SectionArchitecture() { return Instance().m_currentSection; }

void CAsmFormatter::Push(const char* first, const char* last, uint32_t colour) {
  if (last <= first) return;
  // Both ends are inclusive: three characters matched at offset 4 give 4 to 6.
  const int32_t from = static_cast<int32_t>(first - m_base), to = static_cast<int32_t>(last - m_base - 1);
  if (m_list) m_list->Add(from, to, colour);
  if (m_colours && !m_colours->Paint(from, to, colour)) m_paintedAll = false;
}

void CAsmFormatter::OnAction(AsmAction action, const char* first, const char* last) {
  if (action == AA_BEGIN_STATEMENT) {
    // Decided once, as the statement begins: sections 2 and 3 have the bit that IsSectionActive
    // tests, section 1 does not and is skipped.
    m_skippedStatement = !IsSectionActive();
    return;
  }
  if (action == AA_STATEMENT) {
    if (m_skippedStatement) Push(first, last, kKhaki);
    m_skippedStatement = false;
    return;
  }
  // Inside a skipped statement the other actions do nothing, so the khaki span is its only one.
  if (m_skippedStatement) return;
  switch (action) {
    case AA_START_PROGRAM:
      if (CompatibilityMode != 1)
        for (const char* name : kDspPredefinedNames) m_declaredNames.Add(name);
      return;
    case AA_COMPATIBILITY:
    case AA_SECTION:
    case AA_STAGE:
    case AA_DEFINE_LABEL:
    case AA_LABEL_REF:
      Push(first, last, kGrey);
      return;
    case AA_DECL_WORD:
    case AA_RAND_WORD:
    case AA_MNEMONIC:
      Push(first, last, kMagenta);
      return;
    case AA_NEW_NAME:
    case AA_KNOWN_VAR:
      Push(first, last, kGreen);
      return;
    case AA_CONST_NAME:
    case AA_ARRAY_SIZE:
    case AA_VALUE_ALL:
    case AA_VALUE_0:
    case AA_VALUE_1:
    case AA_VALUE_2:
    case AA_VALUE_3:
    case AA_RAND_FIRST:
    case AA_RAND_SECOND:
    case AA_IMMEDIATE:
    case AA_IMM_SYMBOL:
    case AA_SCALE:
    case AA_NUMBER:
    case AA_SYMBOL:
      Push(first, last, kOlive);
      return;
    case AA_FIRST_REG:
    case AA_SECOND_REG:
    case AA_COUNT_REGISTER:
    case AA_BASE:
    case AA_INDEX:
      Push(first, last, kBlue);
      return;
    case AA_X87_REGISTER:
      Push(first, last, kTeal);
      return;
    case AA_BYTE:
    case AA_FREE_VAR:
      Push(first, last, kMaroon);
      return;
    default:
      return;
  }
}
