#pragma once
// The nine any-type arithmetic primitives. Each is created under its current type id whatever id
// asks for it; a retired id fixes the input types the retired primitive had and decides whether the
// stored any-type record is read.
#include "values/any/InstAllMaths.h"

// Shared by the nine classes: the retired-id facts and the load rule.
class CInstAllArithmetic : public CInstAllMaths {
 public:
  // The row of a retired or current id: input types it fixes (0: none) and whether the any-type
  // record is read at load.
  struct IdRow {
    int id;
    int inputA;
    int inputB;
    bool loadBaseState;
  };

  CInstAllArithmetic(int askedId, uint16_t currentId, const IdRow* rows, size_t rowCount, CSynth* synth,
                     CInstCustom* parent, int x, int y);
  bool CanChangeInputType(int i) override;
  void LoadState(CArchive& ar, int version) override;
  bool LoadsBaseState() const { return m_loadBaseState; }

 protected:
  bool m_loadBaseState = true;
};

class CInstAllAdd : public CInstAllArithmetic {
 public:
  CInstAllAdd(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  CString StringOp(const CString& a, const CString& b, bool aValid, bool bValid) override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllSubtract : public CInstAllArithmetic {
 public:
  CInstAllSubtract(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllMultiply : public CInstAllArithmetic {
 public:
  CInstAllMultiply(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllDivide : public CInstAllArithmetic {
 public:
  CInstAllDivide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
  void LoadState(CArchive& ar, int version) override;
  // With the retired id 174 the connector types follow the links whenever they are refreshed.
  void RefreshLinks() override;
  bool AdaptsOnRelink() const { return m_adaptOnRelink; }

 private:
  bool m_adaptOnRelink = false;
};

class CInstAllModulo : public CInstAllArithmetic {
 public:
  CInstAllModulo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllMax : public CInstAllArithmetic {
 public:
  CInstAllMax(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllMin : public CInstAllArithmetic {
 public:
  CInstAllMin(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid) override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllAtan2 : public CInstAllArithmetic {
 public:
  CInstAllAtan2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};

class CInstAllHypot : public CInstAllArithmetic {
 public:
  CInstAllHypot(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  float FloatOp(float a, float b, bool aValid, bool bValid) override;
};
