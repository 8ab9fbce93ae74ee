#pragma once
// CToolbox: the toolbox window and its model: the catalogue of items (a module item for each
// module of the libraries, a primitive item for each type the toolbox lists), the filter state,
// the items that stand for the schematic's selection, the recent list, and four child windows
// (search bar, tag bar, filter pane and the item list). It attaches to a schematic window, which
// calls into it from its commands, selection changes and drops.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/handle/InstHandle.h"
#include "editor/input/RightButton.h"
#include "editor/toolbox/ToolboxSearch.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"

class CFolderChangeMonitor;
class CGOToolboxItem;
class CSchematicWnd;
class CToolboxCatalogueLoader;
class CToolboxFilterPane;
class CToolboxList;
class CToolboxSearchBar;
class CToolboxTagBar;

class CToolbox : public IWindowHandler, public IToolboxMenuItems {
 public:
  // Child window ids.
  static constexpr UINT kListId = 1, kSearchBarId = 2, kTagBarId = 3, kFilterPaneId = 4;
  static constexpr int kSearchBarHeight = 39;
  // Timers: the next step of a catalogue fill; a look at the module folders' changes.
  static constexpr UINT_PTR kFillTimer = 1, kFolderTimer = 2;
  static constexpr UINT kFillPeriodMs = 10, kFolderPeriodMs = 500;

  CToolbox();
  ~CToolbox() override;
  CToolbox(const CToolbox&) = delete;
  CToolbox& operator=(const CToolbox&) = delete;

  // Creates the toolbox window (a child of parent at rect) with its four child windows.
  bool Create(Window* parent, const CRect& rect, bool visible = true);
  Window* GetWindow() const { return Window::IsWindow(m_hWnd) ? m_hWnd : nullptr; }
  // False once the toolbox has been destroyed (or for a pointer that never was one): loops that
  // let other handlers run check it before touching the toolbox again.
  static bool IsAlive(const CToolbox* toolbox);

  // --- Attachment -----------------------------------------------------------------------------
  // Mutual with CSchematicWnd::SetToolbox: both end pointing at each other, or at nothing.
  void SetSchematicWnd(CSchematicWnd* window);
  CSchematicWnd* GetSchematicWnd() const { return m_pSchematicWnd; }
  // Whether the window's shown module takes the item's type now (false without a window).
  bool IsItemInsertable(const CGOToolboxItem* item) const;

  // --- The list -------------------------------------------------------------------------------
  void RebuildList(bool resetScroll);
  void ClearFilters();
  void ShowTagBar(bool show);
  // Arranges the child windows (the search bar on top, the tag bar at the left, the filter pane
  // above the list).
  void Layout();

  // --- Catalogue ------------------------------------------------------------------------------
  // Takes an item into the catalogue (owned) without rebuilding the list.
  void AppendCatalogueItem(CGOToolboxItem* item);
  // Takes an item out of the catalogue, the recent list and the shown list, and deletes it.
  void RemoveCatalogueItem(CGOToolboxItem* item);
  // A module item the user made: into the catalogue, shown current, saved under "User".
  void AddUserItem(CGOToolboxItem* item);
  // "Add to Toolbox": every selected module becomes a user item; the tag files follow.
  void AddModules(const std::vector<CInstHandle>& handles);
  void SaveItemToFolder(CGOToolboxItem* item, const CString& folderName);
  int FindItemByTypeId(int typeId) const;
  int FindModuleItemByPath(const CString& path) const;
  CGOToolboxItem* FindSystemModuleItem(const CString& name) const;
  void CollectFavourites(std::vector<CGOToolboxItem*>& out) const;
  const std::vector<CGOToolboxItem*>& GetCatalogue() const { return m_allItems; }
  // Fills the catalogue from the module libraries and the listed primitive types: a few files at a
  // time from a timer when asked (the list shows "Loading..." and the progress), else before
  // returning. Then the recent list is read back and the module folders are followed.
  void FillCatalogue(bool background);
  bool IsFilling() const;
  // Completes a fill in progress at once.
  void FinishFilling();
  // Takes the module files that other programs changed into the catalogue (also from a timer).
  bool ApplyFolderChanges();

