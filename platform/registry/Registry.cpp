/*
 * Implements the registry calls on top of a RegistryStore: a key is a full path string such as
 * HKEY_CURRENT_USER\Software, and the store is not held open between calls. An open handle records
 * its path and the access asked for, and g_handles lists the live ones. Calls resolve the handle
 * first, test its access bits where they apply, then run a lambda through Store().Read for queries
 * or Store().Modify for changes. The lambdas hand their answer back through captured locals or the
 * returned code.
 */
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/registry/RegistryStore.h"

// An open key: its full path (root name and components) and the access it was opened with.
struct HKEY__ {
  std::string path;
  uint32_t access = 0;
};

namespace {

// Guards g_handles and the handles in it. Resolve looks a handle up there before reading through
// the pointer, so a value that is not in the set is refused without being dereferenced.
std::mutex g_handleMutex;
std::set<HKEY> g_handles;

const char* RootName(HKEY key) {
  switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// The full path and access of a root or an open key; false for anything else.
bool Resolve(HKEY key, std::string& path, uint32_t& access) {
  if (const char* root = RootName(key)) {
    path = root;
    access = KEY_ALL_ACCESS;
    return true;
  }
  std::lock_guard<std::mutex> lock(g_handleMutex);
  if (g_handles.count(key) == 0) return false;
  // Copied out under the lock, so a RegCloseKey on another thread cannot pull the path away while
  // the store is in use.
  path = key->path;
  access = key->access;
  return true;
}

// Appends a sub-key path to a key path. Empty components (doubled or trailing backslashes) are
// skipped; a leading backslash or a component longer than 255 characters is refused.
int32_t AppendSubkey(std::string& path, const char* subKey) {
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  if (subKey[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string rest = subKey;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end - start > 255) return ERROR_INVALID_PARAMETER;
    if (end > start) path += '\\' + rest.substr(start, end - start);
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

HKEY NewHandle(std::string path, uint32_t access) {
  HKEY key = new HKEY__{std::move(path), access};
  std::lock_guard<std::mutex> lock(g_handleMutex);
  g_handles.insert(key);
  return key;
}

RegistryStore Store() { return RegistryStore(GetRegistryStorePath()); }

}  // namespace

std::string GetRegistryStorePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config && config[0] == '/') base = config;
  else if (home && home[0] == '/') base = std::string(home) + "/.config";
  else return std::string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/Ombrevik/Tarnwick/registry";
}

// The requested access is recorded in the new handle; the calls that take the handle later test
// it.
int32_t RegOpenKeyEx(HKEY key, const char* subKey, uint32_t, uint32_t access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  uint32_t parentAccess = 0;
  if (!Resolve(key, path, parentAccess)) return ERROR_INVALID_HANDLE;
  if (int32_t rc = AppendSubkey(path, subKey)) return rc;
  bool exists = path.find('\\') == std::string::npos;  // a root always exists
  if (!exists) Store().Read([&](RegistryData& data) { exists = data.FindKey(path) != nullptr; });
  if (!exists) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path, access);
  return ERROR_SUCCESS;
}

