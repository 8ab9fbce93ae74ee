/*
 * Implements a text field, single-line or multi-line, over one string of Windows-1252 bytes in
 * which a position is a byte index. OnMessage binds the window and passes messages to WindowProc,
 * which turns keys, characters, mouse and clipboard messages into caret moves or edits. Edits go
 * through Replace, which updates the text, caret, window title and scroll before Changed tells the
 * parent. The selection lies between m_anchor and m_caret in either order, and GetSel sorts them.
 * Painting, hit testing and scrolling all measure with TextWidth, so they agree on where a
 * character lies.
 */
#include "platform/ui/controls/EditControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/mfc/CString.h"
#include "platform/ui/transfer/Clipboard.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kHighlight = 0xFF3399FF;
constexpr ARGB kHighlightText = 0xFFFFFFFF;
constexpr int kDefaultCellHeight = 16;

// Conversion happens only for measuring and drawing, so indexes into the text stay plain byte
// counts.
std::u16string Wide(const std::string& ansi) { return Utf8ToWide(Cp1252ToUtf8(ansi)); }

// Measures and draws with the typographic format: no padding, trailing spaces count.
StringFormat* Typographic() {
  // Built once and kept. GDI+ leaves trailing spaces out of a measurement by default, and the
  // caret would then stand still after a typed space.
  static StringFormat* format = [] {
    StringFormat* f = StringFormat::GenericTypographic();
    if (f) f->SetFormatFlags(f->GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap);
    return f;
  }();
  return format;
}

bool IsWordChar(char c) {
  // isalnum is undefined for negative values, hence the cast. Bytes from 0xC0 up hold the accented
  // letters of Windows-1252 and count in any locale.
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0xC0;
}

}  // namespace

// cellHeight is ascent plus descent, while a Font wants the em size, so the height is scaled by em
// / cell. With em height 2048, ascent 1854 and descent 434, a cell of 16 gives 16 * 2048 / 2288 =
// 14.3 pixels. A face that is not available gives way to the generic sans serif.
std::unique_ptr<Font> CreateFontForCellHeight(const std::string& ansiFace, int cellHeight, int style) {
  const std::string face = Cp1252ToUtf8(ansiFace);
  FontFamily family(face);
  std::unique_ptr<FontFamily> fallback;
  const FontFamily* use = &family;
  if (!family.IsAvailable()) {
    fallback = FontFamily::GenericSansSerif();
    use = fallback.get();
  }
  float em = static_cast<float>(std::max(1, cellHeight));
  if (use && use->IsAvailable()) {
    const int cell = use->GetCellAscent(style) + use->GetCellDescent(style);
    if (cell > 0) em = em * use->GetEmHeight(style) / static_cast<float>(cell);
  }
  if (!family.IsAvailable() && use) return std::make_unique<Font>(use, em, style, UnitPixel);
  return std::make_unique<Font>(&family, em, style, UnitPixel);
}

// The window has this object as its handler, so it has to go before the object does.
EditControl::~EditControl() { DestroyWindow(); }

bool EditControl::Create(UINT style, const CRect& rect, Window* parent, UINT id) {
  // Create may be called again: the old window goes first, then text, selection and scroll start
  // afresh, while font and colours stay.
  DestroyWindow();
  m_style = style;
  m_text.clear();
  m_anchor = m_caret = 0;
  m_scrollX = 0;
  m_firstLine = 0;
  m_dragging = false;
  m_hasFormatRect = false;
  WindowCreateParams params;
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  params.cursor = IDC_IBEAM;
  m_createFailed = false;
  m_window = Window::Create(params, this);
  // OnMessage sets the flag while Window::Create is still running, so it is cleared before that
  // call and read after it.
  if (m_createFailed) DestroyWindow();
  return m_window != nullptr;
}

void EditControl::DestroyWindow() {
  if (Window::IsWindow(m_window)) m_window->Destroy();
  m_window = nullptr;
}

Window* EditControl::GetWindow() const { return Window::IsWindow(m_window) ? m_window : nullptr; }

std::string EditControl::GetText() const { return m_text; }

void EditControl::SetText(const std::string& ansi) {
  m_scrollX = 0;
  m_firstLine = 0;
  // Going through Replace applies the single-line cut, and setting the same text again sends no
  // change notice.
  Replace(0, static_cast<int>(m_text.size()), ansi, true);
  m_anchor = m_caret = 0;
  Redraw();
}

