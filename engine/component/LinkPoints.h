#pragma once
// The bend points of a link: one array of 16-bit values (x0, y0, x1, y1 ...) in grid units of the
// module's schematic. At most 16383 points; every change reallocates to the exact size.
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"

class CLinkPoints {
 public:
  // Appends (x, y), each cut to 16 bits; nothing once the list holds 32765 values or more.
  void Add(Gdiplus::Point point);
  // Inserts before point index (negative counts as 0); nothing when index is not below the count.
  void InsertPoint(int index, Gdiplus::Point point);
  void RemovePoint(int index);
  void SetPoint(int index, Gdiplus::Point point);
  int16_t GetX(int index) const;
  int16_t GetY(int index) const;
  int GetCount() const { return static_cast<int>(m_values.size() / 2); }
  void Offset(int16_t dx, int16_t dy);
  void Clear();

 private:
  void Shrink();
  std::vector<int16_t> m_values;
};
