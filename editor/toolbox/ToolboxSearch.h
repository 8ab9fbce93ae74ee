#pragma once
// The toolbox's filters, search scoring and order: free operations on an item and the filter
// state, applied by CToolbox::RebuildList.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

class CGOToolboxItem;

// View modes and kind-mask bits of the toolbox's filter state.
enum ToolboxViewMode : int { TVM_Catalogue = 0, TVM_Favourites = 1, TVM_Recent = 2 };
enum ToolboxKindBits : int { TKB_Primitives = 1, TKB_Modules = 2, TKB_PanelModules = 4 };

struct SToolboxFilter {
  CString m_searchText;
  int m_viewMode = TVM_Catalogue;
  std::vector<CString> m_tags;
  std::vector<int32_t> m_connectorTypes;
  int m_kindMask = 0;
  bool m_showExperimental = false;
};

bool PassesExperimentalFilter(const CGOToolboxItem& item, const SToolboxFilter& filter);
bool PassesFavouritesFilter(const CGOToolboxItem& item, const SToolboxFilter& filter);
bool PassesKindFilter(const CGOToolboxItem& item, const SToolboxFilter& filter);
bool PassesTypeFilter(const CGOToolboxItem& item, const SToolboxFilter& filter);
bool PassesTagFilter(const CGOToolboxItem& item, const SToolboxFilter& filter);
// All five in order, stopping at the first that fails.
bool PassesToolboxFilters(const CGOToolboxItem& item, const SToolboxFilter& filter);

// The search words: the text trimmed, CR LF made blanks, cut at every blank and each piece trimmed
// (two blanks in a row give an empty word); none for an empty text. Words come lower-cased.
std::vector<CString> SplitToolboxSearchWords(const CString& searchText);

// The texts a search looks at, lower-cased once.
struct SToolboxSearchTexts {
  CString m_name;
  CString m_secondName;
  CString m_helpText;
};
// Scores the texts against lower-cased words; false when the item is left out. Matches in the
// name (then the second name) weigh by position, whole-text and word-start matches and the word's
// rank; when the first word is in neither name, every word must be in the help text (1 each).
bool ScoreToolboxSearch(const SToolboxSearchTexts& texts, const std::vector<CString>& words, int32_t& score);

// The list order: with scoreFirst, higher scores first; then names compared without case.
struct CToolboxItemLess {
  bool m_scoreFirst;
  bool operator()(const CGOToolboxItem* a, const CGOToolboxItem* b) const;
};

// Filters, scores and stably sorts the source items for the filter state.
std::vector<CGOToolboxItem*> FilterAndSortToolboxItems(const std::vector<CGOToolboxItem*>& source,
                                                       const SToolboxFilter& filter);