// A negative start drops the selection at the caret; a negative or too large end means the end of
// the text, so (0, -1) selects everything. start may exceed end: (5, 2) puts the anchor at 5 and
// the caret at 2, and GetSel reports 2 to 5.
void EditControl::SetSel(int start, int end) {
  const int size = static_cast<int>(m_text.size());
  if (start < 0) {
    m_anchor = m_caret;
  } else {
    if (end < 0 || end > size) end = size;
    m_anchor = std::min(start, size);
    m_caret = end;
  }
  EnsureCaretVisible();
  Redraw();
}

void EditControl::GetSel(int* start, int* end) const {
  if (start) *start = std::min(m_anchor, m_caret);
  if (end) *end = std::max(m_anchor, m_caret);
}

void EditControl::ReplaceSel(const std::string& ansi) {
  int start = 0, end = 0;
  GetSel(&start, &end);
  Replace(start, end, ansi, true);
}

void EditControl::SetFont(const Font* font, bool redraw) {
  // The font is cloned, so the caller keeps its own. Null clears it, and CurrentFont makes the
  // default one at the next use.
  m_font.reset(font ? font->Clone() : nullptr);
  if (redraw) Redraw();
}

void EditControl::SetColours(ARGB background, ARGB text) {
  m_background = background;
  m_textColour = text;
  Redraw();
}

void EditControl::SetFormatRect(const CRect& rect) {
  m_formatRect = rect;
  m_formatRect.NormalizeRect();
  m_hasFormatRect = true;
  Redraw();
}

CRect EditControl::GetFormatRect() const {
  // A rectangle that was set stays as given when the window changes size; the default below
  // follows the client area.
  if (m_hasFormatRect) return m_formatRect;
  Window* w = GetWindow();
  CRect r = w ? w->GetClientRect() : CRect();
  // The platform leaves a small margin on either side.
  r.left += 1;
  r.right -= 1;
  return r;
}

void EditControl::GetPaintColours(ARGB* background, ARGB* text) {
  *background = m_background;
  *text = m_textColour;
}

Font* EditControl::CurrentFont() {
  if (!m_font) m_font = CreateFontForCellHeight("Arial", kDefaultCellHeight, FontStyleRegular);
  return m_font.get();
}

// The reverse of CreateFontForCellHeight: an em size of 14.32 * 2288 / 2048 gives back 16. Without
// font metrics it takes 1.15 times the em size. The result is at least 1 because callers divide by
// it.
int EditControl::LineHeight() {
  Font* font = CurrentFont();
  FontFamily family;
  float em = font->GetSize();
  if (font->GetFamily(&family) == Ok && family.IsAvailable()) {
    const int style = font->GetStyle();
    const int cell = family.GetCellAscent(style) + family.GetCellDescent(style);
    if (family.GetEmHeight(style) > 0) return std::max(1, static_cast<int>(std::lround(em * cell / family.GetEmHeight(style))));
  }
  return std::max(1, static_cast<int>(std::lround(em * 1.15f)));
}

int EditControl::LineCount() const {
  if (!IsMultiLine()) return 1;
  // Only line feeds count, and a text that ends in one has an empty last line, so "a\r\n" has 2
  // lines.
  return 1 + static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n'));
}

int EditControl::LineStart(int line) const {
  if (!IsMultiLine() || line <= 0) return 0;
  size_t at = 0;
  for (int i = 0; i < line; ++i) {
    size_t nl = m_text.find('\n', at);
    if (nl == std::string::npos) return static_cast<int>(m_text.size());
    at = nl + 1;
  }
  return static_cast<int>(at);
}

int EditControl::LineEnd(int line) const {
  if (!IsMultiLine()) return static_cast<int>(m_text.size());
  size_t start = static_cast<size_t>(LineStart(line));
  size_t nl = m_text.find('\n', start);
  if (nl == std::string::npos) return static_cast<int>(m_text.size());
  return static_cast<int>(nl > start && m_text[nl - 1] == '\r' ? nl - 1 : nl);
}

int EditControl::LineOf(int position) const {
  if (!IsMultiLine()) return 0;
  return static_cast<int>(std::count(m_text.begin(), m_text.begin() + std::clamp(position, 0, static_cast<int>(m_text.size())), '\n'));
}

