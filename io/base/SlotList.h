#pragma once
// A process-wide list of devices numbered from 1. A number stays with its device while it is
// listed; a device that leaves leaves a hole, and the next device takes the lowest free number.
// Numbers mean something only while the process runs. UI thread only.
#include <algorithm>
#include <vector>

template <typename T>
class CSlotList {
 public:
  // The device's number; a device already listed keeps its number.
  int Add(T* item) {
    if (const int n = NumberOf(item)) return n;
    auto hole = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (hole == m_slots.end()) hole = m_slots.insert(m_slots.end(), nullptr);
    *hole = item;
    return static_cast<int>(hole - m_slots.begin()) + 1;
  }
  void Remove(T* item) {
    std::replace(m_slots.begin(), m_slots.end(), item, static_cast<T*>(nullptr));
    while (!m_slots.empty() && !m_slots.back()) m_slots.pop_back();
  }
  // The device with that number, or null (a hole, or out of range).
  T* At(int number) const {
    return number >= 1 && number <= static_cast<int>(m_slots.size()) ? m_slots[static_cast<size_t>(number - 1)]
                                                                       : nullptr;
  }
  int NumberOf(const T* item) const {
    if (!item) return 0;
    const auto it = std::find(m_slots.begin(), m_slots.end(), item);
    return it == m_slots.end() ? 0 : static_cast<int>(it - m_slots.begin()) + 1;
  }
  int Size() const { return static_cast<int>(m_slots.size()); }

 private:
  std::vector<T*> m_slots;
};
