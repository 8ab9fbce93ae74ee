/*
 * Gives scripts a Registry class in which each object owns one CRegistryKey. The selected root and
 * path live in that key: "new" or setKey chooses them through SetRegistryKeyPath, and later reads
 * and writes act on that choice. Writes answer true or false. Reads answer the stored value or the
 * caller's fallback, and nil when no name is given.
 */
#include "ruby/classes/RubyRegistry.h"

#include <cctype>
#include <string>

#include "platform/registry/RegistryKey.h"
#include "ruby/host/RubyTypes.h"
#include "ruby/host/RubyValues.h"

namespace {

void FreeRegistry(void* data) { delete static_cast<CRegistryKey*>(data); }
size_t RegistrySize(const void*) { return sizeof(CRegistryKey); }

// No mark function is needed, as the key object refers to no Ruby values; immediate freeing is
// allowed because FreeRegistry only deletes.
const rb_data_type_t kRegistryType = {
    "Registry",
    {nullptr, FreeRegistry, RegistrySize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// Raises a TypeError for a foreign object, so callers use the result without a null check.
CRegistryKey* KeyOf(VALUE self) { return static_cast<CRegistryKey*>(rb_check_typeddata(self, &kRegistryType)); }

// A name or path as text. A NUL inside would cut it short at the store, so such a text counts
// as unusable (false).
bool TextArg(VALUE value, CString& text) {
  // The text is filled in even when the answer is false; ReadNameArg relies on that to tell an
  // empty name from an unusable one.
  text = ValueToCString(value);
  return text.str().find('\0') == std::string::npos;
}

// Names must be in upper case, because the script's root is upper-cased before it is compared.
struct SRoot {
  const char* name;
  HKEY key;
};
const SRoot kRoots[] = {
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},  // recognised, but the key refuses it as a root
};

// Selects a key: "ROOT\rest", "ROOT" alone (switches the root, keeps the key path) or a path
// under the current root. The rest is opened (or created) with full access to test it.
bool SetRegistryKeyPath(CRegistryKey* key, VALUE pathValue, bool create) {
  CString path;
  if (!TextArg(pathValue, path) || path.IsEmpty()) return false;
  const std::string& whole = path.str();
  // Only the first backslash separates the root: "HKEY_CURRENT_USER\Software\Abc" gives the root
  // and "Software\Abc". Without a backslash, the whole text is tried as a root name.
  const size_t slash = whole.find('\\');
  std::string rootName = whole.substr(0, slash);
  std::string rest = slash == std::string::npos ? std::string() : whole.substr(slash + 1);
  // Upper-cases only the copy used for comparison; the path keeps its case. The unsigned char cast
  // is needed because std::toupper is undefined for negative values, which bytes above 127 can be.
  for (char& c : rootName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool rootSet = false;
  for (const SRoot& root : kRoots)
    if (rootName == root.name) rootSet = key->SetRoot(root.key);
  // Reached when the first part is no known root or the key refused it. The full text then counts
  // as a path under the current root, so "Software\Abc" is opened whole, first part included.
  if (!rootSet) rest = whole;
  // A root alone, with or without a trailing backslash, is done once SetRoot accepted it; nothing
  // is opened.
  if (rest.empty()) return true;
  return key->Open(CString(rest), create, false);
}

// Value names: reads and writes need a non-empty one.
bool NameArg(int argc, const VALUE* argv, CString& name) { return argc >= 1 && TextArg(argv[0], name) && !name.IsEmpty(); }

// Reads: no name (or an empty one) answers nil; a name with a NUL names no value: the default.
enum class EReadName { None, Unusable, Usable };
// Emptiness is tested after the conversion and before usability, so a missing or empty name gives
// None, while a name such as "a", NUL, "b" gives Unusable and leads to the fallback.
EReadName ReadNameArg(int argc, const VALUE* argv, CString& name) {
  if (argc < 1) return EReadName::None;
  const bool usable = TextArg(argv[0], name);
  if (name.IsEmpty()) return EReadName::None;
  return usable ? EReadName::Usable : EReadName::Unusable;
}

VALUE RegistryNew(int argc, VALUE* argv, VALUE klass) {
  auto* key = new CRegistryKey();
  // Wrapped before the path is tried, so Ruby already owns the key and frees it when nil is
  // answered below.
  VALUE object = TypedData_Wrap_Struct(klass, &kRegistryType, key);
  // An empty path is skipped, not treated as a failure: the object comes back with the key as
  // constructed, whereas setKey answers false for the same text. Only a literal true as second
  // argument allows creation; 1 or a text does not.
  if (argc >= 1 && !ValueToCString(argv[0]).IsEmpty() && !SetRegistryKeyPath(key, argv[0], argc >= 2 && argv[1] == Qtrue))
    return Qnil;
  return object;
}

// A missing path answers false instead of raising, since arity -1 lets a call without arguments
// through.
VALUE RegistrySetKey(int argc, VALUE* argv, VALUE self) {
  CRegistryKey* key = KeyOf(self);
  if (argc < 1) return Qfalse;
  return SetRegistryKeyPath(key, argv[0], argc >= 2 && argv[1] == Qtrue) ? Qtrue : Qfalse;
}

// Stored as the integer 1 or 0. Only a literal true becomes 1; other values that Ruby treats as
// true, such as 1 or "yes", are written as 0.
VALUE RegistryWriteBool(VALUE self, VALUE nameValue, VALUE value) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  if (!NameArg(1, &nameValue, name)) return Qfalse;
  return key->WriteInt(name, value == Qtrue ? 1 : 0) ? Qtrue : Qfalse;
}

// An empty name or one with a NUL answers false before the number is converted.
VALUE RegistryWriteInt(VALUE self, VALUE nameValue, VALUE value) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  if (!NameArg(1, &nameValue, name)) return Qfalse;
  return key->WriteInt(name, NumberToInt(value)) ? Qtrue : Qfalse;
}

// The number goes through single precision first, as the setting's own floats do.
VALUE RegistryWriteFloat(VALUE self, VALUE nameValue, VALUE value) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  if (!NameArg(1, &nameValue, name)) return Qfalse;
  // For example, 0.1 is written as about 0.10000000149, the nearest single-precision value.
  return key->WriteDouble(name, static_cast<double>(static_cast<float>(NumberToDouble(value)))) ? Qtrue : Qfalse;
}

