#pragma once
// Typed access to the values of one registry key. Each read or write opens the key, does one
// query or set and closes it again; failures give the caller's default or false, never throw.
#include <cstdint>

#include "platform/mfc/CString.h"
#include "platform/registry/Registry.h"

class CRegistryKey {
 public:
  CRegistryKey() = default;
  ~CRegistryKey();

  // Takes HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS; refuses others.
  bool SetRoot(HKEY root);
  // True when the path now names an existing (or newly created) key, or is empty (the root).
  bool Open(const CString& path, bool create, bool readOnly);
  // The value's type, or 0 when the key or the value is missing.
  uint32_t GetValueType(const char* name);

  // Numbers are the value's raw 4 or 8 bytes, whatever its type; a value of another size, or a
  // missing one, gives the default.
  int32_t ReadBool(const char* name, int32_t defaultValue);
  int32_t ReadInt(const char* name, int32_t defaultValue);
  double ReadDouble(const char* name, double defaultValue);
  // Text values (REG_SZ or REG_EXPAND_SZ) of up to 254 characters; the default otherwise.
  CString ReadString(const char* name, const CString& defaultValue);

  // Numbers are written as REG_BINARY, texts as REG_SZ (at most 254 characters).
  bool WriteInt(const char* name, int32_t value);
  bool WriteDouble(const char* name, double value);
  bool WriteString(const char* name, const CString& value);

  int32_t GetLastResult() const { return m_lastResult; }
  HKEY GetRoot() const { return m_root; }
  const CString& GetKeyPath() const { return m_keyPath; }
  void SetNoFlush(bool noFlush) { m_noFlush = noFlush ? 1 : 0; }

 private:
  bool ReadBytes(const char* name, void* buffer, uint32_t size);
  bool WriteValue(const char* name, uint32_t type, const void* data, uint32_t size);

  int32_t m_lastResult = 0;
  HKEY m_root = HKEY_CURRENT_USER;
  int32_t m_noFlush = 1;
  CString m_keyPath;
};
