/*
 * Turns a parser's loose, possibly overlapping colour spans into gapless ones, either by cutting
 * one line's slice out of a whole-text list or by filling the gaps of a list in place.
 */
#include "codeedit/text/ColorSpanList.h"

#include <algorithm>

CColorSpanList::CColorSpanList(const CColorSpanList& whole, int32_t first, int32_t last) {
  const int64_t n = int64_t{last} - first + 1;
  if (n <= 0) return;
  // One colour per character lets later spans overwrite earlier ones. With first 4 and last 8, a
  // span 3..5 is clipped to 4..5 and fills entries 0 and 1.
  std::vector<uint32_t> colours(static_cast<size_t>(n), 0);
  for (const SColorSpan& span : whole.m_spans) {
    const int64_t lo = std::max<int64_t>(span.nFirst, first), hi = std::min<int64_t>(span.nLast, last);
    if (lo > hi) continue;
    std::fill(colours.begin() + (lo - first), colours.begin() + (hi - first + 1), span.crColour);
  }
  int32_t start = 0;
  for (int32_t i = 1; i < static_cast<int32_t>(n); ++i) {
    if (colours[i] == colours[i - 1]) continue;
    m_spans.emplace_back(start, i - 1, colours[start]);
    start = i;
  }
  m_spans.emplace_back(start, static_cast<int32_t>(n - 1), colours[start]);
}

SColorSpan CColorSpanList::GetSpan(int index) const {
  if (index < 0 || index >= GetCount()) return SColorSpan();
  return m_spans[static_cast<size_t>(index)];
}

void CColorSpanList::Normalize(int32_t length) {
  std::stable_sort(m_spans.begin(), m_spans.end(),
                   [](const SColorSpan& a, const SColorSpan& b) { return a.nFirst < b.nFirst; });
  std::vector<SColorSpan> filled;
  filled.reserve(m_spans.size() * 2 + 1);
  // 64-bit so that a span ending at the largest offset does not wrap the cursor.
  int64_t covered = 0;  // first offset not yet covered
  for (const SColorSpan& span : m_spans) {
    if (span.nFirst > covered && covered < length)
      filled.emplace_back(static_cast<int32_t>(covered), static_cast<int32_t>(std::min<int64_t>(span.nFirst, length) - 1), 0u);
    filled.push_back(span);
    // The maximum keeps the cursor from moving back after an enclosing span: with length 10, spans
    // 2..8 and 3..4 leave it at 9, so only 0..1 and 9..9 are filled.
    covered = std::max<int64_t>(covered, int64_t{span.nLast} + 1);
  }
  if (covered < length) filled.emplace_back(static_cast<int32_t>(covered), length - 1, 0u);
  m_spans.swap(filled);
}