int32_t RegCreateKeyEx(HKEY key, const char* subKey, uint32_t, char*, uint32_t, uint32_t access, void*,
                       HKEY* result, uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  uint32_t parentAccess = 0;
  if (!Resolve(key, path, parentAccess)) return ERROR_INVALID_HANDLE;
  if (int32_t rc = AppendSubkey(path, subKey)) return rc;
  bool created = false;
  if (path.find('\\') != std::string::npos) {
    bool exists = false;
    // Looks with a plain read first, so opening an existing key takes no file lock and needs no
    // KEY_CREATE_SUB_KEY on the parent.
    Store().Read([&](RegistryData& data) { exists = data.FindKey(path) != nullptr; });
    if (!exists) {
      // KEY_WRITE (0x20006) contains this bit and KEY_READ (0x20019) does not; roots resolve with
      // KEY_ALL_ACCESS and pass.
      if ((parentAccess & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
      int32_t rc = Store().Modify([&](RegistryData& data, bool& changed) {
        // CreateKey gives false if another process made the key since the read above; nothing is
        // saved then, and the disposition is REG_OPENED_EXISTING_KEY.
        created = changed = data.CreateKey(path);
        return ERROR_SUCCESS;
      });
      if (rc != ERROR_SUCCESS) return rc;
    }
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(path, access);
  return ERROR_SUCCESS;
}

int32_t RegCloseKey(HKEY key) {
  if (RootName(key)) return ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> lock(g_handleMutex);
    // Erased before the delete, so of two competing closes one wins and the other gets
    // ERROR_INVALID_HANDLE.
    if (g_handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}

int32_t RegFlushKey(HKEY key) {
  std::string path;
  uint32_t access = 0;
  return Resolve(key, path, access) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t RegQueryValueEx(HKEY key, const char* name, uint32_t*, uint32_t* type, uint8_t* data, uint32_t* size) {
  std::string path;
  uint32_t access = 0;
  if (!Resolve(key, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::string valueName = name ? name : "";
  // Stands unless the lambda finds the value; a missing key and a missing value give the same
  // code.
  int32_t result = ERROR_FILE_NOT_FOUND;
  Store().Read([&](RegistryData& store) {
    RegKeyRecord* record = store.FindKey(path);
    RegValue* value = record ? RegistryData::FindValue(*record, valueName) : nullptr;
    if (!value) return;
    if (type) *type = value->type;
    uint32_t needed = static_cast<uint32_t>(value->data.size());
    result = ERROR_SUCCESS;
    if (data) {
      // Nothing is copied in part: with 4 bytes of room for a 6-byte value the buffer stays
      // untouched and *size becomes 6.
      if (*size < needed) result = ERROR_MORE_DATA;
      else if (needed) std::memcpy(data, value->data.data(), needed);
    }
    if (size) *size = needed;
  });
  return result;
}

int32_t RegSetValueEx(HKEY key, const char* name, uint32_t, uint32_t type, const uint8_t* data, uint32_t size) {
  std::string path;
  uint32_t access = 0;
  if (!Resolve(key, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  RegValue value;
  value.name = name ? name : "";
  value.type = type;
  if (size) value.data.assign(data, data + size);
  return Store().Modify([&](RegistryData& store, bool& changed) {
    // A key removed from the store since it was opened is made again rather than losing the write.
    if (store.CreateKey(path)) changed = true;
    // The CreateKey above guarantees this record, so it is not tested for null.
    RegKeyRecord* record = store.FindKey(path);
    RegValue* existing = RegistryData::FindValue(*record, value.name);
    if (!existing) {
      record->values.push_back(value);
      changed = true;
    } else if (existing->type != value.type || existing->data != value.data) {
      // Reached only when type or bytes differ: writing the same value again leaves changed false
      // and the file is not rewritten. The name keeps its first spelling.
      existing->type = value.type;
      existing->data = value.data;
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

int32_t RegDeleteValue(HKEY key, const char* name) {
  std::string path;
  uint32_t access = 0;
  if (!Resolve(key, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  std::string folded = RegistryData::Fold(name ? name : "");
  return Store().Modify([&](RegistryData& store, bool& changed) {
    RegKeyRecord* record = store.FindKey(path);
    if (!record) return ERROR_FILE_NOT_FOUND;
    for (auto it = record->values.begin(); it != record->values.end(); ++it) {
      if (RegistryData::Fold(it->name) == folded) {
        record->values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

int32_t RegEnumKeyEx(HKEY key, uint32_t index, char* name, uint32_t* nameSize, uint32_t*, char*, uint32_t*, void*) {
  std::string path;
  uint32_t access = 0;
  if (!Resolve(key, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> names;
  // The list is taken anew on each call, so an index refers to the store as it is now, not as it
  // was when an enumeration began.
  Store().Read([&](RegistryData& store) { names = store.SubkeyNames(path); });
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& found = names[index];
  // The buffer must also hold the terminator, which the returned length leaves out: a sub-key
  // Audio needs *nameSize of at least 6 and gives back 5.
  if (*nameSize < found.size() + 1) {
    *nameSize = static_cast<uint32_t>(found.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, found.c_str(), found.size() + 1);
  *nameSize = static_cast<uint32_t>(found.size());
  return ERROR_SUCCESS;
}
