// Filling the toolbox's catalogue and following the module folders.
#include "editor/toolbox/ToolboxCatalogue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "engine/modules/SchematicContents.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/FolderWatcher.h"
#include "plugin/base/Folders.h"
#include "plugin/base/ModuleLibraries.h"

namespace {

// Files read, and types looked at, per step.
constexpr size_t kFilesPerStep = 8;
// Slots are counted whether or not they yield an item, so a stretch of empty type ids still ends
// the step after 100.
constexpr int kTypesPerStep = 100;

// The module files directly in a folder, in byte order of their names.
void ListModuleFiles(const CString& folder, std::vector<CString>& out) {
  if (folder.IsEmpty()) return;
  DIR* dir = opendir(folder.GetString());
  if (!dir) return;
  std::vector<CString> found;
  while (dirent* entry = readdir(dir)) {
    const CString path = JoinPath(folder, entry->d_name);
    struct stat info;
    // The cheap name test comes first, so stat runs for likely files only. stat follows symbolic
    // links: a link to a regular file counts, while a folder named "x.dav" does not.
    if (CToolboxCatalogueLoader::IsModuleFileName(path) && stat(path.GetString(), &info) == 0 &&
        S_ISREG(info.st_mode))
      found.push_back(path);
  }
  closedir(dir);
  // readdir promises no order. Sorting each folder by itself before appending keeps the folders in
  // the caller's order and makes the catalogue order repeatable.
  std::sort(found.begin(), found.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
  out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

CToolboxCatalogueLoader::CToolboxCatalogueLoader(CToolbox* owner) : m_owner(owner) {}

CToolboxCatalogueLoader::~CToolboxCatalogueLoader() {
  if (m_monitor) m_monitor->StopAll();
}

bool CToolboxCatalogueLoader::IsModuleFileName(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  const int n = lower.GetLength();
  // The length test keeps Mid's start positive and refuses a bare ".dav". The lower-cased copy
  // lets "A.DAV" pass.
  return n > 4 && (lower.Mid(n - 4) == ".dav" || lower.Mid(n - 4) == ".rmo");
}

std::vector<CString> CToolboxCatalogueLoader::ModuleFolders() {
  std::vector<CString> folders;
  for (const ModuleLibrary& library : EnumerateModuleLibraries())
    for (const ModuleCategory& category : library.m_categories) folders.push_back(category.m_path);
  const CString user = JoinPath(GetUserModulesFolder(), "User");
  if (!user.IsEmpty()) folders.push_back(user);
  return folders;
}

void CToolboxCatalogueLoader::Start() {
  m_files.clear();
  for (const CString& folder : ModuleFolders()) ListModuleFiles(folder, m_files);
  m_nextFile = 0;
  // Type id 0 is skipped; it is also what GetTypeId answers for an item without a primitive.
  m_nextType = 1;
  m_running = true;
}

float CToolboxCatalogueLoader::GetProgress() const {
  if (!m_running) return 1.0f;
  const float total = static_cast<float>(m_files.size() + kPrimitiveTypeSlots);
  const float done = static_cast<float>(m_nextFile + static_cast<size_t>(m_nextType));
  // Files and type slots weigh the same. The cap keeps 1.0 for the finished state, which is
  // reported once m_running is false.
  return std::min(done / total, 0.99f);
}

void CToolboxCatalogueLoader::AddModuleFile(const CString& path) {
  auto* module = new CModule();
  if (!module->Load(path)) {
    delete module;
    return;
  }
  // The header is what the list needs until the row comes into view.
  module->ReleaseInstance();
  // From here the item owns the module and deletes it in its destructor.
  m_owner->AppendCatalogueItem(new CGOToolboxItem(m_owner, module));
}

bool CToolboxCatalogueLoader::Step() {
  if (!m_running) return true;
  // With 20 files, two steps read 8 each; the third reads the last 4 and goes straight on to the
  // first 100 types.
  for (size_t n = 0; n < kFilesPerStep && m_nextFile < m_files.size(); ++n) AddModuleFile(m_files[m_nextFile++]);
  // Primitives wait for the last file, so during loading all module items are appended before the
  // first primitive item.
  if (m_nextFile >= m_files.size()) {
    for (int n = 0; n < kTypesPerStep && m_nextType < kPrimitiveTypeSlots; ++n, ++m_nextType)
      if (CInst* instance = CreateDetachedPrimitive(m_nextType))
        m_owner->AppendCatalogueItem(new CGOToolboxItem(m_owner, instance));
  }
  if (m_nextType < kPrimitiveTypeSlots) {
    m_owner->GetList()->SetProgress(GetProgress());
    m_owner->GetList()->Redraw(false);
    return false;
  }
  m_running = false;
  m_owner->GetList()->SetProgress(1.0f);
  // The recent list names catalogue items, so it is read back only after the last one has been
  // appended.
  m_owner->LoadRecent();
  m_owner->RebuildList(true);
  // From now on files that others change reach the catalogue.
  m_monitor = std::make_unique<CFolderChangeMonitor>();
  m_monitor->m_folders = ModuleFolders();
  m_monitor->StartAll();
  m_owner->SetFolderMonitor(m_monitor.get());
  return true;
}

bool CToolboxCatalogueLoader::ApplyFolderChanges() {
  if (!m_monitor) return false;
  std::vector<CString> changed;
  {
    // Swapping under the lock empties the shared list at once. The lock ends with this block, so
    // reporting further changes does not wait while module files load.
    CSingleLock lock(&m_monitor->m_lock, true);
    changed.swap(m_monitor->m_changedPaths);
  }
  bool any = false;
  for (const CString& path : changed) {
    if (!IsModuleFileName(path)) continue;
    // A changed file is handled as a removal followed by an addition, so its item is made afresh.
    // A deleted file stops after the removal, and a new one has nothing to remove.
    const int index = m_owner->FindModuleItemByPath(path);
    if (index >= 0) {
      m_owner->RemoveCatalogueItem(m_owner->GetCatalogue()[index]);
      any = true;
    }
    if (FileExists(path)) {
      // AddModuleFile returns nothing, so growth of the catalogue, say from 40 to 41, is what
      // shows that the file loaded.
      const size_t before = m_owner->GetCatalogue().size();
      AddModuleFile(path);
      any = any || m_owner->GetCatalogue().size() != before;
    }
  }
  if (any) m_owner->RebuildList(false);
  return any;
}
