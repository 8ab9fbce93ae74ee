#pragma once
// CInstOptionSelector: a column of clickable option rows drawn in the schematic, one or several
// of them selected. It has no type id of its own: device and setting selectors derive from it,
// fill the option texts, say which options cannot be chosen, react to a selection and pick the
// block of ten schematic theme colours they draw with.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/mfc/CString.h"

class CInstOptionSelector : public CInst {
 public:
  static constexpr int kDefaultThemeBase = 279;
  // Offsets inside a block of theme colours: fill, outline, text for the states normal (0),
  // disabled (1) and selected (2), then the colour of the no-options text.
  enum ThemeOffset { TO_Fill = 0, TO_Outline = 1, TO_Text = 2, TO_StateStride = 3, TO_NoOptionsText = 9 };
  enum RowState { RS_Normal = 0, RS_Disabled = 1, RS_Selected = 2 };
  // Multi-mode positions at or above this are ignored: one near 2^31 would grow the flags to gigabytes.
  static constexpr int32_t kMaxMultiPosition = 65536;

  CInstOptionSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  // CInst
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;

  // Selection; notify is 1 for a user's click and 0 for a load (derived classes react on it).
  virtual void Select(int32_t position, int notify);
  virtual void Deselect(int32_t position);
  virtual bool IsOptionDisabled(int32_t position);
  virtual CString GetNoOptionsText();
  // 2n + 3 grid units for n options, 5 below two options.
  virtual float GetRowsHeight();

  bool IsSelected(int32_t position) const;
  int CountSelected() const;
  int32_t GetFirstSelected() const;
  // Select without the derived class's reaction.
  void MarkSelected(int32_t position);
  void ToggleOption(int32_t position);
  // Repaints the rows' area in the schematic window when the component is shown there.
  void RefreshInSchematic();

  const std::vector<CString>& GetOptions() const { return m_options; }
  void SetOptions(std::vector<CString> options) { m_options = std::move(options); }
  float GetWidth() const { return m_width; }
  float GetSecondSize() const { return m_secondSize; }
  int32_t GetSelectedIndex() const { return m_selected; }
  bool IsSingleMode() const { return m_singleMode; }
  bool IsRoundedAtRight() const { return m_roundedRight; }
  int32_t GetThemeBase() const { return m_themeBase; }
  // Row i's click area in grid units for the component at (x, y).
  Gdiplus::RectF GetRowRect(float x, float y, int i) const;

  // Shortens text to the longest prefix followed by "..." whose width stays below limit (the text
  // itself when it fits). Exposed for the drawing of derived classes.
  static CString FitText(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font, float limit);

 protected:
  void SetSingleMode(bool single) { m_singleMode = single; }
  void SetRoundedAtRight(bool right) { m_roundedRight = right; }
  void SetTextIndent(float indent) { m_textIndent = indent; }
  // Moves the rows down from their default place (grid units).
  void SetRowOffset(float offset) { m_rowOffset = offset; }
  void SetThemeBase(int32_t base) { m_themeBase = base; }
  std::vector<CString>& Options() { return m_options; }

 private:
  void SetSelection(int32_t position);
  void DrawRow(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, int i);
  void DrawNoOptions(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale);

  float m_width = 12.0f;
  float m_secondSize = 8.0f;
  std::vector<CString> m_options;
  std::vector<uint8_t> m_flags;
  int32_t m_selected = -1;
  bool m_roundedRight = true;
  bool m_singleMode = true;
  float m_textIndent = 0.0f;
  float m_rowOffset = 0.0f;
  int32_t m_hitItem = -1;
  int32_t m_themeBase = kDefaultThemeBase;
};
