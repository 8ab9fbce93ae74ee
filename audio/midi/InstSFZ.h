#pragma once
// CInstSFZ (489): reads an SFZ instrument when its load input fires and offers its regions on a
// bus of arrays, one entry per region in file order: the sample paths, one integer array per
// integer field and one float array per float field. The key and velocity arrays have the form of
// the zone arrays of the multi-zone voice allocator.
#include <cstdint>

#include "audio/midi/SfzInstrument.h"
#include "engine/component/Inst.h"

namespace SfzPins {
namespace In { enum : int { kPath, kLoad }; }
namespace Out { enum : int { kStatus, kRegions }; }
}  // namespace SfzPins

class CInstSFZ : public CInst {
 public:
  // Load status.
  enum Status : int32_t { kLoaded = 0, kOpenFailed = 1, kParseFailed = 2 };

  CInstSFZ(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i) override;
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) override;
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i) override;

  // Reads the file (status and arrays replaced) and fires both outputs.
  void Load(const std::string& path);
  int32_t GetStatus() const { return m_status; }
  size_t GetRegionCount() const { return m_indices.size(); }

 private:
  void Clear();
  std::string m_path;
  std::string m_folder;
  int32_t m_status = kLoaded;
  IntArray m_indices;
  StringArray m_samples;
  IntArray m_ints[SFZ_IntFieldCount];
  FloatArray m_floats[SFZ_FloatFieldCount];
};
