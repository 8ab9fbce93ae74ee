#pragma once
// The value a component keeps for one of its dynamic outputs (an area, an array or a bitmap it
// handed out), freed by its data type when it is cleared or replaced.
#include <cstdint>

class CConnectorValue {
 public:
  CConnectorValue() = default;
  CConnectorValue(const CConnectorValue&) = delete;
  CConnectorValue& operator=(const CConnectorValue&) = delete;
  ~CConnectorValue() { Clear(); }

  // Takes ownership of value (of ConnectorDataType type), freeing the previous one.
  template <typename T>
  void Set(T* value, int type) {
    Clear();
    m_value = value;
    m_type = static_cast<int16_t>(type);
    m_free = [](void* p) { delete static_cast<T*>(p); };
  }
  // Frees the held value and sets pointer and type to null and 0.
  void Clear() {
    if (m_value && m_free) m_free(m_value);
    m_value = nullptr;
    m_type = 0;
    m_free = nullptr;
  }
  void* GetValue() const { return m_value; }
  template <typename T>
  T* Get() const { return static_cast<T*>(m_value); }
  int GetType() const { return m_type; }

 private:
  void* m_value = nullptr;
  int16_t m_type = 0;
  void (*m_free)(void*) = nullptr;
};
