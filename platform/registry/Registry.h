#pragma once
// The registry in the platform's shape, over a per-user store file (see RegistryStore.h). Keys of
// every root live inside that one file; a key path never becomes a file path. Each set writes the
// store atomically under a file lock, so two processes writing at once lose nothing.
#include <cstdint>
#include <string>

struct HKEY__;
using HKEY = HKEY__*;

// Predefined roots (handle values 0x80000000 ...).
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))
#define HKEY_PERFORMANCE_DATA (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000004u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005u)))

// Result codes.
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29
#endif

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// Access rights.
constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_CREATE_LINK = 0x0020;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
constexpr uint32_t REG_CREATED_NEW_KEY = 1;
constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below `key` (a root or an open key); an empty or null sub-key opens the key
// itself again. The handle must be closed with RegCloseKey.
int32_t RegOpenKeyEx(HKEY key, const char* subKey, uint32_t options, uint32_t access, HKEY* result);
// Opens the key, creating it and every missing key above it. `className` and `security` are
// ignored; `disposition` (may be null) tells whether the key was new.
int32_t RegCreateKeyEx(HKEY key, const char* subKey, uint32_t reserved, char* className, uint32_t options,
                       uint32_t access, void* security, HKEY* result, uint32_t* disposition);
int32_t RegCloseKey(HKEY key);
// Writes are on disk when the set returns; flushing has nothing more to do.
int32_t RegFlushKey(HKEY key);

// Queries a value. With `data` null only the type and size are returned; a buffer smaller than
// the value gives ERROR_MORE_DATA and the needed size in `*size`.
int32_t RegQueryValueEx(HKEY key, const char* name, uint32_t* reserved, uint32_t* type, uint8_t* data,
                        uint32_t* size);
int32_t RegSetValueEx(HKEY key, const char* name, uint32_t reserved, uint32_t type, const uint8_t* data,
                      uint32_t size);
int32_t RegDeleteValue(HKEY key, const char* name);
// The name of the index-th sub-key (in the order of creation); ERROR_NO_MORE_ITEMS past the end.
// `*nameSize` holds the buffer size in and the name length (without the terminator) out.
int32_t RegEnumKeyEx(HKEY key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* reserved,
                     char* className, uint32_t* classSize, void* lastWriteTime);

// The store file: $XDG_CONFIG_HOME/Ombrevik/Tarnwick/registry (XDG_CONFIG_HOME defaults to
// ~/.config). Empty when neither an absolute XDG_CONFIG_HOME nor HOME is known; the registry then
// holds nothing and refuses writes.
std::string GetRegistryStorePath();
