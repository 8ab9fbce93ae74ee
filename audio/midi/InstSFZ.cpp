/*
 * A trigger on the load input fetches the path, parses the file into regions and spreads them over
 * parallel arrays, where index r in each array belongs to region r. The outputs fire last, so that
 * whatever they trigger finds the new status and arrays in place. The bus getters hand out
 * pointers to the member arrays, not copies, so a later load changes what a holder of such a
 * pointer sees.
 */
#include "audio/midi/InstSFZ.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

namespace {
constexpr int32_t kSfzRecordMark = 1897;
constexpr int kSfzRecordVersion = 111;
}  // namespace

CInstSFZ::CInstSFZ(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Only a marker is written: neither the path nor the regions are saved, so a restored component
// stays empty until it loads a file.
void CInstSFZ::SaveState(CArchive& ar) { ar << kSfzRecordMark; }

void CInstSFZ::LoadState(CArchive& ar, int version) {
  if (version < kSfzRecordVersion) return;
  int32_t mark = 0;
  // The value is read only to move the archive past it and is not checked.
  ar >> mark;
}

void CInstSFZ::L2R_TriggerId(TriggerId id, int i) {
  if (i != SfzPins::In::kLoad) return;
  CConnectorIn* in = GetInput(SfzPins::In::kPath);
  const CString path = in && in->HasLinks() ? in->GetString(id) : CString();
  Load(path.GetString());
}

void CInstSFZ::Clear() {
  m_indices.clear();
  m_samples.clear();
  for (IntArray& a : m_ints) a.clear();
  for (FloatArray& a : m_floats) a.clear();
}

void CInstSFZ::Load(const std::string& path) {
  m_path = path;
  m_folder = SfzFolderOf(path);
  m_status = kLoaded;
  Clear();
  std::ifstream file(path, std::ios::binary);
  // The arrays are already cleared here, so a failed load does not leave old regions beside the
  // new status. An empty path counts as a failed open.
  if (path.empty() || !file) {
    m_status = kOpenFailed;
  } else {
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<SSfzRegion> regions;
    if (ParseSfzText(text, m_folder, regions) != SFZ_Parsed) {
      m_status = kParseFailed;
    } else {
      for (size_t r = 0; r < regions.size(); ++r) {
        m_indices.push_back(static_cast<int32_t>(r));
        m_samples.push_back(regions[r].sample);
        for (int f = 0; f < SFZ_IntFieldCount; ++f) m_ints[f].push_back(regions[r].ints[f]);
        for (int f = 0; f < SFZ_FloatFieldCount; ++f) m_floats[f].push_back(regions[r].floats[f]);
      }
    }
  }
  for (int out : {SfzPins::Out::kStatus, SfzPins::Out::kRegions})
    if (out < GetOutputCount()) GetOutputAt(static_cast<int16_t>(out))->Trigger(NewTriggerId());
}

int32_t CInstSFZ::R2L_GetInt(TriggerId, int) { return m_status; }

IntArray* CInstSFZ::R2L_BusGetIntArray(const CString& name, TriggerId, int i) {
  if (i != SfzPins::Out::kRegions) return nullptr;
  for (int f = 0; f < SFZ_IntFieldCount; ++f)
    if (name == SfzIntFieldName(f)) return &m_ints[f];
  return nullptr;
}

FloatArray* CInstSFZ::R2L_BusGetFloatArray(const CString& name, TriggerId, int i) {
  if (i != SfzPins::Out::kRegions) return nullptr;
  // A float field may have no bus name, so the null test has to come before the comparison.
  for (int f = 0; f < SFZ_FloatFieldCount; ++f)
    if (const char* n = SfzFloatFieldName(f); n && name == n) return &m_floats[f];
  return nullptr;
}

StringArray* CInstSFZ::R2L_BusGetStringArray(const CString& name, TriggerId, int i) {
  return i == SfzPins::Out::kRegions && name == "sample" ? &m_samples : nullptr;
}
