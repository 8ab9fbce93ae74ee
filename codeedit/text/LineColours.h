#pragma once
// The colours of a whole text kept as one palette index per character: the compact form of the
// per-line span lists, for large texts. A colouring paints spans over the text's offsets (later
// spans win, unpainted characters colour 0), then cuts the text into lines as the span lists are
// cut: at every CR (a following LF skipped), no line after a final line break. The line breaks'
// own indices go; a line's indices follow the previous line's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codeedit/text/ColorSpanList.h"

class CLineColours {
 public:
  static constexpr size_t kPaletteSize = 256;

  // Starts a colouring of a text of length characters: no lines, nothing painted yet.
  void Begin(size_t length);
  // Paints the text offsets first .. last (both included, clipped to the text) in colour; false
  // when the colour does not fit in the palette (nothing is painted then).
  bool Paint(int64_t first, int64_t last, uint32_t colour);
  // Whether anything was painted since Begin (an empty span counts).
  bool Painted() const { return m_painted; }
  // Cuts the painted text (its characters, length as at Begin) into lines.
  void CutIntoLines(const char* text);
  // Frees everything: no lines.
  void Clear();

  int GetLineCount() const { return m_lineStarts.empty() ? 0 : static_cast<int>(m_lineStarts.size() - 1); }
  // The palette indices of a line's characters as coloured, and how many; null and 0 beyond the
  // lines.
  const uint8_t* LineIndices(int line, int* count) const;
  uint32_t Colour(uint8_t index) const { return m_palette[index]; }
  // A line's runs of one colour as a span list; empty beyond the lines.
  CColorSpanList LineSpans(int line) const;

 private:
  std::vector<uint8_t> m_indices;      // per character: during painting of the text, then of the lines
  std::vector<uint32_t> m_lineStarts;  // per line, then one past the last line's indices
  uint32_t m_palette[kPaletteSize] = {};
  size_t m_paletteCount = 1;  // index 0 is colour 0
  size_t m_lastIndex = 0;
  bool m_painted = false;
};
