/*
 * Runs the DSP grammar over a text and maps the actions it fires to colours, for a span list or
 * for line colours. Format lends the caller's target to the shared instance while Parse runs, and
 * OnAction hands each coloured match to Push. Parse clears the state only before a run, so the
 * stop offset stays readable until the next one.
 */
#include "dsp/colouring/DspFormatter.h"

#include <string_view>

#include "dsp/colouring/CodePalette.h"

using namespace code_palette;

CDspFormatter& CDspFormatter::Instance() {
  static CDspFormatter formatter;
  return formatter;
}

int CDspFormatter::Format(const CString& text, CColorSpanList* list) {
  CDspFormatter& f = Instance();
  f.m_list = list;
  Parse(text);
  f.m_list = nullptr;
  return f.m_stop;
}

int CDspFormatter::Format(const CString& text, CLineColours* colours, bool* ok) {
  CDspFormatter& f = Instance();
  f.m_colours = colours;
  // Stays false once a single span fails to paint, though the run goes on to its end.
  f.m_paintedAll = true;
  Parse(text);
  f.m_colours = nullptr;
  *ok = f.m_paintedAll;
  return f.m_stop;
}

bool CDspFormatter::Parse(const CString& text) {
  CDspFormatter& f = Instance();
  f.CompatibilityMode = 0;
  f.m_stop = -1;
  // Names declared by the previous text would otherwise still be known in this one.
  f.ScalarNames.Clear();
  f.ArrayNames.Clear();
  const char* first = text.GetString();
  const char* last = first + text.GetLength();
  f.m_base = first;
  SParseResult result = f.RunGrammar(first, last);
  if (result.full) return true;
  f.m_stop = static_cast<int>((result.stop ? result.stop : first) - first);
  return false;
}

int CDspFormatter::LastStopOffset() { return Instance().m_stop; }

void CDspFormatter::Push(const char* first, const char* last, uint32_t colour) {
  // An empty match has no last character, and its end would fall before its start.
  if (last <= first) return;
  // The end is the last character itself: "float" at the start of the text gives 0 to 4.
  const int32_t from = static_cast<int32_t>(first - m_base), to = static_cast<int32_t>(last - m_base - 1);
  if (m_list) m_list->Add(from, to, colour);
  if (m_colours && !m_colours->Paint(from, to, colour)) m_paintedAll = false;
}

void CDspFormatter::OnAction(DspAction action, const char* first, const char* last) {
  switch (action) {
    case DA_DECLARATIONS_START:
      // Parse sets the mode to 0, so it is 1 here only when the run itself has changed it; the
      // predefined names then stay undeclared.
      if (CompatibilityMode != 1)
        for (const char* name : kDspPredefinedNames) ScalarNames.Add(name);
      return;
    case DA_COMPAT_DIRECTIVE:
      Push(first, last, kGrey);
      return;
    case DA_DECL_TYPE: {
      // The type words open variables; the other declaration words open connectors.
      const std::string_view word(first, static_cast<size_t>(last - first));
      // The comparison is exact: a match of "int" turns green, while one with a trailing space
      // would turn magenta.
      const bool typeWord = word == "float" || word == "double" || word == "int" || word == "bool";
      Push(first, last, typeWord ? kGreen : kMagenta);
      return;
    }
    case DA_TOKEN:
    case DA_DOUBLE_LITERAL:
    case DA_LOOP_OPEN:
    case DA_HOP_CLOSE:
    case DA_LOOP_CLOSE:
    case DA_STAGE_CLOSE:
      Push(first, last, kMagenta);
      return;
    case DA_RAND_WORD:
    case DA_FUNCTION_KEYWORD:
    case DA_BLOCK_KEYWORD:
      Push(first, last, kGreen);
      return;
    case DA_DECL_NAME:
    case DA_READ_VAR_NAME:
    case DA_ARRAY_REF:
    case DA_ASSIGN_TARGET:
      Push(first, last, kBlue);
      return;
    case DA_DECL_ARRAY_SIZE:
    case DA_INIT_VALUE:
    case DA_FLOAT_LITERAL:
    case DA_READ_CHANNEL:
    case DA_READ_CHANNEL_SET_DIGIT:
    case DA_WRITE_CHANNEL:
    case DA_WRITE_CHANNEL_SET_DIGIT:
    case DA_HOP_OPEN:
    case DA_LOOP_COUNT_CONST:
    case DA_STAGE_OPEN:
      Push(first, last, kOlive);
      return;
    default:
      return;
  }
}
