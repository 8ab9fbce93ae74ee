/*
 * Stores one palette index byte per character, and the calls must come in the order Begin, Paint,
 * CutIntoLines. Paint addresses the array by text offset, but the cut compacts that same array,
 * after which it is reached by line through m_lineStarts. Until the cut there are no lines, so
 * LineIndices and LineSpans give nothing.
 */
#include "codeedit/text/LineColours.h"

#include <algorithm>
#include <cstring>

void CLineColours::Begin(size_t length) {
  Clear();
  m_indices.assign(length, 0);
}

// A full palette returns before the fill but after m_painted is set, so Painted() is true even
// then.
bool CLineColours::Paint(int64_t first, int64_t last, uint32_t colour) {
  m_painted = true;
  // A colouring uses few colours, mostly the one just used.
  size_t index = m_lastIndex;
  if (m_palette[index] != colour) {
    index = 0;
    while (index < m_paletteCount && m_palette[index] != colour) ++index;
    if (index == m_paletteCount) {
      if (m_paletteCount == kPaletteSize) return false;
      m_palette[m_paletteCount++] = colour;
    }
    m_lastIndex = index;
  }
  // For an empty text last becomes -1, so the fill is skipped. The index fits the byte memset
  // writes because the palette ends at 256 entries.
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, static_cast<int64_t>(m_indices.size()) - 1);
  if (first <= last) std::memset(m_indices.data() + first, static_cast<int>(index), static_cast<size_t>(last - first + 1));
  return true;
}

void CLineColours::CutIntoLines(const char* text) {
  m_lineStarts.clear();
  const size_t length = m_indices.size();
  // The indices move down over the line breaks in place.
  size_t read = 0, write = 0;
  while (read < length) {
    m_lineStarts.push_back(static_cast<uint32_t>(write));
    const char* end = static_cast<const char*>(std::memchr(text + read, '\r', length - read));
    const size_t lineEnd = end ? static_cast<size_t>(end - text) : length;
    // write never passes read, but the two ranges can overlap, hence memmove.
    std::memmove(m_indices.data() + write, m_indices.data() + read, lineEnd - read);
    write += lineEnd - read;
    if (lineEnd >= length) break;
    read = lineEnd + 1;
    if (read < length && text[read] == '\n') ++read;
  }
  // The closing entry lets each line's length be a difference of neighbours: "ab\r\ncd\r" gives 0,
  // 2, 4, so two lines of two characters.
  m_lineStarts.push_back(static_cast<uint32_t>(write));
  m_indices.resize(write);
  // The line breaks' share is given back where it is large (texts of many short lines).
  if (m_indices.capacity() - write > write / 4) m_indices.shrink_to_fit();
  m_lineStarts.shrink_to_fit();
}

void CLineColours::Clear() {
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<uint8_t>().swap(m_indices);
  std::vector<uint32_t>().swap(m_lineStarts);
  m_paletteCount = 1;
  m_palette[0] = 0;
  m_lastIndex = 0;
  m_painted = false;
}

const uint8_t* CLineColours::LineIndices(int line, int* count) const {
  if (line < 0 || line >= GetLineCount()) {
    *count = 0;
    return nullptr;
  }
  const uint32_t start = m_lineStarts[static_cast<size_t>(line)];
  *count = static_cast<int>(m_lineStarts[static_cast<size_t>(line) + 1] - start);
  return m_indices.data() + start;
}

CColorSpanList CLineColours::LineSpans(int line) const {
  CColorSpanList spans;
  int count = 0;
  const uint8_t* indices = LineIndices(line, &count);
  for (int run = 0; run < count;) {
    int end = run + 1;
    while (end < count && indices[end] == indices[run]) ++end;
    // Span ends are inclusive: indices 0, 0, 3 give the spans 0..1 and 2..2.
    spans.Add(run, end - 1, m_palette[indices[run]]);
    run = end;
  }
  return spans;
}
