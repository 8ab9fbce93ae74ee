/*
 * Wraps a native CDropListItems in a Ruby object, so that scripts can build a drop list from one
 * text and read it back as hashes. The text carries the state: initialize, copying and _load each
 * hand one to Parse, and _dump returns it for Marshal. The readers walk the parsed items and build
 * new Ruby values. The Ruby object owns the native one and deletes it when collected.
 */
#include "ruby/classes/RubyDropListItems.h"

#include <algorithm>

#include "ruby/host/RubyValues.h"
#include "views/dialogs/DropListItems.h"

namespace {

void FreeItems(void* data) { delete static_cast<CDropListItems*>(data); }

// An estimate for Ruby's memory figures: the item array counts by capacity, not by size, and texts
// held by single items are not added.
size_t ItemsSize(const void* data) {
  const auto* items = static_cast<const CDropListItems*>(data);
  return sizeof(CDropListItems) + items->Items().capacity() * sizeof(DropListItem) +
         static_cast<size_t>(items->GetText().GetLength());
}

const rb_data_type_t kDropListItemsType = {
    "DropListItems",
    {nullptr, FreeItems, ItemsSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// Raises TypeError when self does not wrap this data type, so callers use the result without a
// null test.
CDropListItems* ItemsOf(VALUE self) {
  return static_cast<CDropListItems*>(rb_check_typeddata(self, &kDropListItemsType));
}

// The native object exists from allocation on, so initialize, initialize_copy and _load have
// something to parse into.
VALUE AllocItems(VALUE klass) { return TypedData_Wrap_Struct(klass, &kDropListItemsType, new CDropListItems()); }

VALUE ItemHash(const DropListItem& item) {
  VALUE hash = rb_hash_new();
  rb_hash_aset(hash, ID2SYM(rb_intern("text")), RubyStringFromCString(item.text));
  rb_hash_aset(hash, ID2SYM(rb_intern("index")), INT2NUM(item.index));
  rb_hash_aset(hash, ID2SYM(rb_intern("level")), INT2NUM(item.level));
  rb_hash_aset(hash, ID2SYM(rb_intern("isPopup")), item.isPopup ? Qtrue : Qfalse);
  return hash;
}

// Further arguments are ignored; none parses the empty text.
VALUE ItemsInitialize(int argc, VALUE* argv, VALUE self) {
  CDropListItems* items = ItemsOf(self);
  items->Parse(argc >= 1 ? ValueToCString(argv[0]) : CString());
  return self;
}

// The copy parses the other's text anew and shares nothing with it.
VALUE ItemsInitializeCopy(VALUE self, VALUE other) {
  CDropListItems* items = ItemsOf(self);
  // Held in a local, so that Parse does not read from the object it is refilling when other is
  // self.
  const CString text = ItemsOf(other)->GetText();
  items->Parse(text);
  return self;
}

VALUE ItemsText(VALUE self) { return RubyStringFromCString(ItemsOf(self)->GetText()); }

VALUE ItemsDump(VALUE self, VALUE) { return ItemsText(self); }

VALUE ItemsLoad(VALUE klass, VALUE text) {
  // This may replace text by its string conversion, so it has to come before RSTRING_LEN.
  const char* bytes = rb_string_value_ptr(&text);
  const CString source(bytes, static_cast<int>(RSTRING_LEN(text)));
  VALUE object = rb_obj_alloc(klass);
  ItemsOf(object)->Parse(source);
  return object;
}

VALUE ItemsCount(VALUE self) { return INT2NUM(ItemsOf(self)->GetCount()); }

VALUE ItemsOptions(VALUE self) {
  const CDropListItems* items = ItemsOf(self);
  VALUE list = rb_ary_new_capa(items->GetCount());
  for (const DropListItem& item : items->Items()) rb_ary_push(list, ItemHash(item));
  return list;
}

VALUE ItemsHighestIndex(VALUE self) {
  // Starting from 0 makes an empty list, or one of popups alone, give 0. Items 3 and 7 with a
  // popup 9 give 7.
  int highest = 0;
  for (const DropListItem& item : ItemsOf(self)->Items())
    if (!item.isPopup) highest = std::max(highest, item.index);
  return INT2NUM(highest);
}

VALUE ItemsOptionByIndex(VALUE self, VALUE index) {
  const DropListItem* item = ItemsOf(self)->FindItem(NumberToInt(index), true);
  return item ? ItemHash(*item) : Qnil;
}

}  // namespace

void DefineDropListItemsClass() {
  VALUE klass = rb_define_class("DropListItems", rb_cObject);
  rb_define_alloc_func(klass, AllocItems);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(ItemsInitialize), -1);
  rb_define_method(klass, "initialize_copy", RUBY_METHOD_FUNC(ItemsInitializeCopy), 1);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(ItemsDump), 1);
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(ItemsLoad), 1);
  rb_define_method(klass, "items", RUBY_METHOD_FUNC(ItemsText), 0);
  rb_define_method(klass, "count", RUBY_METHOD_FUNC(ItemsCount), 0);
  rb_define_method(klass, "options", RUBY_METHOD_FUNC(ItemsOptions), 0);
  rb_define_method(klass, "highestIndex", RUBY_METHOD_FUNC(ItemsHighestIndex), 0);
  rb_define_method(klass, "getOptionByIndex", RUBY_METHOD_FUNC(ItemsOptionByIndex), 1);
}

CDropListItems* RubyDropListItemsNative(VALUE value) {
  // Tested step by step because rb_check_typeddata would raise, while a mismatch here must give
  // null. RTYPEDDATA_TYPE may be read only once RTYPEDDATA_P holds.
  if (!ClassNameIs(value, "DropListItems") || !RB_TYPE_P(value, T_DATA) || !RTYPEDDATA_P(value) ||
      RTYPEDDATA_TYPE(value) != &kDropListItemsType)
    return nullptr;
  return static_cast<CDropListItems*>(RTYPEDDATA_DATA(value));
}
