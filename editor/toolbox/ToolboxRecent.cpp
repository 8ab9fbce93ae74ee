// The toolbox's recent list on disk: written after every change, read back at start.
#include <algorithm>

#include "editor/modulefile/ReplaceFile.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxFiles.h"
#include "editor/toolbox/ToolboxItem.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

bool CToolbox::SaveRecent() {
  const CString path = GetToolboxRecentFilePath();
  if (path.IsEmpty()) return false;
  CreateFolderPath(GetPathFolder(path));
  return ReplaceFileContents(path.str(), BuildToolboxRecentFile(m_allItems, m_recentItems));
}

bool CToolbox::LoadRecent() {
  const CString path = GetToolboxRecentFilePath();
  std::vector<uint8_t> bytes;
  if (path.IsEmpty() || !ReadToolboxFile(path, bytes)) return false;
  std::vector<SToolboxRecentRecord> records;
  if (!ParseToolboxRecentFile(bytes, records)) return false;
  const size_t limit = static_cast<size_t>(std::clamp(CAppSettings::Instance().m_recentToolboxItemsSize, 0, 100));
  m_recentItems.clear();
  for (const SToolboxRecentRecord& record : records) {
    // The index is only where the item stood when the file was written: resolve by identity.
    const int index = record.m_kind == 0 ? FindModuleItemByPath(record.m_path) : FindItemByTypeId(record.m_typeId);
    if (index < 0) continue;
    CGOToolboxItem* item = m_allItems[index];
    if (std::find(m_recentItems.begin(), m_recentItems.end(), item) != m_recentItems.end()) continue;
    if (m_recentItems.size() >= limit) break;
    m_recentItems.push_back(item);
  }
  return true;
}
