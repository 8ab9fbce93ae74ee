#pragma once
// The interpreter library, opened the first time Ruby code runs instead of at load: a host's scan
// of a plug-in that never runs Ruby maps neither it nor the libraries it brings.
//
// Every function of the list has a stub of its own name (RubyLibraryStubs.S) that jumps through a
// slot; the slots start at a binder that opens the library, looks every name up, fills all slots
// and goes on to the real function, so the calls compile from the interpreter's headers unchanged
// (variadic ones included). The variables of the list are read through pointers that
// ruby/host/RubyTypes.h puts in their names' place; until the library is bound they read 0. The
// list holds what any build of the host calls (the address-checked build's heap walk included); a
// function missing from it is linked from the library directly (test programs call some of their
// own), which keeps the library a direct dependency.
// Macros only outside C++: the assembler reads this file too.
#define TW_RUBY_FUNCTIONS(X)            \
  X(rb_ary_detransient)                 \
  X(rb_ary_entry)                       \
  X(rb_ary_freeze)                      \
  X(rb_ary_new)                         \
  X(rb_ary_new_capa)                    \
  X(rb_ary_new_from_args)               \
  X(rb_ary_new_from_values)             \
  X(rb_ary_push)                        \
  X(rb_ary_store)                       \
  X(rb_assoc_new)                       \
  X(rb_big2dbl)                         \
  X(rb_call_super_kw)                   \
  X(rb_check_typeddata)                 \
  X(rb_class_instance_methods)          \
  X(rb_class_new_instance)              \
  X(rb_class_private_instance_methods)  \
  X(rb_const_get)                       \
  X(rb_data_typed_object_wrap)          \
  X(rb_debug_rstring_null_ptr)          \
  X(rb_define_alloc_func)               \
  X(rb_define_class)                    \
  X(rb_define_global_function)          \
  X(rb_define_method)                   \
  X(rb_define_module)                   \
  X(rb_define_singleton_method)         \
  X(rb_define_variable)                 \
  X(rb_enc_find)                        \
  X(rb_enc_from_encoding)               \
  X(rb_enc_set_default_external)        \
  X(rb_enc_set_default_internal)        \
  X(rb_enc_str_new)                     \
  X(rb_equal)                           \
  X(rb_errinfo)                         \
  X(rb_error_arity)                     \
  X(rb_eval_string_protect)             \
  X(rb_exc_new_str)                     \
  X(rb_exc_raise)                       \
  X(rb_f_global_variables)              \
  X(rb_fix2int)                         \
  X(rb_float_new)                       \
  X(rb_float_value)                     \
  X(rb_funcallv)                        \
  X(rb_gc)                              \
  X(rb_gc_mark)                         \
  X(rb_gc_register_address)             \
  X(rb_gc_register_mark_object)         \
  X(rb_gc_start)                        \
  X(rb_gc_unregister_address)           \
  X(rb_gv_get)                          \
  X(rb_gv_set)                          \
  X(rb_hash_aref)                       \
  X(rb_hash_aset)                       \
  X(rb_hash_delete)                     \
  X(rb_hash_lookup2)                    \
  X(rb_hash_new)                        \
  X(rb_id2name)                         \
  X(rb_id2sym)                          \
  X(rb_int2big)                         \
  X(rb_integer_pack)                    \
  X(rb_intern)                          \
  X(rb_intern2)                         \
  X(rb_ivar_set)                        \
  X(rb_keyword_given_p)                 \
  X(rb_ll2inum)                         \
  X(rb_memerror)                        \
  X(rb_num2dbl)                         \
  X(rb_num2int)                         \
  X(rb_num2ll)                          \
  X(rb_num2long)                        \
  X(rb_obj_alloc)                       \
  X(rb_obj_classname)                   \
  X(rb_obj_is_kind_of)                  \
  X(rb_obj_is_proc)                     \
  X(rb_obj_singleton_methods)           \
  X(rb_objspace_each_objects)           \
  X(rb_prepend_module)                  \
  X(rb_proc_call)                       \
  X(rb_protect)                         \
  X(rb_raise)                           \
  X(rb_remove_method_id)                \
  X(rb_set_errinfo)                     \
  X(rb_singleton_class)                 \
  X(rb_str_new)                         \
  X(rb_str_new_cstr)                    \
  X(rb_str_to_str)                      \
  X(rb_string_value)                    \
  X(rb_string_value_ptr)                \
  X(rb_sym2id)                          \
  X(rb_sym2str)                         \
  X(rb_thread_wait_fd)                  \
  X(rb_typeddata_inherited_p)           \
  X(rb_typeddata_is_kind_of)            \
  X(rb_ull2inum)                        \
  X(rb_undef)                           \
  X(rb_undef_alloc_func)                \
  X(rb_unexpected_type)                 \
  X(rb_wait_for_single_fd)              \
  X(ruby_init_stack)                    \
  X(ruby_options)                       \
  X(ruby_script)                        \
  X(ruby_setup)                         \
  X(ruby_snprintf)                      \
  X(ruby_sysinit)

#define TW_RUBY_VARIABLES(X)            \
  X(rb_cObject)                         \
  X(rb_eArgError)                       \
  X(rb_eRangeError)                     \
  X(rb_eStandardError)                  \
  X(rb_eSysStackError)                  \
  X(rb_eTypeError)                      \
  X(rb_mKernel)

#ifndef __ASSEMBLER__
#include <cstdint>

// The variables' addresses in the library (each pointing to a 0 until it is bound).
#define TW_RUBY_VARIABLE_POINTER(name) extern "C" __attribute__((visibility("hidden"))) uintptr_t* tw_ruby_var_##name;
TW_RUBY_VARIABLES(TW_RUBY_VARIABLE_POINTER)
#undef TW_RUBY_VARIABLE_POINTER

// Opens the library and binds every slot on the first call (serialised); false when the library
// cannot be opened or lacks a name (reported once in the debug output). The interpreter's start
// asks first, so that a missing library is a failed start rather than a call into nothing.
bool OpenRubyLibrary();
#endif
