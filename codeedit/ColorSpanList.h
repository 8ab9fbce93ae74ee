#pragma once
// The colour spans of one text line, as a parser produces them: each span covers the characters
// from its first to its last offset (both included) in one Windows RGB colour (red in the low
// byte). The editor paints a line from its list after Normalize has sorted it and filled the gaps.
#include <cstdint>
#include <memory>
#include <vector>

struct ColorSpan {
  int32_t first = 0;
  int32_t last = 0;
  uint32_t color = 0;  // COLORREF: 0x00BBGGRR
};

class CColorSpanList {
 public:
  void Add(int32_t first, int32_t last, uint32_t color) { m_spans.push_back({first, last, color}); }
  // Sorts the spans by first offset (equal starts keep their order) and fills every range of
  // 0 .. length - 1 that no span covers with a span of colour 0.
  void Normalize(int32_t length);

  const std::vector<ColorSpan>& Spans() const { return m_spans; }
  bool IsEmpty() const { return m_spans.empty(); }

 private:
  std::vector<ColorSpan> m_spans;
};

// The span lists of a whole text, one per line in order.
using ColorSpanLines = std::vector<std::unique_ptr<CColorSpanList>>;
