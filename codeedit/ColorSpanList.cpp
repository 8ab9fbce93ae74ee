#include "codeedit/ColorSpanList.h"

#include <algorithm>

void CColorSpanList::Normalize(int32_t length) {
  std::stable_sort(m_spans.begin(), m_spans.end(),
                   [](const ColorSpan& a, const ColorSpan& b) { return a.first < b.first; });
  std::vector<ColorSpan> filled;
  filled.reserve(m_spans.size() * 2 + 1);
  // 64-bit so that a span ending at the largest offset does not wrap the cursor.
  int64_t covered = 0;  // first offset not yet covered
  for (const ColorSpan& span : m_spans) {
    if (span.first > covered && covered < length)
      filled.push_back({static_cast<int32_t>(covered), static_cast<int32_t>(std::min<int64_t>(span.first, length) - 1), 0});
    filled.push_back(span);
    covered = std::max<int64_t>(covered, int64_t{span.last} + 1);
  }
  if (covered < length) filled.push_back({static_cast<int32_t>(covered), length - 1, 0});
  m_spans.swap(filled);
}
