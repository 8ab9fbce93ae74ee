/*
 * Keeps coordinate pairs in one flat list, point i at values 2i and 2i+1, and trims spare capacity
 * after each change in length. Reading outside the list gives 0, just like a real coordinate of 0.
 */
#include "engine/component/LinkPoints.h"

namespace {
// Tested before a pair goes in: 32764 values still take one more, making 32766 or 16383 points,
// and the next is refused.
constexpr size_t kMaxValues = 32765;
}

void CLinkPoints::Shrink() { m_values.shrink_to_fit(); }

void CLinkPoints::Add(Gdiplus::Point point) {
  if (m_values.size() >= kMaxValues) return;
  m_values.push_back(static_cast<int16_t>(point.X));
  m_values.push_back(static_cast<int16_t>(point.Y));
  Shrink();
}

void CLinkPoints::InsertPoint(int index, Gdiplus::Point point) {
  if (index < 0) index = 0;
  // An index equal to the count is refused, so an empty list can only be filled through Add.
  if (index >= GetCount() || m_values.size() >= kMaxValues) return;
  m_values.insert(m_values.begin() + 2 * index, {static_cast<int16_t>(point.X), static_cast<int16_t>(point.Y)});
  Shrink();
}

void CLinkPoints::RemovePoint(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_values.erase(m_values.begin() + 2 * index, m_values.begin() + 2 * index + 2);
  Shrink();
}

void CLinkPoints::SetPoint(int index, Gdiplus::Point point) {
  if (index < 0 || index >= GetCount()) return;
  m_values[2 * index] = static_cast<int16_t>(point.X);
  m_values[2 * index + 1] = static_cast<int16_t>(point.Y);
}

int16_t CLinkPoints::GetX(int index) const { return index >= 0 && index < GetCount() ? m_values[2 * index] : 0; }
int16_t CLinkPoints::GetY(int index) const { return index >= 0 && index < GetCount() ? m_values[2 * index + 1] : 0; }

void CLinkPoints::Offset(int16_t dx, int16_t dy) {
  for (size_t k = 0; k + 1 < m_values.size(); k += 2) {
    // The sum is cut back to 16 bits: 32767 moved by 1 becomes -32768.
    m_values[k] = static_cast<int16_t>(m_values[k] + dx);
    m_values[k + 1] = static_cast<int16_t>(m_values[k + 1] + dy);
  }
}

void CLinkPoints::Clear() {
  m_values.clear();
  Shrink();
}
