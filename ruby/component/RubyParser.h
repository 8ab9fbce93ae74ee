#pragma once
// CRubyParser: colours a Ruby component's code text through its script's parse method, which
// fills a LineFormat with one span list per line.
#include "codeedit/editor/MultiLineEditorParser.h"
#include "platform/mfc/CString.h"
#include "ruby/component/RubyComponentItems.h"

class CInstRubyEdit;
class CMultiLineEditor;

class CRubyParser : public CMultiLineEditorParser {
 public:
  explicit CRubyParser(CInstRubyEdit* component) : m_component(component) {}

  // Empties lines; a non-empty text is handed to the script (a post to the Ruby thread, also for a
  // halted component) and the spans it made are appended. False when the post did not run.
  bool Parse(const CString& text, ColorSpanLines& lines);
  // The editor's text parsed as above, its lists copied one by one into lineSpans.
  void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) override;

 private:
  CInstRubyEdit* m_component;
};

// Ruby thread: wraps lines in a LineFormat, calls its clear and then the script's parse with the
// text and it (protected calls; an exception becomes the error text of method "parse" unless one
// is shown). The LineFormat reaches lines only during the call.
void ParseText(CInstRubyEdit* component, const CString& text, ColorSpanLines& lines);

class CTimedEventRunRubyParseText : public CRubyComponentItem {
 public:
  CTimedEventRunRubyParseText(CInst* target, const CString& text, ColorSpanLines* result)
      : CRubyComponentItem(target), m_text(text), m_result(result) {}
  CString GetTypeName() const override { return "RunRubyParseText"; }
  void ExecuteOnRubyThread() override;

 private:
  CString m_text;
  ColorSpanLines* m_result;  // the poster's; written only through DeliverResult
};
