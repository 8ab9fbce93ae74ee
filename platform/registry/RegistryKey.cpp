/*
 * Reads and writes typed values under one remembered root and path, holding no registry handle
 * between calls. Open checks or creates the key and keeps only its path; each later read or write
 * opens that path again with the access it needs. Numbers pass through ReadBytes and WriteValue as
 * raw bytes, while ReadString checks the type first. Writes do not create the key, so it must
 * exist by then.
 */
#include "platform/registry/RegistryKey.h"

#include <cstring>

namespace {

// 255 bytes hold the longest text, 254 characters, with its terminator. The two constants must
// move together, so that ReadString can return what WriteString accepts.
constexpr uint32_t kStringBufferSize = 255;
constexpr int kMaxStringLength = 254;

}  // namespace

CRegistryKey::~CRegistryKey() {
  m_keyPath.Empty();
  m_root = HKEY_CURRENT_USER;
  m_noFlush = 1;
}

bool CRegistryKey::SetRoot(HKEY root) {
  if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE && root != HKEY_USERS)
    return false;
  m_root = root;
  return true;
}

bool CRegistryKey::Open(const CString& path, bool create, bool readOnly) {
  // An empty path stands for the root itself and is accepted without asking the registry.
  if (path.IsEmpty()) {
    m_keyPath.Empty();
    return true;
  }
  HKEY key = nullptr;
  int32_t rc;
  if (create) {
    rc = RegCreateKeyEx(m_root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  } else {
    rc = RegOpenKeyEx(m_root, path, 0, readOnly ? KEY_QUERY_VALUE : KEY_ALL_ACCESS, &key);
    m_lastResult = rc;
  }
  if (rc != ERROR_SUCCESS) return false;
  // Set only after success: a failed Open leaves the earlier path in force.
  m_keyPath = path;
  if (!m_noFlush) RegFlushKey(key);
  RegCloseKey(key);
  return true;
}

uint32_t CRegistryKey::GetValueType(const char* name) {
  HKEY key = nullptr;
  m_lastResult = RegOpenKeyEx(m_root, m_keyPath, 0, KEY_QUERY_VALUE, &key);
  if (m_lastResult != ERROR_SUCCESS) return 0;
  uint32_t type = 0;
  m_lastResult = RegQueryValueEx(key, name, nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  // 0 is also REG_NONE; GetLastResult tells a value of that type from a missing one.
  return m_lastResult == ERROR_SUCCESS ? type : 0;
}

bool CRegistryKey::ReadBytes(const char* name, void* buffer, uint32_t size) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(m_root, m_keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  uint32_t length = size;
  // length comes back as the value's full size. An 8-byte double read as an int fails here with
  // ERROR_MORE_DATA; a 2-byte value succeeds here but fails the size test below.
  int32_t rc = RegQueryValueEx(key, name, nullptr, nullptr, static_cast<uint8_t*>(buffer), &length);
  RegCloseKey(key);
  // A shorter value would leave part of the number unset: it counts as a failed read.
  return rc == ERROR_SUCCESS && length == size;
}

int32_t CRegistryKey::ReadBool(const char* name, int32_t defaultValue) { return ReadInt(name, defaultValue); }

int32_t CRegistryKey::ReadInt(const char* name, int32_t defaultValue) {
  int32_t value = 0;
  return ReadBytes(name, &value, sizeof value) ? value : defaultValue;
}

double CRegistryKey::ReadDouble(const char* name, double defaultValue) {
  double value = 0;
  return ReadBytes(name, &value, sizeof value) ? value : defaultValue;
}

CString CRegistryKey::ReadString(const char* name, const CString& defaultValue) {
  uint32_t type = GetValueType(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultValue;
  HKEY key = nullptr;
  m_lastResult = RegOpenKeyEx(m_root, m_keyPath, 0, KEY_READ, &key);
  if (m_lastResult != ERROR_SUCCESS) return defaultValue;
  // One byte more than the query may fill, all zero, so a value stored without a terminator still
  // ends.
  char buffer[kStringBufferSize + 1] = {};
  uint32_t length = kStringBufferSize;
  m_lastResult = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(buffer), &length);
  RegCloseKey(key);
  if (m_lastResult != ERROR_SUCCESS) return defaultValue;
  return CString(buffer);
}

bool CRegistryKey::WriteValue(const char* name, uint32_t type, const void* data, uint32_t size) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(m_root, m_keyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  int32_t rc = RegSetValueEx(key, name, 0, type, static_cast<const uint8_t*>(data), size);
  if (!m_noFlush) RegFlushKey(key);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool CRegistryKey::WriteInt(const char* name, int32_t value) { return WriteValue(name, REG_BINARY, &value, 4); }

bool CRegistryKey::WriteDouble(const char* name, double value) { return WriteValue(name, REG_BINARY, &value, 8); }

bool CRegistryKey::WriteString(const char* name, const CString& value) {
  if (value.GetLength() > kMaxStringLength) return false;
  return WriteValue(name, REG_SZ, value.GetString(), static_cast<uint32_t>(value.GetLength() + 1));
}
