// The toolbox's filters, the scoring of search words and the list order.
#include "editor/toolbox/ToolboxSearch.h"

#include <algorithm>
#include <cstring>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/component/Inst.h"
#include "engine/support/TextHelpers.h"

bool PassesExperimentalFilter(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  return filter.m_showExperimental || !item.IsExperimental();
}

bool PassesFavouritesFilter(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  return filter.m_viewMode != TVM_Favourites || item.IsFavourite();
}

// An empty mask passes everything. A module item is tested against one bit only, chosen by its
// front panel: mask 2 leaves out a module with a front panel, mask 6 takes both sorts.
bool PassesKindFilter(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  if (filter.m_kindMask == 0) return true;
  if (item.IsModuleItem())
    return (filter.m_kindMask & (item.HasFrontPanel() ? TKB_PanelModules : TKB_Modules)) != 0;
  return (filter.m_kindMask & TKB_Primitives) != 0;
}

// The item must have all the chosen types, unlike the tags, where one is enough. An item with
// neither module nor instance passes only while no type is chosen.
bool PassesTypeFilter(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  for (int32_t type : filter.m_connectorTypes) {
    if (CModule* module = item.GetModule()) {
      if (!module->HasConnectorType(type)) return false;
    } else if (CInst* instance = item.GetInstance()) {
      if (!instance->TypeHasConnectorType(type)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool PassesTagFilter(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  if (filter.m_tags.empty()) return true;
  for (const CString& tag : filter.m_tags)
    if (item.HasTag(tag)) return true;
  return false;
}

bool PassesToolboxFilters(const CGOToolboxItem& item, const SToolboxFilter& filter) {
  return PassesExperimentalFilter(item, filter) && PassesFavouritesFilter(item, filter) &&
         PassesKindFilter(item, filter) && PassesTypeFilter(item, filter) && PassesTagFilter(item, filter);
}

std::vector<CString> SplitToolboxSearchWords(const CString& searchText) {
  std::vector<CString> words;
  SplitString(searchText, words, " ", false, true);
  for (CString& word : words) word.MakeLower();
  return words;
}

namespace {

// The value of one word found at offset o of text (length L) for a word of length w.
int32_t ToolboxWordValue(const CString& text, int o, int w, bool inName) {
  const int length = text.GetLength();
  const char* s = text.GetString();
  int32_t value;
  if (o == 0) {
    value = 1;
    // Only a first or second name equal to the word gets a bonus here, the large one for the
    // first: "low" as the full name gives 1 + 100000 + 1 + 1 + 80 = 100083.
    if (length == w) value += inName ? 100000 : 10;
  } else {
    value = s[o - 1] == ' ' ? 1 : 0;
  }
  if (o + w == length || s[o + w] == ' ') value += 1;
  value += 1;
  if (o == 0) {
    value += 80;
  } else {
    int blanks = 0;
    // Counting stops at four so that the bonus cannot fall below 0. "pass" at offset 4 of "low
    // pass filter" has one blank before it: 30, plus 3 from the steps above, makes 33.
    for (int k = 1; k < o && blanks < 4; ++k)
      if (s[k] == ' ') ++blanks;
    value += 10 * (4 - blanks);
  }
  return value;
}

}  // namespace

// The loop ends at the first word missing from both names, so matched counts the leading words
// found. The score is left untouched when the result is false.
bool ScoreToolboxSearch(const SToolboxSearchTexts& texts, const std::vector<CString>& words, int32_t& score) {
  const bool twoPasses = !texts.m_secondName.IsEmpty() && texts.m_secondName != texts.m_name;
  const int count = static_cast<int>(words.size());
  int32_t total = 0;
  int matched = 0;
  for (; matched < count; ++matched) {
    const CString& word = words[matched];
    const CString* text = &texts.m_name;
    bool inName = true;
    int at = texts.m_name.Find(word.GetString());
    if (at < 0 && twoPasses) {
      text = &texts.m_secondName;
      inName = false;
      at = texts.m_secondName.Find(word.GetString());
    }
    if (at < 0) break;
    // Earlier words weigh more. The words "low" and "pass" against the name "low pass filter" give
    // 4 * 83 * 3 + 4 * 33 * 2 = 1260.
    total += 4 * ToolboxWordValue(*text, at, word.GetLength(), inName) * (count - matched + 1);
  }
  if (matched == count) {
    score = total;
    return true;
  }
  // A word found in a name adds at least 8, so a total other than 0 means an earlier word matched,
  // and the help text is not consulted.
  if (total != 0) return false;
  // The first word is in neither name: every word must be in the help text.
  for (const CString& word : words) {
    if (texts.m_helpText.Find(word.GetString()) < 0) return false;
    // One point a word keeps help-text matches below name matches of the same search.
    ++total;
  }
  score = total;
  return true;
}

namespace {

CString LowerName(const CGOToolboxItem* item) {
  CString name = item->GetName();
  name.MakeLower();
  return name;
}

// Keeps the lower-cased name beside the item, so that sorting builds no new strings for each
// comparison.
struct ToolboxSortEntry {
  CGOToolboxItem* m_item;
  CString m_lowerName;
  int32_t m_score;
};

}  // namespace

// Compares the scores stored in the items, so a search must have set them before. The order has to
// agree with the sort in FilterAndSortToolboxItems.
bool CToolboxItemLess::operator()(const CGOToolboxItem* a, const CGOToolboxItem* b) const {
  if (m_scoreFirst && a->GetScore() != b->GetScore()) return a->GetScore() > b->GetScore();
  return std::strcmp(LowerName(a).GetString(), LowerName(b).GetString()) < 0;
}

std::vector<CGOToolboxItem*> FilterAndSortToolboxItems(const std::vector<CGOToolboxItem*>& source,
                                                       const SToolboxFilter& filter) {
  const std::vector<CString> words = SplitToolboxSearchWords(filter.m_searchText);
  std::vector<ToolboxSortEntry> taken;
  taken.reserve(source.size());
  SToolboxSearchTexts texts;
  for (CGOToolboxItem* item : source) {
    if (!PassesToolboxFilters(*item, filter)) continue;
    // Drops the score of an earlier search; without search words it stays 0.
    item->SetScore(0);
    texts.m_name = item->GetName();
    texts.m_name.MakeLower();
    if (!words.empty()) {
      texts.m_secondName = item->GetSecondName();
      texts.m_secondName.MakeLower();
      texts.m_helpText = item->GetHelpText();
      texts.m_helpText.MakeLower();
      int32_t score = 0;
      if (!ScoreToolboxSearch(texts, words, score)) continue;
      item->SetScore(score);
    }
    taken.push_back({item, texts.m_name, item->GetScore()});
  }
  const bool scoreFirst = !words.empty();
  // Being stable, the sort leaves items with equal scores and names in their source order.
  std::stable_sort(taken.begin(), taken.end(), [scoreFirst](const ToolboxSortEntry& a, const ToolboxSortEntry& b) {
    if (scoreFirst && a.m_score != b.m_score) return a.m_score > b.m_score;
    return std::strcmp(a.m_lowerName.GetString(), b.m_lowerName.GetString()) < 0;
  });
  std::vector<CGOToolboxItem*> result;
  result.reserve(taken.size());
  for (const ToolboxSortEntry& entry : taken) result.push_back(entry.m_item);
  return result;
}
