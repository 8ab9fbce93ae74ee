/*
 * Splits an item text into pieces, then numbers them in one pass while tracking the sub-menu
 * depth.
 */
#include "views/dialogs/DropListItems.h"

#include <cstring>

std::vector<CString> SplitItemText(const CString& text, const char* separator) {
  std::vector<CString> pieces;
  CString copy = text;
  // Must come before the plain CR LF replacement: otherwise "a,\r\nb" would become "a,,b" and gain
  // an empty piece.
  copy.Replace((CString(separator) + "\r\n").GetString(), separator);
  copy.Replace("\r\n", separator);
  copy.Trim();
  if (copy.IsEmpty()) return pieces;
  const int length = static_cast<int>(std::strlen(separator));
  int pos = 0;
  for (;;) {
    const int hit = copy.Find(separator, pos);
    const int end = hit < 0 ? copy.GetLength() : hit;
    CString piece = copy.Mid(pos, end - pos);
    piece.Trim();
    pieces.push_back(piece);
    if (hit < 0) return pieces;
    pos = hit + length;
  }
}

void CDropListItems::Parse(const CString& text) {
  m_text = text;
  m_items.clear();
  if (text.IsEmpty()) return;
  int level = 0;
  int next = 0;
  for (const CString& piece : SplitItemText(text)) {
    if (piece == "<<") {
      ++level;
    } else if (piece == ">>") {
      // A surplus ">>" is ignored, so the level never drops below 0.
      if (level > 0) --level;
    } else if (!piece.IsEmpty()) {
      // In "A,<<,B,>>,C", A first gets 0. B is deeper, so A turns into a header with -1 and B
      // takes over the 0; C gets 1.
      if (!m_items.empty() && m_items.back().level < level) {
        // The item before a deeper one heads a sub-menu and gives its number back.
        m_items.back().isPopup = true;
        m_items.back().index = -1;
        --next;
      }
      m_items.push_back(DropListItem{piece, level, next++, false});
    }
  }
}

const DropListItem* CDropListItems::FindItem(int index, bool skipSeparators) const {
  for (const DropListItem& item : m_items) {
    // Headers carry no number: their -1 is not an item's.
    if (item.isPopup || item.index != index) continue;
    // Numbers are unique, so asking for a separator's number this way ends in null.
    if (skipSeparators && item.text == kSeparator) continue;
    return &item;
  }
  return nullptr;
}
