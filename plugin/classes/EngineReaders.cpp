/*
 * Supplies the engine with objects and a function that forward its requests to the goal
 * components, the folder functions and the schematic container. InstallEngineReaders hands over
 * their addresses.
 */
#include "plugin/classes/EngineReaders.h"

#include "engine/runtime/EngineFolders.h"
#include "engine/runtime/SchematicFileInfo.h"
#include "engine/runtime/TeachingGoals.h"
#include "plugin/base/Folders.h"
#include "plugin/payload/SchematicArchive.h"
#include "platform/mfc/Exceptions.h"
#include "values/any/InstAllTeachingGoal.h"

namespace {

class CGoalReader : public ITeachingGoalReader {
 public:
  CString GetGoalLabel(CInstAllTeachingGoal* goal) override { return goal->GetLabel(); }
  bool IsGoalReached(CInstAllTeachingGoal* goal) override { return goal->IsReached(); }
  int32_t GetGoalSeconds(CInstAllTeachingGoal* goal) override { return goal->GetSecondsToReach(); }
  void ClearGoal(CInstAllTeachingGoal* goal) override { goal->ClearReached(); }
};

class CShellFolders : public IEngineFolders {
 public:
  // The leading :: picks the free function; without it the method would call itself without end.
  CString GetPluginFolder() override { return ::GetPluginFolder(); }
  CString GetApplicationFolder() override { return ::GetApplicationFolder(); }
  CString GetPathFolder(const CString& path) override { return ::GetPathFolder(path); }
};

// Returns the whole unpacked content as bytes. A container that fails to load throws instead of
// returning an empty vector, which stands for empty content.
std::vector<uint8_t> ReadZippedSchematic(const std::string& path) {
  CSchematicArchive container(path, true);
  if (container.LoadFailed()) ThrowFileCorrupted();
  CArchive& ar = container.GetArchive();
  std::vector<uint8_t> bytes(static_cast<size_t>(container.GetLoadedLength()));
  if (!bytes.empty()) ar.ReadExact(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

void InstallEngineReaders() {
  // Static, so the address given to the engine stays valid after this function returns.
  static CGoalReader goals;
  SetTeachingGoalReader(&goals);
  SetZippedSchematicReader(&ReadZippedSchematic);
  static CShellFolders folders;
  SetEngineFolders(&folders);
}
