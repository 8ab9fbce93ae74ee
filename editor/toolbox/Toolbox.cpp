// The toolbox window: creation, attachment to a schematic window, the child windows.
#include "editor/toolbox/Toolbox.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/modulefile/Module.h"
#include "editor/toolbox/ToolboxFiles.h"

#include "editor/toolbox/ToolboxCatalogue.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/toolbox/ToolboxPanes.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/Inst.h"
#include "engine/modules/SchematicContents.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FolderWatcher.h"
#include "plugin/base/ModuleLibraries.h"

namespace {
// Toolboxes that exist, for loops that let other handlers run meanwhile.
std::unordered_set<const CToolbox*>& LiveToolboxes() {
  // Built on first use, so it exists before the first toolbox registers itself, whatever the order
  // in which statics are initialized.
  static std::unordered_set<const CToolbox*> live;
  return live;
}
}  // namespace

// The child objects exist from here on, but their windows only after Create. They receive this
// pointer while the toolbox is still under construction.
CToolbox::CToolbox()
    : m_list(std::make_unique<CToolboxList>(this)),
      m_searchBar(std::make_unique<CToolboxSearchBar>(this)),
      m_tagBar(std::make_unique<CToolboxTagBar>(this)),
      m_filterPane(std::make_unique<CToolboxFilterPane>(this)) {
  LiveToolboxes().insert(this);
}

CToolbox::~CToolbox() {
  // Deregistering comes first, so IsAlive already answers false while the detaching and window
  // destruction below call into other code.
  LiveToolboxes().erase(this);
  SetSchematicWnd(nullptr);
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  // The recent list only borrows its pointers, so it is emptied without deleting, before the two
  // owning lists free the items.
  m_recentItems.clear();
  DeleteItems(m_selectionItems);
  DeleteItems(m_allItems);
}

bool CToolbox::IsAlive(const CToolbox* toolbox) { return toolbox && LiveToolboxes().count(toolbox) != 0; }

bool CToolbox::Create(Window* parent, const CRect& rect, bool visible) {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  WindowCreateParams params;
  params.title = "Toolbox";
  params.rect = rect;
  params.parent = parent;
  params.visible = visible;
  m_hWnd = Window::Create(params, this);
  if (!m_hWnd) return false;
  // The children start with empty rectangles; Layout places them once all four windows exist.
  const CRect none(0, 0, 0, 0);
  m_searchBar->Create(m_hWnd, none, kSearchBarId);
  m_tagBar->Create(m_hWnd, none, kTagBarId);
  m_filterPane->Create(m_hWnd, none, kFilterPaneId);
  m_list->Create(m_hWnd, none, kListId);
  Layout();
  return true;
}

void CToolbox::DeleteItems(std::vector<CGOToolboxItem*>& items) {
  for (CGOToolboxItem* item : items) delete item;
  items.clear();
}

// Mirror of CSchematicWnd::SetToolbox. The new pointer is stored before either window is called,
// so the call that comes back returns at the equality test. Passing null detaches both sides.
void CToolbox::SetSchematicWnd(CSchematicWnd* window) {
  if (window == m_pSchematicWnd) return;
  CSchematicWnd* old = m_pSchematicWnd;
  m_pSchematicWnd = window;
  if (old && old->GetToolbox() == this) old->SetToolbox(nullptr);
  if (window) window->SetToolbox(this);
}

bool CToolbox::IsItemInsertable(const CGOToolboxItem* item) const {
  if (!m_pSchematicWnd || !item) return false;
  const int answer = m_pSchematicWnd->GetView().CanAddPrimitive(static_cast<int16_t>(item->GetTypeId()));
  // -1 counts as a yes along with positive answers; 0 and other negative values refuse the item.
  return answer == -1 || answer > 0;
}

std::vector<CString> CToolbox::GetRecentItemNames() {
  std::vector<CString> names;
  for (CGOToolboxItem* item : m_recentItems) names.push_back(item->GetName());
  return names;
}

std::vector<CString> CToolbox::GetFlaggedItemNames() {
  std::vector<CGOToolboxItem*> favourites;
  CollectFavourites(favourites);
  std::vector<CString> names;
  for (CGOToolboxItem* item : favourites) names.push_back(item->GetName());
  return names;
}