std::string EditControl::Shown(int start, int end) const {
  if (end <= start) return std::string();
  // One star per byte keeps positions the same as in the text, so caret and hit testing work on
  // the mask unchanged.
  if (IsPassword()) return std::string(static_cast<size_t>(end - start), '*');
  return m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

float EditControl::TextWidth(const std::string& shown) {
  if (shown.empty()) return 0;
  // Measuring is also needed outside painting, where no Graphics is at hand, so a 1 by 1 bitmap
  // supplies one that is made once and kept.
  if (!m_measure) {
    m_measureBitmap = std::make_unique<Bitmap>(1, 1, PixelFormat32bppARGB);
    m_measure = std::make_unique<Graphics>(m_measureBitmap.get());
  }
  const std::u16string wide = Wide(shown);
  RectF box;
  m_measure->MeasureString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), CurrentFont(),
                           RectF(0, 0, 100000, 1000), Typographic(), &box);
  return box.Width;
}

// Measures growing prefixes of the line and compares x with the middle of each character. With
// prefix widths 7, 14 and 21, x = 10 is below the second character's middle at 10.5 and gives the
// position before it, start + 1. A point past the last middle gives the line end.
int EditControl::XToPosition(int line, float x) {
  const int start = LineStart(line), end = LineEnd(line);
  float previous = 0;
  for (int i = start; i < end; ++i) {
    const float w = TextWidth(Shown(start, i + 1));
    if (x < (previous + w) / 2) return i;
    previous = w;
  }
  return end;
}

int EditControl::PositionFromPoint(CPoint client) {
  const CRect r = GetFormatRect();
  int line = 0;
  if (IsMultiLine()) {
    const int h = LineHeight();
    int y = client.y - r.top;
    // Integer division rounds towards zero, so -5 / 16 would be 0; the explicit -1 lets a drag
    // above the field reach the previous line.
    line = m_firstLine + (y < 0 ? -1 : y / h);
    line = std::clamp(line, 0, LineCount() - 1);
  }
  return XToPosition(line, static_cast<float>(client.x - r.left) + m_scrollX);
}

CPoint EditControl::CaretPoint() {
  const CRect r = GetFormatRect();
  const int line = LineOf(m_caret);
  const float x = TextWidth(Shown(LineStart(line), m_caret)) - m_scrollX;
  return CPoint(r.left + static_cast<int>(std::floor(x)), r.top + (line - m_firstLine) * LineHeight());
}

// Scrolls no further than needed to bring the caret into the format rectangle, and does nothing
// without a window.
void EditControl::EnsureCaretVisible() {
  if (!GetWindow()) return;
  const CRect r = GetFormatRect();
  const int line = LineOf(m_caret);
  const float x = TextWidth(Shown(LineStart(line), m_caret));
  const float width = static_cast<float>(std::max(1, r.Width() - 1));
  if (x - m_scrollX > width) m_scrollX = x - width;
  if (x < m_scrollX) m_scrollX = x;
  if (IsMultiLine()) {
    const int visible = std::max(1, r.Height() / LineHeight());
    if (line < m_firstLine) m_firstLine = line;
    if (line >= m_firstLine + visible) m_firstLine = line - visible + 1;
  }
}

void EditControl::Redraw() {
  if (Window* w = GetWindow()) w->Invalidate();
}

// Clamps the range to the text and leaves the caret, with no selection, behind the inserted text,
// even when the text stays the same.
void EditControl::Replace(int start, int end, const std::string& text, bool notify) {
  const int size = static_cast<int>(m_text.size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  std::string insert = text;
  if (!IsMultiLine()) {
    // A single line keeps what comes before the first line break.
    size_t brk = insert.find_first_of("\r\n");
    if (brk != std::string::npos) insert.resize(brk);
  }
  // Compared before the replacement, while the old bytes are still there.
  const bool same = m_text.compare(static_cast<size_t>(start), static_cast<size_t>(end - start), insert) == 0;
  m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
  m_anchor = m_caret = start + static_cast<int>(insert.size());
  if (Window* w = GetWindow()) w->SetTitle(m_text);
  EnsureCaretVisible();
  Redraw();
  // Comes last, because a handler of the notice may read or change the field and must find text,
  // caret and title in agreement.
  if (notify && !same) Changed();
}

void EditControl::Changed() {
  Window* w = GetWindow();
  if (!w) return;
  // A true result means the change was dealt with there, and the parent gets no EN_CHANGE.
  if (OnReflectedChange()) return;
  // Looked up again, in case OnReflectedChange destroyed the window.
  w = GetWindow();
  if (w && Window::IsWindow(w->GetParent()))
    w->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(w->GetDlgCtrlID()), EN_CHANGE), reinterpret_cast<LPARAM>(w));
}

