#pragma once
// The edit control of the window layer: single-line, multi-line (ES_MULTILINE; lines end in CR LF)
// and password (ES_PASSWORD) edits with a caret, a selection, the editing keys, mouse selection,
// the clipboard and change notices (WM_COMMAND with EN_CHANGE to the parent). The text is ANSI
// (Windows-1252) and is the window's title. Subclasses change behaviour by overriding WindowProc
// and calling EditControl::WindowProc for the control's own handling.
#include <memory>
#include <string>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/Window.h"

enum : UINT { ES_LEFT = 0x0, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80 };
enum : UINT {
  WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E, WM_SETFONT = 0x0030, WM_GETDLGCODE = 0x0087,
  WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303,
  EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3, EM_REPLACESEL = 0x00C2,
};
enum : UINT { EN_CHANGE = 0x0300, EN_KILLFOCUS = 0x0200 };
enum : UINT { DLGC_WANTARROWS = 0x0001, DLGC_WANTALLKEYS = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_WANTCHARS = 0x0080 };

// A font whose cell (ascent + descent) is cellHeight pixels, as the platform's fonts are sized; the
// face keeps its name and falls back to a sans-serif face when it is not installed. Style is the
// GDI+ style (bold 1, italic 2). The caller owns the font.
std::unique_ptr<Gdiplus::Font> CreateFontForCellHeight(const std::string& ansiFace, int cellHeight, int style);

class EditControl : public IWindowHandler {
 public:
  EditControl() = default;
  ~EditControl() override;
  EditControl(const EditControl&) = delete;
  EditControl& operator=(const EditControl&) = delete;

  // Creates the window (a child of parent when given, else a top-level window at rect on the screen).
  // False when the window cannot be made or WM_CREATE answered -1.
  bool Create(UINT style, const CRect& rect, Window* parent, UINT id);
  void DestroyWindow();
  Window* GetWindow() const;  // null when there is no window
  UINT GetStyle() const { return m_style; }

  std::string GetText() const;
  void SetText(const std::string& ansi);  // WM_SETTEXT: caret at the start, a change notice
  // Selects [start, end); start -1 removes the selection, end -1 reaches the end of the text.
  void SetSel(int start, int end);
  void GetSel(int* start, int* end) const;
  void ReplaceSel(const std::string& ansi);
  int GetCaret() const { return m_caret; }
  // Sets the font (WM_SETFONT: the control keeps a copy); the colours used when painting.
  void SetFont(const Gdiplus::Font* font, bool redraw = true);
  void SetColours(Gdiplus::ARGB background, Gdiplus::ARGB text);
  // The formatting rectangle (client coordinates) the text is laid out in.
  void SetFormatRect(const CRect& rect);
  CRect GetFormatRect() const;
  // Where the caret is drawn (client coordinates, its top) and its height.
  CPoint CaretPoint();
  int LineHeight();

 protected:
  // The control's own message handling; true when handled with *result as the answer, false for
  // the window's default handling.
  virtual bool WindowProc(const Message& message, LRESULT* result);
  // A change of the text, before the parent hears of it; answering true keeps it from the parent.
  virtual bool OnReflectedChange() { return false; }
  // The colours to paint with (the reflected colour query of the platform).
  virtual void GetPaintColours(Gdiplus::ARGB* background, Gdiplus::ARGB* text);

  bool OnMessage(Window& window, const Message& message, LRESULT* result) final;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  bool IsMultiLine() const { return (m_style & ES_MULTILINE) != 0; }
  bool IsPassword() const { return (m_style & ES_PASSWORD) != 0; }
  void Replace(int start, int end, const std::string& text, bool notify);
  void Changed();
  void MoveCaret(int position, bool extend);
  void EnsureCaretVisible();
  void Redraw();
  int LineOf(int position) const;
  int LineStart(int line) const;
  int LineEnd(int line) const;  // before its CR LF
  int LineCount() const;
  std::string Shown(int start, int end) const;  // the text as drawn (stars for a password)
  float TextWidth(const std::string& shown);
  int XToPosition(int line, float x);
  int PositionFromPoint(CPoint client);
  Gdiplus::Font* CurrentFont();
  bool KeyDown(UINT key);
  bool Char(UINT character);
  void Copy();
  void Cut();
  void Paste();
  void SelectWord(int position);

  Window* m_window = nullptr;
  UINT m_style = 0;
  std::string m_text;
  int m_anchor = 0, m_caret = 0;
  float m_scrollX = 0;
  int m_firstLine = 0;
  bool m_dragging = false;
  bool m_createFailed = false;
  bool m_hasFormatRect = false;
  CRect m_formatRect;
  Gdiplus::ARGB m_background = 0xFFFFFFFF, m_textColour = 0xFF000000;
  std::unique_ptr<Gdiplus::Font> m_font;
  std::unique_ptr<Gdiplus::Bitmap> m_measureBitmap;
  std::unique_ptr<Gdiplus::Graphics> m_measure;
};
