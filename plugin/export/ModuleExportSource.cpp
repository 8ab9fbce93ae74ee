/*
 * Presents one module of a synth to the export code, which asks for header values first and then
 * has the parts written. The calls share state in the synth: WriteBitmapPool begins a save of the
 * pool, WriteModule and the two path methods follow, and EndBitmapPoolSave ends it. Those writing
 * and path methods use m_synth unchecked, so they need a synth, while the folder and trigger-limit
 * queries accept null.
 */
#include "plugin/export/ModuleExportSource.h"

#include <algorithm>

#include "engine/modules/IndexPath.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "io/userlib/InstExternalDll.h"
#include "plugin/presets/PresetManager.h"

namespace {

constexpr int kDelayCompensationTypeId = 453;
constexpr int kExternalDllTypeId = 1070;

// Sets the engine's purge-on-save flag for its lifetime.
class CPurgeOnSaveScope {
 public:
  // The destructor sets the flag to false, not to its earlier value, so scopes must not be nested:
  // the inner one would end the purge for the outer.
  explicit CPurgeOnSaveScope(CSynth* synth) : m_synth(synth) { m_synth->SetPurgeOnSave(true); }
  ~CPurgeOnSaveScope() { m_synth->SetPurgeOnSave(false); }
  CPurgeOnSaveScope(const CPurgeOnSaveScope&) = delete;
  CPurgeOnSaveScope& operator=(const CPurgeOnSaveScope&) = delete;

 private:
  CSynth* m_synth;
};

}  // namespace

void CModuleExportSource::GetPresetCounts(uint16_t* programs, uint16_t* parameters) {
  // Without a preset manager both counts are 0.
  CInstPresetManager* manager = m_module->FindPresetManager();
  *programs = manager ? static_cast<uint16_t>(manager->GetProgramCount()) : 0;
  *parameters = manager ? static_cast<uint16_t>(manager->GetParameterCount()) : 0;
}

// The libraries of the external library components that do not embed theirs, each path once,
// as the components hold it.
std::vector<CString> CModuleExportSource::GetUserLibraryPaths() {
  std::vector<CString> paths;
  InstList found;
  m_module->GetContents()->CollectChildrenOfType(found, kExternalDllTypeId);
  for (CInst* inst : found) {
    auto* component = dynamic_cast<CInstExternalDll*>(inst);
    // An embedded library or an empty path leaves nothing to collect.
    if (!component || component->IsEmbedded() || component->GetDllPath().IsEmpty()) continue;
    if (std::find(paths.begin(), paths.end(), component->GetDllPath()) == paths.end())
      paths.push_back(component->GetDllPath());
  }
  return paths;
}

CString CModuleExportSource::GetSchematicFolder() { return m_synth ? m_synth->GetSchematicFolder() : CString(); }

float CModuleExportSource::GetGridSize() {
  // The zoom of the surrounding module is used; a module without a parent falls back to its own.
  CInstCustom* parent = m_module->GetParent();
  return parent ? parent->GetZoom() : m_module->GetZoom();
}

int32_t CModuleExportSource::GetTriggerLimitMode() {
  return m_synth && m_synth->GetRuntimeContext() ? m_synth->GetRuntimeContext()->GetTriggerLimitMode() : 0;
}

void CModuleExportSource::WriteBitmapPool(CArchive& ar) {
  m_synth->GetBitmapPool().BeginSave();
  m_synth->GetBitmapPool().Save(ar);
}

bool CModuleExportSource::WriteModule(CArchive& ar, int /*codeArchitecture*/) {
  // Code blocks are always written for the running architecture (x86_64) in this build.
  CPurgeOnSaveScope purge(m_synth);
  // The flag covers just this save and is cleared before the cancel check, so a cancelled export
  // does not leave it set.
  m_synth->SetExportedStream(true);
  m_module->Save(ar);
  m_synth->SetExportedStream(false);
  return !m_synth->IsSaveCancelled();
}

std::vector<int32_t> CModuleExportSource::IndexPath(CInstCustom* module, CInst* component) {
  std::vector<int32_t> path;
  // A failed search may leave entries behind; clearing them makes an empty path the single sign of
  // "not found", also for a null component.
  if (!component || !GetIndexPath(module, component, path)) path.clear();
  return path;
}

std::vector<int32_t> CModuleExportSource::GetPresetManagerPath() {
  // The purge flag is set as it is in WriteModule, so the path is worked out in the same mode in
  // which the module was written.
  CPurgeOnSaveScope purge(m_synth);
  return IndexPath(m_module, m_module->FindPresetManager());
}

std::vector<int32_t> CModuleExportSource::GetDelayCompensationPath() {
  CPurgeOnSaveScope purge(m_synth);
  return IndexPath(m_module, m_module->FindChildByTypeRecursive(kDelayCompensationTypeId));
}

void CModuleExportSource::EndBitmapPoolSave() { m_synth->GetBitmapPool().EndSave(); }