// --- The list ----------------------------------------------------------------------------------

void CToolbox::RebuildList(bool resetScroll) {
  m_filter.m_showExperimental = CAppSettings::Instance().m_showExperimentalComponents;
  // Recent mode wins over selection items, and those win over the full catalogue. The filter
  // applies to whichever list is chosen.
  const std::vector<CGOToolboxItem*>& source = m_filter.m_viewMode == TVM_Recent ? m_recentItems
                                               : !m_selectionItems.empty()         ? m_selectionItems
                                                                                   : m_allItems;
  const std::vector<CGOToolboxItem*> shown = FilterAndSortToolboxItems(source, m_filter);
  m_list->SetItems(shown);
  if (resetScroll) {
    if (!shown.empty()) m_list->SetCurrentItem(shown.front(), false);
    else m_list->SetScrollOffset(0.0f);
  } else {
    // Applies the current offset again now that the list holds different items.
    m_list->SetScrollOffset(m_list->GetScrollOffset());
  }
  m_list->Redraw(false);
}

// Resets the filter state and the child windows that display it, then rebuilds once at the end.
// The view mode is left alone, so a recent view stays a recent view.
void CToolbox::ClearFilters() {
  m_filter.m_searchText.Empty();
  m_filter.m_tags.clear();
  m_filter.m_connectorTypes.clear();
  m_filter.m_kindMask = 0;
  m_searchBar->Reset();
  m_filterPane->DeselectAll(true);
  m_tagBar->ClearSelection();
  RebuildList(true);
}

void CToolbox::ShowTagBar(bool show) {
  CAppSettings& settings = CAppSettings::Instance();
  if (show == settings.m_showTagBar) return;
  settings.m_showTagBar = show;
  settings.Save();
  m_tagBar->Layout(false, false);
  // Tags picked in the bar are dropped whenever it is shown or hidden, so a hidden bar leaves no
  // tag filter behind.
  m_filter.m_tags.clear();
  RebuildList(true);
  m_tagBar->ClearSelection();
  Layout();
}

// --- Catalogue ---------------------------------------------------------------------------------

void CToolbox::AppendCatalogueItem(CGOToolboxItem* item) {
  if (item) m_allItems.push_back(item);
}

// Each borrowed pointer handled here (recent list, insert selection, shown list) is dropped before
// the delete, since it would dangle afterwards. An item that is not in the catalogue is left
// untouched and is not deleted.
void CToolbox::RemoveCatalogueItem(CGOToolboxItem* item) {
  auto found = std::find(m_allItems.begin(), m_allItems.end(), item);
  if (found == m_allItems.end()) return;
  m_allItems.erase(found);
  m_recentItems.erase(std::remove(m_recentItems.begin(), m_recentItems.end(), item), m_recentItems.end());
  if (m_pInsertItem == item) SetInsertSelection(nullptr, 0);
  std::vector<CGOToolboxItem*> shown = m_list->GetItems();
  if (std::find(shown.begin(), shown.end(), item) != shown.end()) {
    shown.erase(std::remove(shown.begin(), shown.end(), item), shown.end());
    m_list->SetItems(shown);
  }
  delete item;
}

void CToolbox::FillCatalogue(bool background) {
  if (!m_loader) m_loader = std::make_unique<CToolboxCatalogueLoader>(this);
  m_loader->Start();
  m_list->SetProgress(0.0f);
  // Background filling needs a window to own the timer; without one the fill runs to its end
  // before returning.
  if (background && GetWindow()) {
    m_hWnd->SetTimer(kFillTimer, kFillPeriodMs);
    return;
  }
  FinishFilling();
}

bool CToolbox::IsFilling() const { return m_loader && m_loader->IsRunning(); }

// Serves both paths: it runs the remaining steps of a synchronous fill, or finds none left when
// the timer's last step calls it. Folder polling starts only here, once the catalogue is complete.
void CToolbox::FinishFilling() {
  while (IsFilling()) m_loader->Step();
  if (GetWindow()) {
    m_hWnd->KillTimer(kFillTimer);
    m_hWnd->SetTimer(kFolderTimer, kFolderPeriodMs);
  }
}