  // --- Selection items ------------------------------------------------------------------------
  void ShowSelectionItems(const std::vector<CInstHandle>& handles);
  void ClearSelectionItems();
  void UpdateSelectionView();
  const std::vector<CGOToolboxItem*>& GetSelectionItems() const { return m_selectionItems; }

  // --- Recent list ----------------------------------------------------------------------------
  void AddRecentItems(const std::vector<CGOToolboxItem*>& items);
  void AddRecentType(int typeId);
  const std::vector<CGOToolboxItem*>& GetRecentItems() const { return m_recentItems; }
  // Rewrites "recent.dat"; false when it could not be written (the old file stays).
  bool SaveRecent();
  // Reads "recent.dat" back into the recent list, resolving records by path or type id; a
  // damaged file gives nothing.
  bool LoadRecent();

  // --- Filter state ---------------------------------------------------------------------------
  SToolboxFilter& Filter() { return m_filter; }
  const SToolboxFilter& Filter() const { return m_filter; }
  void SetSearchText(const CString& text) { m_filter.m_searchText = text; }
  const CString& GetSearchText() const { return m_filter.m_searchText; }
  // The search bar's text as the user typed it: the list searches the catalogue, leaving the
  // selection's items.
  void SearchTyped(const CString& text);
  void SetViewMode(int mode) { m_filter.m_viewMode = mode; }
  int GetViewMode() const { return m_filter.m_viewMode; }

  // --- Insert selection (read by the items' drawing) ------------------------------------------
  void SetInsertSelection(CGOToolboxItem* item, int32_t count) {
    m_pInsertItem = item;
    m_insertCount = count;
  }
  CGOToolboxItem* GetInsertItem() const { return m_pInsertItem; }
  int32_t GetInsertCount() const { return m_insertCount; }

  // --- Child windows and services -------------------------------------------------------------
  CToolboxList* GetList() const { return m_list.get(); }
  CToolboxSearchBar* GetSearchBar() const { return m_searchBar.get(); }
  CToolboxTagBar* GetTagBar() const { return m_tagBar.get(); }
  CToolboxFilterPane* GetFilterPane() const { return m_filterPane.get(); }
  int32_t m_filterPaneHeight = 0;
  // The watcher of the module library folders (not owned; null: none), stopped around writes.
  void SetFolderMonitor(CFolderChangeMonitor* monitor) { m_pFolderMonitor = monitor; }
  CFolderChangeMonitor* GetFolderMonitor() const { return m_pFolderMonitor; }
  // Milliseconds AddModules waits after each handle (250; tests set 0).
  void SetAddModulesWait(int ms) { m_addModulesWaitMs = ms; }

  // IToolboxMenuItems: names of the recent and the favourite items.
  std::vector<CString> GetRecentItemNames() override;
  std::vector<CString> GetFlaggedItemNames() override;

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;

 private:
  void UpdateTagBarForSelection();
  void StopFolderMonitor();
  void StartFolderMonitor();
  void DeleteItems(std::vector<CGOToolboxItem*>& items);

  std::unique_ptr<CToolboxList> m_list;
  CGOToolboxItem* m_pInsertItem = nullptr;
  int32_t m_insertCount = 0;
  std::unique_ptr<CToolboxSearchBar> m_searchBar;
  std::unique_ptr<CToolboxTagBar> m_tagBar;
  std::unique_ptr<CToolboxFilterPane> m_filterPane;
  CSchematicWnd* m_pSchematicWnd = nullptr;
  CFolderChangeMonitor* m_pFolderMonitor = nullptr;
  SToolboxFilter m_filter;
  std::vector<CGOToolboxItem*> m_allItems;        // owned
  std::vector<CGOToolboxItem*> m_selectionItems;  // owned
  std::vector<CGOToolboxItem*> m_recentItems;     // not owned
  std::unique_ptr<CToolboxCatalogueLoader> m_loader;
  Window* m_hWnd = nullptr;
  int m_addModulesWaitMs = 250;
};
