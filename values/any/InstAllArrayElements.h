#pragma once
// The array builder (one element input per array element, one array output) and the array
// splitter (one array input, one element output per element). Their element connectors grow with
// the links: exactly one free element connector follows the used ones; connectors taken off the
// end wait on a spare stack and come back, the same objects in the same order, when their links
// return (undo). One element type (String, Float or Int) serves every element connector.
#include <vector>

#include "engine/component/Inst.h"

class CInstAllArrayBuilder : public CInst {
 public:
  CInstAllArrayBuilder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllArrayBuilder() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  void SetInputDataType(int i, int type) override;
  void SetOutputDataType(int i, int type) override;
  bool CanChangeInputType(int i) override;
  bool CanChangeOutputType(int i) override;
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  // Grows the inputs up to the index, followed by one free input; null for an index the pin grid
  // cannot hold.
  CConnectorIn* GetInputAt(int16_t i) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // The index pill of every element connector but the free one.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

  int GetElementType() const { return m_elementType; }
  bool IsElementTypeFixed() const { return m_elementTypeFixed; }
  size_t GetSpareCount() const { return m_spare.size(); }

 private:
  void EnsureSpareInput();
  void TrimSpareInputs();
  void ReconcileElementType();
  void ApplyElementType(int type);

  bool m_elementTypeFixed = false;
  int m_elementType;
  FloatArray m_floatArray;
  IntArray m_intArray;
  StringArray m_stringArray;
  std::vector<CConnectorIn*> m_spare;
  TriggerId m_lastTriggerId = -1;
};

class CInstAllArraySplit : public CInst {
 public:
  CInstAllArraySplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllArraySplit() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  void SetInputDataType(int i, int type) override;
  void SetOutputDataType(int i, int type) override;
  bool CanChangeInputType(int i) override;
  bool CanChangeOutputType(int i) override;
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  CConnectorOut* GetOutputAt(int16_t i) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // The index pill of every element connector but the free one.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

  int GetElementType() const { return m_elementType; }
  size_t GetSpareCount() const { return m_spare.size(); }

 private:
  void EnsureSpareOutput();
  void TrimSpareOutputs();
  void ReconcileElementType();
  void ApplyElementType(int type);

  bool m_elementTypeFixed = false;
  int m_elementType;
  std::vector<CConnectorOut*> m_spare;
  TriggerId m_lastTriggerId = -1;
};