// Texts of more than 254 characters are not written.
VALUE RegistryWriteString(VALUE self, VALUE nameValue, VALUE value) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  if (!NameArg(1, &nameValue, name)) return Qfalse;
  return key->WriteString(name, ValueToCString(value)) ? Qtrue : Qfalse;
}

// The fallback counts as true only when it is a literal true; without one it is false. A stored
// integer other than 0 reads as true.
VALUE RegistryReadBool(int argc, VALUE* argv, VALUE self) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  const EReadName state = ReadNameArg(argc, argv, name);
  if (state == EReadName::None) return Qnil;
  const int32_t fallback = argc >= 2 && argv[1] == Qtrue ? 1 : 0;
  if (state == EReadName::Unusable) return fallback ? Qtrue : Qfalse;
  return key->ReadBool(name, fallback) != 0 ? Qtrue : Qfalse;
}

VALUE RegistryReadInt(int argc, VALUE* argv, VALUE self) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  const EReadName state = ReadNameArg(argc, argv, name);
  if (state == EReadName::None) return Qnil;
  // The fallback is converted before the read, because ReadInt needs it as its own default. It is
  // 0 when none is given.
  const int32_t fallback = argc >= 2 ? NumberToInt(argv[1]) : 0;
  return INT2NUM(state == EReadName::Usable ? key->ReadInt(name, fallback) : fallback);
}

// Follows RegistryReadInt with 0.0 as the default. The fallback is not narrowed to single
// precision here, unlike a value passed to writeFloat.
VALUE RegistryReadFloat(int argc, VALUE* argv, VALUE self) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  const EReadName state = ReadNameArg(argc, argv, name);
  if (state == EReadName::None) return Qnil;
  const double fallback = argc >= 2 ? NumberToDouble(argv[1]) : 0.0;
  return DBL2NUM(state == EReadName::Usable ? key->ReadDouble(name, fallback) : fallback);
}

// Without a fallback argument, an empty text takes its place, so nil always means that no name was
// given.
VALUE RegistryReadString(int argc, VALUE* argv, VALUE self) {
  CRegistryKey* key = KeyOf(self);
  CString name;
  const EReadName state = ReadNameArg(argc, argv, name);
  if (state == EReadName::None) return Qnil;
  const CString fallback = argc >= 2 ? ValueToCString(argv[1]) : CString();
  return RubyStringFromCString(state == EReadName::Usable ? key->ReadString(name, fallback) : fallback);
}

}  // namespace

// Without an allocator, every Registry object comes from RegistryNew and has a key behind it.
// Writes take exactly two arguments, checked by Ruby; the methods with arity -1 check argc
// themselves, which is what makes their last argument optional.
void DefineRegistryClass() {
  VALUE klass = rb_define_class("Registry", rb_cObject);
  rb_undef_alloc_func(klass);
  rb_define_singleton_method(klass, "new", RUBY_METHOD_FUNC(RegistryNew), -1);
  rb_define_method(klass, "setKey", RUBY_METHOD_FUNC(RegistrySetKey), -1);
  rb_define_method(klass, "writeBool", RUBY_METHOD_FUNC(RegistryWriteBool), 2);
  rb_define_method(klass, "writeInt", RUBY_METHOD_FUNC(RegistryWriteInt), 2);
  rb_define_method(klass, "writeFloat", RUBY_METHOD_FUNC(RegistryWriteFloat), 2);
  rb_define_method(klass, "writeString", RUBY_METHOD_FUNC(RegistryWriteString), 2);
  rb_define_method(klass, "readBool", RUBY_METHOD_FUNC(RegistryReadBool), -1);
  rb_define_method(klass, "readInt", RUBY_METHOD_FUNC(RegistryReadInt), -1);
  rb_define_method(klass, "readFloat", RUBY_METHOD_FUNC(RegistryReadFloat), -1);
  rb_define_method(klass, "readString", RUBY_METHOD_FUNC(RegistryReadString), -1);
}
