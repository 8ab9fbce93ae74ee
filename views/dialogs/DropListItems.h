#pragma once
// Drop-list items: one text of pieces separated by commas or line breaks, parsed into a flat list.
// "<<" opens a sub-menu under the item before it, ">>" closes one, "-----" is a separator. Every
// item but a sub-menu header gets the next number (separators included), so the same text gives
// the same numbering to every user: the drop-list component, scripts' drop lists and the popup
// list's plain split.
#include <vector>

#include "platform/mfc/CString.h"

struct DropListItem {
  CString text;          // trimmed; "-----" marks a separator
  int level = 0;         // nesting depth, 0 at top level
  int index = 0;         // the item's number; -1 for a sub-menu header
  bool isPopup = false;  // a sub-menu header (directly followed by a deeper item)
};

class CDropListItems {
 public:
  static constexpr const char* kSeparator = "-----";

  CDropListItems() = default;
  explicit CDropListItems(const CString& text) { Parse(text); }

  void Parse(const CString& text);
  // The first item with that number, skipping separators when asked; null when none. Sub-menu
  // headers are never found.
  const DropListItem* FindItem(int index, bool skipSeparators) const;

  const CString& GetText() const { return m_text; }
  const std::vector<DropListItem>& Items() const { return m_items; }
  int GetCount() const { return static_cast<int>(m_items.size()); }

 private:
  CString m_text;
  std::vector<DropListItem> m_items;
};

// The pieces of an item text: CR LF pairs count as separators (a separator directly followed by
// CR LF counts once), the whole text and each piece are trimmed, and empty pieces are kept (a
// trailing separator gives one). An empty text gives none.
std::vector<CString> SplitItemText(const CString& text, const char* separator = ",");
