#pragma once
// Components that hold a float array: the editable array (set, insert, remove, clear, replace) and
// the array of a given length built from a source array and a fill value.
#include "engine/core/Inst.h"

// Inputs: 0 Float value, 1 Int index, 2 set, 3 clear, 4 FloatArray replace, 5 insert, 6 remove.
// Outputs: 0 FloatArray array, 1 changed, 2 Int size.
class CInstFloatArray : public CInst {
 public:
  CInstFloatArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

  const FloatArray& GetArray() const { return m_array; }

 private:
  void Set(TriggerId id);
  void Clear(TriggerId id);
  void Replace(TriggerId id);
  void Insert(TriggerId id);
  void Remove(TriggerId id);
  void FireChanged(TriggerId id, bool lengthChanged);

  FloatArray m_array;
};

// Inputs: 0 FloatArray source, 1 Int size, 2 Float fill value, 3 build. Output: 0 FloatArray.
class CInstFloatArrayFixedSize : public CInst {
 public:
  CInstFloatArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

  const FloatArray& GetArray() const { return m_array; }

 private:
  FloatArray m_array;
};
