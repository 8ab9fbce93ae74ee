#pragma once
// Load and save of settings records through one list of values: a record names its values in
// their fixed order by calling Flag/Int/ByteInt/Float/Text/Guid on a visitor, and the loader
// reads each from the key (the member's value is the default) while the saver writes it.
#include <cstdint>

#include "platform/base/GuidText.h"
#include "platform/registry/RegistryKey.h"
#include "engine/support/TextHelpers.h"

class CRegistryLoader {
 public:
  explicit CRegistryLoader(CRegistryKey& key) : m_key(key) {}
  // Flags are true only when the stored number is exactly 1.
  void Flag(const char* name, bool& value) { value = m_key.ReadBool(name, value ? 1 : 0) == 1; }
  void Int(const char* name, int32_t& value) { value = m_key.ReadInt(name, value); }
  void ByteInt(const char* name, uint8_t& value) { value = static_cast<uint8_t>(m_key.ReadInt(name, value) & 0xFF); }
  void Float(const char* name, float& value) { value = static_cast<float>(m_key.ReadDouble(name, value)); }
  void Text(const char* name, CString& value) { value = m_key.ReadString(name, value); }
  void Guid(const char* name, GUID& value) { ParseGuidText(m_key.ReadString(name, GuidToString(value)), value); }

 private:
  CRegistryKey& m_key;
};

class CRegistrySaver {
 public:
  explicit CRegistrySaver(CRegistryKey& key) : m_key(key) {}
  void Flag(const char* name, bool& value) { m_key.WriteInt(name, value ? 1 : 0); }
  void Int(const char* name, int32_t& value) { m_key.WriteInt(name, value); }
  void ByteInt(const char* name, uint8_t& value) { m_key.WriteInt(name, value); }
  void Float(const char* name, float& value) { m_key.WriteDouble(name, static_cast<double>(value)); }
  // A text longer than 254 characters is not written; the stored one stays.
  void Text(const char* name, CString& value) { m_key.WriteString(name, value); }
  void Guid(const char* name, GUID& value) { m_key.WriteString(name, GuidToString(value)); }

 private:
  CRegistryKey& m_key;
};
