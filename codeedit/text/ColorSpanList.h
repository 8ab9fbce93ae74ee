#pragma once
// Colour spans, as parsers produce them: each span covers the characters from its first to its
// last offset (both included) in one Windows RGB colour (red in the low byte). A whole-text list
// counts offsets over the text with its line breaks; the slice of a line re-bases them to the
// line's start and covers every character of it once, in order.
#include <cstdint>
#include <memory>
#include <vector>

struct SColorSpan {
  int32_t nFirst = -1;
  int32_t nLast = -1;
  uint32_t crColour = 0xFFFFFF;  // COLORREF: 0x00BBGGRR

  SColorSpan() = default;
  SColorSpan(int32_t first, int32_t last, uint32_t colour) : nFirst(first), nLast(last), crColour(colour) {}
  SColorSpan(int32_t first, int32_t last, uint8_t red, uint8_t green, uint8_t blue)
      : nFirst(first), nLast(last), crColour(red | (uint32_t{green} << 8) | (uint32_t{blue} << 16)) {}
};

class CColorSpanList {
 public:
  CColorSpanList() = default;
  // The part of a whole-text list between the text offsets first and last (both included),
  // re-based to first: later spans win where spans overlap, uncovered characters are colour 0,
  // neighbouring characters of one colour share a span. Empty when last < first.
  CColorSpanList(const CColorSpanList& whole, int32_t first, int32_t last);

  void Add(int32_t first, int32_t last, uint32_t colour) { m_spans.emplace_back(first, last, colour); }
  void Reserve(size_t count) { m_spans.reserve(count); }
  // Removes every span (the storage stays for the next spans).
  void Clear() { m_spans.clear(); }
  // Sorts the spans by first offset (equal starts keep their order) and fills every range of
  // 0 .. length - 1 that no span covers with a span of colour 0; an overlap is kept, and no gap
  // is filled inside a span that encloses later ones.
  void Normalize(int32_t length);

  // A copy of the span at index; the default span when there is none.
  SColorSpan GetSpan(int index) const;
  int GetCount() const { return static_cast<int>(m_spans.size()); }
  const std::vector<SColorSpan>& Spans() const { return m_spans; }
  bool IsEmpty() const { return m_spans.empty(); }

 private:
  std::vector<SColorSpan> m_spans;
};

// The span lists of a whole text, one per line in order.
using ColorSpanLines = std::vector<std::unique_ptr<CColorSpanList>>;