bool CToolbox::ApplyFolderChanges() { return m_loader && m_loader->ApplyFolderChanges(); }

void CToolbox::AddUserItem(CGOToolboxItem* item) {
  if (!item || !item->GetModule()) return;
  // The new item takes on the tags being filtered by, so it passes that filter. This is why the
  // tags stay set while the other filters are cleared below.
  if (!m_filter.m_tags.empty()) item->GetModule()->Tags() = m_filter.m_tags;
  m_allItems.push_back(item);
  m_filter.m_searchText.Empty();
  m_filter.m_connectorTypes.clear();
  m_filter.m_kindMask = 0;
  m_searchBar->Reset();
  m_filterPane->DeselectAll(true);
  RebuildList(true);
  m_list->SetCurrentItem(item, false);
  SaveItemToFolder(item, "User");
}

void CToolbox::AddModules(const std::vector<CInstHandle>& handles) {
  for (const CInstHandle& handle : handles) {
    CInst* component = handle.inst;
    if (component && component->CanOpenModule()) {
      CString name = component->GetLabel();
      if (name.IsEmpty()) name = "New Module";
      CModule* module = new CModule(name, component);
      // The instance is kept while AddUserItem shows and saves the item; the flag is lifted once
      // the save has been attempted.
      module->SetKeepInstance(true);
      AddUserItem(new CGOToolboxItem(this, module));
      module->SetKeepInstance(false);
    }
    // Blocks the calling thread after each handle, including those that were skipped: three
    // handles at 250 ms take at least 750 ms.
    if (m_addModulesWaitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_addModulesWaitMs));
  }
  // Tag files are written once for the whole catalogue, after the loop. AddUserItem has already
  // closed its own stop and start pair, so the pairs do not nest.
  StopFolderMonitor();
  SaveToolboxTagFiles(m_allItems);
  StartFolderMonitor();
  m_list->TakeFocus();
  m_list->Redraw(false);
}

void CToolbox::SaveItemToFolder(CGOToolboxItem* item, const CString& folderName) {
  CModule* module = item ? item->GetModule() : nullptr;
  if (!module) return;
  // The watcher is stopped around the write so that the toolbox's own file is not picked up as a
  // change made by another program.
  StopFolderMonitor();
  module->SaveAs(GetModuleLibraryFilePath(item->GetName(), folderName));
  StartFolderMonitor();
}

void CToolbox::StopFolderMonitor() {
  if (m_pFolderMonitor) m_pFolderMonitor->StopAll();
}

void CToolbox::StartFolderMonitor() {
  if (m_pFolderMonitor) m_pFolderMonitor->StartAll();
}

// Returns an index into m_allItems, negative when nothing matches; it holds only until the
// catalogue changes.
int CToolbox::FindItemByTypeId(int typeId) const { return FindToolboxItemByTypeId(m_allItems, typeId); }

int CToolbox::FindModuleItemByPath(const CString& path) const { return FindToolboxModuleItemByPath(m_allItems, path); }

// Requires the system flag as well as the name, so a user module of the same name is passed over.
// The first match in catalogue order wins.
CGOToolboxItem* CToolbox::FindSystemModuleItem(const CString& name) const {
  for (CGOToolboxItem* item : m_allItems)
    if (item->GetModule() && item->GetModule()->IsSystemModule() && item->GetModule()->GetName() == name) return item;
  return nullptr;
}

// Appends to out without clearing it, in catalogue order.
void CToolbox::CollectFavourites(std::vector<CGOToolboxItem*>& out) const {
  for (CGOToolboxItem* item : m_allItems)
    if (item->IsFavourite()) out.push_back(item);
}

// --- Selection items ---------------------------------------------------------------------------

void CToolbox::ShowSelectionItems(const std::vector<CInstHandle>& handles) {
  // Frees the previous items and empties the list, so callers follow up with UpdateSelectionView
  // to fill it again.
  ClearSelectionItems();
  for (const CInstHandle& handle : handles) {
    CInst* component = handle.inst;
    if (!component) continue;
    if (component->CanOpenModule()) {
      CModule* module = new CModule(component->GetLabel(), component);
      module->SetKeepInstance(true);  // there is no file to read it back from
      m_selectionItems.push_back(new CGOToolboxItem(this, module));
    } else if (CPrimitiveSymbol* symbol = component->GetSymbol()) {
      // A primitive gets a fresh detached instance of its type, so the item does not hold the
      // schematic's own component. If none can be created, the component gets no item.
      if (CInst* instance = CreateDetachedPrimitive(symbol->m_id))
        m_selectionItems.push_back(new CGOToolboxItem(this, instance));
    }
  }
}