// The clamp lets callers pass one step beyond either end. Without extend the anchor follows the
// caret, which drops the selection.
void EditControl::MoveCaret(int position, bool extend) {
  m_caret = std::clamp(position, 0, static_cast<int>(m_text.size()));
  if (!extend) m_anchor = m_caret;
  EnsureCaretVisible();
  Redraw();
}

void EditControl::Copy() {
  if (IsPassword()) return;
  int start = 0, end = 0;
  GetSel(&start, &end);
  if (end > start) Clipboard::SetText(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void EditControl::Cut() {
  // Tested here as well as in Copy; otherwise the text would be deleted without having been
  // copied.
  if (IsPassword()) return;
  int start = 0, end = 0;
  GetSel(&start, &end);
  if (end <= start) return;
  Copy();
  Replace(start, end, std::string(), true);
}

void EditControl::Paste() {
  std::string text;
  if (!Clipboard::GetText(&text)) return;
  ReplaceSel(text);
}

void EditControl::SelectWord(int position) {
  const int line = LineOf(position);
  const int start = LineStart(line), end = LineEnd(line);
  // Grows both ways from the position but stays within its line. In "foo bar" position 5 selects 4
  // to 7; with no word character on either side nothing is selected.
  int a = position, b = position;
  while (a > start && IsWordChar(m_text[static_cast<size_t>(a - 1)])) --a;
  while (b < end && IsWordChar(m_text[static_cast<size_t>(b)])) ++b;
  m_anchor = a;
  MoveCaret(b, true);
}

bool EditControl::KeyDown(UINT key) {
  WindowSystem& system = WindowSystem::Instance();
  const bool shift = system.IsKeyDown(VK_SHIFT);
  const bool control = system.IsKeyDown(VK_CONTROL);
  const int line = LineOf(m_caret);
  int start = 0, end = 0;
  GetSel(&start, &end);
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection collapses to its start instead of moving on. A "\r\n" pair is
      // stepped over as one, so the caret does not stop between its two bytes.
      MoveCaret(!shift && end > start ? start : m_caret - ((m_caret >= 2 && m_text.compare(static_cast<size_t>(m_caret - 2), 2, "\r\n") == 0) ? 2 : 1), shift);
      return true;
    case VK_RIGHT:
      // compare accepts a start equal to the text size, so at the end the pair does not match and
      // MoveCaret clamps the step.
      MoveCaret(!shift && end > start ? end : m_caret + ((m_text.compare(static_cast<size_t>(m_caret), 2, "\r\n") == 0) ? 2 : 1), shift);
      return true;
    case VK_HOME:
      MoveCaret(control ? 0 : LineStart(line), shift);
      return true;
    case VK_END:
      MoveCaret(control ? static_cast<int>(m_text.size()) : LineEnd(line), shift);
      return true;
    case VK_UP:
    case VK_DOWN: {
      if (!IsMultiLine()) {
        MoveCaret(key == VK_UP ? m_caret - 1 : m_caret + 1, shift);
        return true;
      }
      const int target = key == VK_UP ? line - 1 : line + 1;
      if (target < 0 || target >= LineCount()) return true;
      // Measured from the line's start without the scroll offset, then looked up in the target
      // line to keep the column. A shorter line gives its end.
      const float x = TextWidth(Shown(LineStart(line), m_caret));
      MoveCaret(XToPosition(target, x), shift);
      return true;
    }
    case VK_DELETE:
      if (shift) {
        Cut();
      } else if (end > start) {
        Replace(start, end, std::string(), true);
      } else if (m_caret < static_cast<int>(m_text.size())) {
        // Removes a whole "\r\n" at once, as no half of a line break should stay behind.
        const int n = m_text.compare(static_cast<size_t>(m_caret), 2, "\r\n") == 0 ? 2 : 1;
        Replace(m_caret, m_caret + n, std::string(), true);
      }
      return true;
    case VK_INSERT:
      if (control) Copy();
      if (shift) Paste();
      return true;
    default:
      return false;
  }
}

// Reports each character as handled, even one that changes nothing, such as Enter in a single-line
// field.
bool EditControl::Char(UINT character) {
  int start = 0, end = 0;
  GetSel(&start, &end);
  switch (character) {
    case 0x01:  // Ctrl+A
      m_anchor = 0;
      MoveCaret(static_cast<int>(m_text.size()), true);
      return true;
    case 0x03:  // Ctrl+C
      Copy();
      return true;
    case 0x16:  // Ctrl+V
      Paste();
      return true;
    case 0x18:  // Ctrl+X
      Cut();
      return true;
    case VK_BACK:
      if (end > start) {
        Replace(start, end, std::string(), true);
      } else if (m_caret > 0) {
        const int n = (m_caret >= 2 && m_text.compare(static_cast<size_t>(m_caret - 2), 2, "\r\n") == 0) ? 2 : 1;
        Replace(m_caret - n, m_caret, std::string(), true);
      }
      return true;
    case '\r':
      if (IsMultiLine()) ReplaceSel("\r\n");
      return true;
    default:
      // Control codes not handled above, Tab among them, are dropped, and so is a value above
      // 0xFF, which does not fit the one-byte text.
      if (character < 0x20 || character == 0x7F || character > 0xFF) return true;
      ReplaceSel(std::string(1, static_cast<char>(character)));
      return true;
  }
}

bool EditControl::OnMessage(Window& window, const Message& message, LRESULT* result) {
  // WM_CREATE arrives before Window::Create has returned its pointer, so binding here lets
  // WindowProc use the window already.
  if (m_window == nullptr && message.message == WM_CREATE) m_window = &window;
  if (&window != m_window) return false;
  const bool handled = WindowProc(message, result);
  if (message.message == WM_CREATE && handled && *result == -1) m_createFailed = true;
  // Done after WindowProc, so that the handling of WM_DESTROY still has m_window set.
  if (message.message == WM_DESTROY && m_window == &window) m_window = nullptr;
  return handled;
}

bool EditControl::WindowProc(const Message& m, LRESULT* result) {
  Window* w = GetWindow();
  *result = 0;
  switch (m.message) {
    case WM_CREATE:
      if (w) w->SetTitle(m_text);
      return true;
    case WM_SETTEXT:
      SetText(m.lParam ? reinterpret_cast<const char*>(m.lParam) : "");
      *result = 1;
      return true;
    case WM_GETTEXTLENGTH:
      *result = static_cast<LRESULT>(m_text.size());
      return true;
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(m.lParam);
      if (!buffer || m.wParam == 0) return true;
      // wParam counts the terminator: a size of 4 copies "hel" of "hello" and returns 3.
      const size_t n = std::min(m_text.size(), static_cast<size_t>(m.wParam) - 1);
      std::copy_n(m_text.data(), n, buffer);
      buffer[n] = 0;
      *result = static_cast<LRESULT>(n);
      return true;
    }
    case WM_SETFONT:
      SetFont(reinterpret_cast<const Font*>(m.wParam), m.lParam != 0);
      return true;
    case WM_GETDLGCODE:
      *result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      return true;
    case EM_SETSEL:
      SetSel(static_cast<int>(static_cast<intptr_t>(m.wParam)), static_cast<int>(m.lParam));
      return true;
    case EM_GETSEL: {
      int start = 0, end = 0;
      GetSel(&start, &end);
      // Either pointer may be null. The packed result keeps 16 bits of each position, while the
      // pointers receive the whole values.
      if (m.wParam) *reinterpret_cast<int*>(m.wParam) = start;
      if (m.lParam) *reinterpret_cast<int*>(m.lParam) = end;
      *result = MAKELPARAM(start, end);
      return true;
    }
    case EM_SETRECT:
      if (m.lParam) SetFormatRect(*reinterpret_cast<const CRect*>(m.lParam));
      return true;
    case EM_GETRECT:
      if (m.lParam) *reinterpret_cast<CRect*>(m.lParam) = GetFormatRect();
      return true;
    case EM_REPLACESEL:
      ReplaceSel(m.lParam ? reinterpret_cast<const char*>(m.lParam) : "");
      return true;
    case WM_CUT:
      Cut();
      return true;
    case WM_COPY:
      Copy();
      return true;
    case WM_PASTE:
      Paste();
      return true;
    case WM_CLEAR:
      ReplaceSel(std::string());
      return true;
    case WM_SETFOCUS:
      Redraw();
      return true;
    case WM_KILLFOCUS:
      Redraw();
      // Leaving the field is a notice to the parent (dialogs tidy a field's text then).
      if (w && Window::IsWindow(w->GetParent()))
        w->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(w->GetDlgCtrlID()), EN_KILLFOCUS),
                                    reinterpret_cast<LPARAM>(w));
      return true;
    case WM_KEYDOWN:
      return KeyDown(static_cast<UINT>(m.wParam));
    case WM_CHAR:
      return Char(static_cast<UINT>(m.wParam));
    case WM_LBUTTONDOWN: {
      if (!w) return true;
      if (WindowSystem::Instance().GetFocus() != w) WindowSystem::Instance().SetFocus(w);
      // Moving the focus runs other handlers, which may destroy this window, so it is looked up
      // again before use.
      if (!GetWindow()) return true;
      MoveCaret(PositionFromPoint(m.point), (m.wParam & MK_SHIFT) != 0);
      m_dragging = true;
      WindowSystem::Instance().SetCapture(w);
      return true;
    }
    case WM_LBUTTONDBLCLK:
      SelectWord(PositionFromPoint(m.point));
      return true;
    case WM_MOUSEMOVE:
      // Extending keeps the anchor where the button went down, so the selection follows the mouse.
      if (m_dragging && (m.wParam & MK_LBUTTON)) MoveCaret(PositionFromPoint(m.point), true);
      return true;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        // Released only while this window still holds it, so another window's capture is left
        // alone.
        if (WindowSystem::Instance().GetCapture() == w) WindowSystem::Instance().ReleaseCapture();
      }
      return true;
    case WM_CAPTURECHANGED:
      m_dragging = false;
      return true;
    default:
      return false;
  }
}

