/*
 * Posts editor text to the Ruby thread, lets the script's parse method fill span lists through a
 * LineFormat, and brings them back to the caller. The editor overload of Parse uses the text
 * overload, which posts a CTimedEventRunRubyParseText; that item runs ParseText on a list of its
 * own and swaps it into the poster's through DeliverResult.
 */
#include "ruby/component/RubyParser.h"

#include "codeedit/editor/MultiLineEditor.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyStackPoison.h"
#include "ruby/host/RubyValues.h"

namespace {

struct SCall {
  VALUE receiver;
  ID method;
  int argc;
  const VALUE* argv;
};

VALUE CallThunk(VALUE p) {
  const auto* call = reinterpret_cast<const SCall*>(p);
  return rb_funcallv(call->receiver, call->method, call->argc, call->argv);
}

// A protected call; true when it raised an exception (left in $! for the error text).
bool Raised(VALUE receiver, const char* method, int argc, const VALUE* argv) {
  SCall call{receiver, rb_intern(method), argc, argv};
  int state = 0;
  rb_protect(CallThunk, reinterpret_cast<VALUE>(&call), &state);
  if (state) {
    ClearAbandonedStackPoison();
    EndStackOverflowMark();
  }
  // A nonzero state without an exception in $! does not count as raised, since there would be
  // nothing to build an error text from.
  return state != 0 && !NIL_P(rb_errinfo());
}

}  // namespace

bool CRubyParser::Parse(const CString& text, ColorSpanLines& lines) {
  lines.clear();
  if (text.IsEmpty() || !m_component) return true;
  ColorSpanLines produced;
  if (!m_component->RunOnRubyThread(new CTimedEventRunRubyParseText(m_component, text, &produced))) return false;
  for (auto& line : produced) lines.push_back(std::move(line));
  return true;
}

void CRubyParser::Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) {
  if (!lineSpans) return;
  lineSpans->clear();
  if (!editor) return;
  CString text;
  editor->GetText(text);
  ColorSpanLines lines;
  Parse(text, lines);
  // A missing line becomes an empty list, so index n still means line n.
  for (const auto& line : lines) lineSpans->push_back(line ? *line : CColorSpanList());
}

void ParseText(CInstRubyEdit* component, const CString& text, ColorSpanLines& lines) {
  VALUE object = component->GetScriptObject();
  if (NIL_P(object)) return;
  VALUE format = NewLineFormatObject(&lines);
  if (NIL_P(format)) return;
  bool raised = Raised(format, "clear", 0, nullptr);
  if (!raised) {
    VALUE source = RubyStringFromCString(text);
    const VALUE args[2] = {source, format};
    raised = Raised(object, "parse", 2, args);
    RB_GC_GUARD(source);
  }
  // Done on failure too: the script may have kept the LineFormat, and lines belongs to the caller.
  DetachLineFormat(format);
  RB_GC_GUARD(format);
  if (!raised) return;
  if (component->GetErrorText().IsEmpty()) component->BuildErrorText("parse");
  else rb_set_errinfo(Qnil);
}

void CTimedEventRunRubyParseText::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  // Filled locally, so the poster's list is untouched while the script runs.
  ColorSpanLines lines;
  ParseText(c, m_text, lines);
  ColorSpanLines* out = m_result;
  if (out) CRubyInterpreter::GetInstance()->DeliverResult([&] { out->swap(lines); });
}
