#pragma once
// CInstMultiLineEdit: a block of text kept in the schematic itself. Text or a MIDI message on its
// input replaces the text; typing in its in-place editor sends the text on at every keystroke.
// Its output also answers pulls of other kinds by reading the text (areas, colours, pens, fonts,
// string formats, arrays, Booleans).
#include <cstdint>
#include <memory>

#include "engine/component/Inst.h"
#include "engine/core/EngineEditor.h"
#include "engine/core/GuiMouseEvent.h"
#include "codeedit/editor/CodeEditNotify.h"
#include "codeedit/editor/MultiLineEditor.h"

namespace MultiLineEditPins {
namespace In { enum : int { kText }; }
namespace Out { enum : int { kText }; }
}  // namespace MultiLineEditPins

class CInstMultiLineEdit : public CInst, public IIdleTask, public IMultiLineEditorOwner {
 public:
  static constexpr int kTypeId = 236;
  static constexpr int kRetiredTypeId = 25;
  static constexpr UINT kEditorControlId = 3;
  // First file versions of the line flags: pairs from 153, flag words from 144.
  static constexpr int kFlagPairsVersion = 153;
  static constexpr int kFlagWordsVersion = 144;

  CInstMultiLineEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMultiLineEdit() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void OnRemove() override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void SetStateData(CStateData* state) override;
  CStateData* GetStateData() override;
  bool SendsMidiOnGuiThread() override { return true; }

  bool R2L_GetBoolean(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;

  bool OnIdle() override;

  float GetFontHeight() override;
  void OnEditorTextChanged() override;
  void OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) override;
  uint32_t GetEditorColour(int index) override;

  // Replaces the text (ignored while the editor window is open or when equal) and fires output 0.
  void SetText(const CString& text, TriggerId id);
  void RequestRedraw();
  // The edit area in pixels for a position (grid units), scale and scroll offset (pixels).
  CRect EditRectPixels(Gdiplus::PointF position, float scale, Gdiplus::PointF offset) const;

  const CMultiLineStateData& GetState() const { return m_state; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  bool IsIdleTaskQueued() const { return m_idleQueued != 0; }
  CMultiLineEditor& GetWindowedEditor() { return m_editor; }
  CMultiLineEditor& GetPainter() { return m_painter; }

 private:
  void MarkArraysStale() { m_floatStale = m_intStale = m_stringStale = 1; }
  bool InShownModule();

  float m_width = 10.0f;
  float m_height = 14.0f;
  CMultiLineStateData m_state;
  uint8_t m_idleQueued = 0;
  uint8_t m_painterReload = 0;
  int32_t m_requestedTypeId;
  AreaValue m_area{};
  ARGBValue m_colour = 0xFF000000u;
  std::unique_ptr<Gdiplus::Pen> m_pen;
  std::unique_ptr<Gdiplus::Font> m_font;
  std::unique_ptr<Gdiplus::StringFormat> m_format;
  std::unique_ptr<FloatArray> m_floats;
  std::unique_ptr<IntArray> m_ints;
  std::unique_ptr<StringArray> m_strings;
  uint8_t m_floatStale = 1, m_intStale = 1, m_stringStale = 1;
  CMultiLineEditor m_editor{this};
  CMultiLineEditor m_painter{this};
  GuiHitInfo m_hitInfo;
};
