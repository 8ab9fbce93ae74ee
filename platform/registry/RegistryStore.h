#pragma once
// The registry's contents and the store file that keeps them.
//
// File format (ASCII text, one record a line):
//   Tarnwick registry 1
//   key HKEY_CURRENT_USER "Software" "Ombrevik" "Tarnwick"
//   value "Trigger Limit" binary hex:e8030000
//   value "Filter Types" sz "1111"
// A key line names its root and its path components; the value lines after it belong to it.
// Value data is either a quoted text (the data is that text plus a terminating zero) or hex bytes.
// Quoted texts escape '\\', '"' and every byte outside 0x20..0x7e as \xHH.
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct RegValue {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

struct RegKeyRecord {
  std::string path;  // root name and components joined by '\\', as first created
  std::vector<RegValue> values;
};

class RegistryData {
 public:
  // Keys are looked up by their path with ASCII letters folded to lower case.
  static std::string Fold(const std::string& text);

  RegKeyRecord* FindKey(const std::string& path);
  // Creates the key and every missing key above it (down to the root). True when it was new.
  bool CreateKey(const std::string& path);
  // Direct sub-key names of a key, in the order of the file.
  std::vector<std::string> SubkeyNames(const std::string& path) const;

  static RegValue* FindValue(RegKeyRecord& key, const std::string& name);

  // Parses the store text. Lines that cannot be read are skipped and counted in Damaged().
  bool Parse(const std::string& text);
  std::string Serialize() const;
  bool Damaged() const { return m_damaged; }

 private:
  std::map<std::string, size_t> m_index;  // folded path -> position in m_keys
  std::deque<RegKeyRecord> m_keys;        // in the order of the file / creation
  bool m_damaged = false;
};

// The store file with its lock. Reads see the last complete write (writes replace the file by
// rename); each modification takes the lock, re-reads the file, applies and writes it back.
class RegistryStore {
 public:
  explicit RegistryStore(std::string path) : m_path(std::move(path)) {}

  // Calls `read` with the current contents (under a lock: `read` must not call the registry).
  void Read(const std::function<void(RegistryData&)>& read);
  // Calls `modify` with the current contents under the file lock; when it answers ERROR_SUCCESS
  // and `changed` is set, the store is written back. The result is `modify`'s, or a write error.
  int32_t Modify(const std::function<int32_t(RegistryData&, bool& changed)>& modify);

  const std::string& Path() const { return m_path; }

 private:
  // The file's text; an absent file (or no path) is empty. False when it cannot be read.
  bool ReadText(std::string& text) const;
  // Parses the store's text; unreadable lines go to the debug output.
  void Parse(RegistryData& data, const std::string& text) const;
  bool Load(RegistryData& data);
  bool Save(const RegistryData& data, bool keepDamaged);

  std::string m_path;
};