void EditControl::OnPaint(Window& window, Graphics& g, const CRect&) {
  ARGB background = m_background, text = m_textColour;
  GetPaintColours(&background, &text);
  const CRect client = window.GetClientRect();
  SolidBrush fill{Color(background)};
  g.FillRectangle(&fill, RectF(0, 0, static_cast<REAL>(client.Width()), static_cast<REAL>(client.Height())));
  const CRect r = GetFormatRect();
  const int lineHeight = LineHeight();
  const bool focused = WindowSystem::Instance().GetFocus() == &window;
  int selStart = 0, selEnd = 0;
  GetSel(&selStart, &selEnd);
  SolidBrush ink{Color(text)}, highlight{Color(kHighlight)}, highlightInk{Color(kHighlightText)};
  Font* font = CurrentFont();
  Region saved;
  g.GetClip(&saved);
  // Keeps scrolled text out of the margins; the saved clip is put back at the end.
  g.IntersectClip(RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()), static_cast<REAL>(r.Height())));
  const int lines = LineCount();
  for (int line = m_firstLine; line < lines; ++line) {
    const REAL y = static_cast<REAL>(r.top + (line - m_firstLine) * lineHeight);
    // A line that starts above the lower edge is still drawn, cut off by the clip.
    if (y >= r.bottom) break;
    const int start = LineStart(line), end = LineEnd(line);
    const REAL x0 = static_cast<REAL>(r.left) - m_scrollX;
    // Three runs: before, inside and after the selection (shown only while focused).
    const int a = focused ? std::clamp(selStart, start, end) : end;
    // For a line from 0 to 10 with 3 to 6 selected, a = 3 and b = 6 give the runs 0 to 3, 3 to 6
    // and 6 to 10. Without focus both equal end, and the first run draws the whole line.
    const int b = focused ? std::clamp(selEnd, start, end) : end;
    const REAL xa = x0 + TextWidth(Shown(start, a)), xb = x0 + TextWidth(Shown(start, b));
    auto draw = [&](int from, int to, REAL x, const Brush* brush) {
      if (to <= from) return;
      const std::u16string wide = Wide(Shown(from, to));
      g.DrawString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), font, PointF(x, y),
                   Typographic(), brush);
    };
    draw(start, a, x0, &ink);
    // When only the line's break is selected there is no text to mark, so a strip 4 pixels wide
    // shows it, as on an empty line inside a longer selection.
    if (b > a || (focused && selEnd > end && selStart <= end && line < lines - 1)) {
      const REAL right = b > a ? xb : xa + 4;
      g.FillRectangle(&highlight, RectF(xa, y, right - xa, static_cast<REAL>(lineHeight)));
      draw(a, b, xa, &highlightInk);
    }
    draw(b, end, xb, &ink);
  }
  // The caret shows only when nothing is selected, and is drawn before the clip is restored so
  // that it stays within the format rectangle.
  if (focused && selStart == selEnd) {
    const CPoint caret = CaretPoint();
    SolidBrush caretBrush{Color(text)};
    g.FillRectangle(&caretBrush, RectF(static_cast<REAL>(caret.x), static_cast<REAL>(caret.y), 1, static_cast<REAL>(lineHeight)));
  }
  g.SetClip(&saved);
}