void CToolbox::ClearSelectionItems() {
  // The list lets go of its pointers before the items are deleted. It stays empty until a
  // RebuildList, even when there were no selection items.
  m_list->SetItems({});
  for (CGOToolboxItem* item : m_selectionItems) {
    auto recent = std::find(m_recentItems.begin(), m_recentItems.end(), item);
    if (recent != m_recentItems.end()) m_recentItems.erase(recent);
    // An armed item that goes is disarmed rather than left dangling.
    if (m_pInsertItem == item) SetInsertSelection(nullptr, 0);
    delete item;
  }
  m_selectionItems.clear();
  m_list->SetScrollOffset(0.0f);
}

// ClearFilters rebuilds the list from the current source; the tag bar step may rebuild it once
// more through ShowTagBar.
void CToolbox::UpdateSelectionView() {
  ClearFilters();
  UpdateTagBarForSelection();
}

// A search the user types looks through the catalogue: the selection's items make way for it.
void CToolbox::SearchTyped(const CString& text) {
  // Stored first, because the tag bar update below can already rebuild the list with this text.
  // Empty text leaves the selection items in place.
  SetSearchText(text);
  if (!text.IsEmpty() && !m_selectionItems.empty()) {
    ClearSelectionItems();
    UpdateTagBarForSelection();
  }
  RebuildList(true);
}

// The tag bar is hidden while selection items are shown, and comes back after them.
void CToolbox::UpdateTagBarForSelection() {
  CAppSettings& settings = CAppSettings::Instance();
  if (m_selectionItems.empty()) {
    // The flag records that the bar was hidden here for the selection. A bar that was already off
    // does not set it, so it stays off afterwards.
    if (settings.m_tagBarHiddenForNow) {
      ShowTagBar(true);
      settings.m_tagBarHiddenForNow = false;
    }
  } else if (settings.m_showTagBar) {
    settings.m_tagBarHiddenForNow = true;
    ShowTagBar(false);
  }
}

// --- Recent list -------------------------------------------------------------------------------

void CToolbox::AddRecentItems(const std::vector<CGOToolboxItem*>& items) {
  // Items already listed are taken out first, so they move to the front instead of appearing
  // twice: A, B, C with C, D added gives C, D, A, B.
  for (CGOToolboxItem* item : items) {
    auto found = std::find(m_recentItems.begin(), m_recentItems.end(), item);
    if (found != m_recentItems.end()) m_recentItems.erase(found);
  }
  m_recentItems.insert(m_recentItems.begin(), items.begin(), items.end());
  // The setting is held to 0..100, so 250 acts as 100 and -5 as 0, which empties the list. Cutting
  // the tail deletes no items, as they are not owned.
  const size_t limit = static_cast<size_t>(std::clamp(CAppSettings::Instance().m_recentToolboxItemsSize, 0, 100));
  if (m_recentItems.size() > limit) m_recentItems.resize(limit);
  SaveRecent();
  if (m_filter.m_viewMode == TVM_Recent) RebuildList(true);
}

// Does nothing for a type that has no item in the catalogue.
void CToolbox::AddRecentType(int typeId) {
  const int index = FindItemByTypeId(typeId);
  if (index >= 0) AddRecentItems({m_allItems[index]});
}

bool CToolbox::OnMessage(Window&, const Message& message, LRESULT*) {
  if (message.message == WM_SIZE) Layout();
  // Each tick does one step. When Step reports the end, FinishFilling stops this timer and starts
  // the folder timer.
  if (message.message == WM_TIMER && message.wParam == kFillTimer && m_loader && m_loader->Step()) FinishFilling();
  if (message.message == WM_TIMER && message.wParam == kFolderTimer) ApplyFolderChanges();
  // Returns false even for the messages acted on above, so none is reported as handled.
  return false;
}
