#pragma once
// CInstAllEdit: the edit box on the schematic. It holds one Float, Int, String or Boolean value
// (the kind is the data type of its one input and one output), shows it as text, and takes new
// values from typing (numbers are read as expressions), from dragging a number with the mouse,
// from clicks on a Boolean and from its input. A String box also answers area, colour, pen, font,
// string format and array requests by reading its text.
#include <cstdint>
#include <memory>

#include "engine/panels/InstProperty.h"
#include "engine/core/EngineEditor.h"
#include "theme/controls/EditAutoClose.h"
#include "values/support/EditTextConversion.h"

namespace AllEditPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kValue }; }
}  // namespace AllEditPins

class CInstAllEdit : public CInstProperty, public IIdleTask, public IEditorOwner {
 public:
  // The symbols of the kinds; 117 to 119 build a String box saved as 88.
  static constexpr int kFloatTypeId = 11;
  static constexpr int kIntTypeId = 29;
  static constexpr int kStringTypeId = 88;
  static constexpr int kBoolTypeId = 406;
  static constexpr int kModuleResource = 4000;
  static constexpr int kBoolModuleResource = 4003;
  // WM_NOTIFY id of a finished edit, for the schematic window's undo.
  static constexpr unsigned kEditFinishedNotify = 99000;

  CInstAllEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllEdit() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void OnRemove() override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  bool IsEditBox() override { return true; }
  void SetInputDataType(int i, int type) override;
  void SetOutputDataType(int i, int type) override;
  bool CanChangeOutputType(int) override { return true; }
  bool CanChangeInputType(int) override { return true; }
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void SetStateData(CStateData* state) override;
  CStateData* GetStateData() override;
  void SetPropertyValue(int32_t requestId, int32_t index) override;
  void CreatePropertyModule() override;
  void RefreshEdit() override;
  bool SendsMidiOnGuiThread() override { return true; }

  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;

  // IIdleTask: the deferred repaint after a trigger during MIDI input.
  bool OnIdle() override;
  // IEditorOwner
  void OnEditChanged(const CString& text) override;
  void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) override;

  int GetKind() const { return m_kind; }
  const CString& GetText() const { return m_text; }
  float GetWidth() const { return m_width; }
  bool IsDragging() const { return m_dragging != 0; }
  CEditAutoClose* GetInPlaceEdit() const { return m_inPlaceEdit.get(); }

  // The drag step of a Float (float kind) or Int box for the offset (u, v) in units of 8 screen
  // pixels, and the value that step gives from the start value.
  static float DragStep(bool isFloat, float u, float v, bool ctrl);
  static float DragFloatValue(float start, float v, float step);
  static int32_t DragIntValue(float start, float v, float step);
  // An expression's value as an Int commit stores it: toward zero, saturated to 32 bits, NaN 0.
  static int32_t SaturatedInt(double value);

 private:
  void SwitchKind(int type);
  void Commit();
  void Format();
  void Pull(TriggerId id);
  // Before a value answer: pulls input 0 under the once-per-request rule.
  void PullForRequest(TriggerId id);
  void MarkArraysDirty();
  void FireValue(TriggerId id);
  void PassToPropertyItems(TriggerId id);
  void RequestRepaint();
  void RepaintNow();
  bool InShownModule();
  void OpenInPlaceEdit();
  void Drag(Gdiplus::PointF position);
  void ToggleBoolean();
  void SendFinishedNotify(const CString& startText, const CString& finalText, bool tab, bool clickedOutside);
  bool HasDragArea() const { return m_kind == CT_FloatKind || m_kind == CT_IntKind; }
  Gdiplus::RectF TextArea() const;
  Gdiplus::RectF DragArea() const;

  static constexpr int CT_StringKind = 1;
  static constexpr int CT_FloatKind = 2;
  static constexpr int CT_IntKind = 3;
  static constexpr int CT_BoolKind = 15;

  std::unique_ptr<CEditAutoClose> m_inPlaceEdit;
  uint8_t m_busy = 0;
  TriggerId m_lastTriggerId = -1;
  TriggerId m_lastPullId = -1;
  CString m_text;
  int32_t m_kind = 0;
  float m_floatValue = 0.0f;
  uint8_t m_boolValue = 0;
  int32_t m_intValue = 0;
  CString m_stringValue;
  // Conversion answers of the text.
  AreaValue m_area{};
  ARGBValue m_colour = 0xFF000000u;
  std::unique_ptr<Gdiplus::Pen> m_penCache;
  std::unique_ptr<Gdiplus::Font> m_fontCache;
  std::unique_ptr<Gdiplus::StringFormat> m_formatCache;
  std::unique_ptr<FloatArray> m_floatArray;
  std::unique_ptr<IntArray> m_intArray;
  std::unique_ptr<StringArray> m_stringArray;
  bool m_floatArrayDirty = true;
  bool m_intArrayDirty = true;
  bool m_stringArrayDirty = true;
  // Dragging
  uint8_t m_dragging = 0;
  float m_dragStep = 0.0f;
  float m_dragStartValue = 0.0f;
  float m_dragStartX = 0.0f;
  float m_dragStartY = 0.0f;
  uint8_t m_redrawPending = 0;
  int32_t m_hitPart = -1;
  float m_width = 10.0f;
};
