/*
 * Keeps a block of text in m_state and shows it in one of two ways: painted line by line while
 * there is no window, or edited in a child window made on demand. An edit is stored in m_state
 * first and reported to the owner after that. RestoreState also takes a snapshot, which goes to
 * the owner as the earlier state when editing ends.
 */
#include "views/text/MultiLineEditor.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "theme/DrawingText.h"

namespace {

// The lines of a text, split at CR LF (a bare LF also ends a line).
std::vector<CString> MultiLineTextLines(const CString& text) {
  // There is always at least one line, and a final LF adds an empty one: "a\r\nb\n" gives "a", "b"
  // and "".
  std::vector<CString> lines;
  const std::string& s = text.str();
  size_t start = 0;
  for (;;) {
    const size_t lf = s.find('\n', start);
    size_t end = lf == std::string::npos ? s.size() : lf;
    // The end > start test keeps the look-back inside the current line and off index -1 when the
    // text starts with LF.
    if (end > start && s[end - 1] == '\r') --end;
    lines.push_back(CString(s.substr(start, end - start).c_str()));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace

CMultiLineEditor::CMultiLineEditor(IMultiLineEditorOwner* owner) : m_owner(owner) {}

CMultiLineEditor::~CMultiLineEditor() { DestroyWindow(); }

bool CMultiLineEditor::Create(const CRect& rect, Window* parent, UINT id) {
  // The edit object outlives its window and is reused for the next one. If a window already
  // exists, the call succeeds but the new rect is ignored.
  if (!m_window) m_window = std::make_unique<CEditAutoClose>(this);
  if (m_window->GetWindow()) return true;
  if (!m_window->Create(kWindowStyle, rect, parent, id)) return false;
  m_window->m_backColor = m_owner->GetEditorColor(0);
  m_window->m_textColor = m_owner->GetEditorColor(1);
  m_window->SetStyledFont("Courier New", 0, static_cast<float>(m_owner->GetFontHeight()));
  m_window->SetText(m_state.text.GetString());
  return true;
}

void CMultiLineEditor::DestroyWindow() {
  if (m_window && m_window->GetWindow()) m_window->DestroyWindow();
}

Window* CMultiLineEditor::GetWindow() const { return m_window ? m_window->GetWindow() : nullptr; }

void CMultiLineEditor::RestoreState(const CMultiLineStateData& state) {
  m_state.text = state.text;
  m_state.lineFlags = state.lineFlags;
  m_state.topLine = state.topLine;
  // Edits leave this snapshot alone, so OnEditFinished can still report the state from before
  // them.
  m_restored = m_state;
  if (GetWindow()) m_window->SetText(m_state.text.GetString());
}

void CMultiLineEditor::SaveState(CMultiLineStateData& state) const {
  // While a window is open the text comes from it, but the line flags and top line come from
  // m_state.
  state.text = GetText();
  state.lineFlags = m_state.lineFlags;
  state.topLine = m_state.topLine;
}

CString CMultiLineEditor::GetText() const {
  if (GetWindow()) return CString(m_window->GetText().c_str());
  return m_state.text;
}

void CMultiLineEditor::DrawWithoutWindow(Gdiplus::Graphics* g, const CRect& rect, float scale) {
  if (GetWindow() || !g) return;
  const float lineHeight = 2.0f * scale;
  const std::vector<CString> lines = MultiLineTextLines(m_state.text);
  // A stored top line beyond the text is clamped: with 3 lines and topLine 9, first is 3 and the
  // loop below paints nothing.
  const int first = std::max(0, std::min(m_state.topLine, static_cast<int>(lines.size())));
  // Counts whole lines only: at scale 10 a line is 20 pixels high, so a height of 50 shows 2.
  const int visible = lineHeight > 0.0f ? static_cast<int>(std::floor(rect.Height() / lineHeight)) : 0;
  m_linesBelow = first + visible < static_cast<int>(lines.size());
  const Gdiplus::SolidBrush back(Gdiplus::Color(m_owner->GetEditorColor(0)));
  g->FillRectangle(&back, Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                         static_cast<float>(rect.Width()), static_cast<float>(rect.Height())));
  std::unique_ptr<Gdiplus::Font> font(CreateFontFromName("Courier New", lineHeight * 0.8f, 0));
  if (!font) return;
  const Gdiplus::SolidBrush text(Gdiplus::Color(m_owner->GetEditorColor(1)));
  Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap, 0);
  for (int k = 0; k < visible && first + k < static_cast<int>(lines.size()); ++k) {
    const std::u16string wide = AnsiToWide(lines[static_cast<size_t>(first + k)]);
    const Gdiplus::RectF box(static_cast<float>(rect.left), rect.top + k * lineHeight, static_cast<float>(rect.Width()),
                             lineHeight);
    g->DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), font.get(), box, &format, &text);
  }
}

void CMultiLineEditor::OnEditChanged(const CString& text) {
  m_state.text = text;
  m_owner->OnTextChanged();
}

void CMultiLineEditor::OnEditFinished(const CString&, const CString& finalText, bool, bool) {
  m_state.text = finalText;
  // A copy, so the value passed on stays the same even if the owner calls RestoreState from inside
  // the callback.
  const CMultiLineStateData before = m_restored;
  m_owner->OnEditorClosed(before, m_state);
}
