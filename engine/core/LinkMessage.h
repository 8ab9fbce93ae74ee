#pragma once
// Helpers for turning the rows of LinkMessages.def into code. A file defines TW_LINK_MESSAGE
// with these, includes the table and undefines the macro again.
#include <type_traits>

// The name of a message at a component (R2L_GetInt) and the slot that carries it at connectors
// and links (a value request travels as the connector's value slot GetInt).
#define TW_LM_NAME(family, name) TW_LM_NAME_##family(name)
#define TW_LM_NAME_R2L(name) R2L_##name
#define TW_LM_NAME_Pull(name) R2L_##name
#define TW_LM_NAME_L2R(name) L2R_##name
#define TW_LM_NAME_T(name) T_##name
#define TW_LM_SLOT(family, name) TW_LM_SLOT_##family(name)
#define TW_LM_SLOT_R2L(name) R2L_##name
#define TW_LM_SLOT_Pull(name) name
#define TW_LM_SLOT_L2R(name) L2R_##name
#define TW_LM_SLOT_T(name) T_##name
#define TW_LM_TEXT(family, name) TW_LM_TEXT_(TW_LM_NAME(family, name))
#define TW_LM_TEXT_(name) TW_LM_TEXT__(name)
#define TW_LM_TEXT__(name) #name

// Row filters: TW_LM_<filter>_<column value>(code) keeps the code or drops it.
// By family: requests (R2L and Pull), plain R2L requests, value requests, notices (L2R and T), and
// every family but Pull (the messages that connectors carry under their own name).
#define TW_LM_REQUEST_R2L(...) __VA_ARGS__
#define TW_LM_REQUEST_Pull(...) __VA_ARGS__
#define TW_LM_REQUEST_L2R(...)
#define TW_LM_REQUEST_T(...)
#define TW_LM_R2L_R2L(...) __VA_ARGS__
#define TW_LM_R2L_Pull(...)
#define TW_LM_R2L_L2R(...)
#define TW_LM_R2L_T(...)
#define TW_LM_VALUE_R2L(...)
#define TW_LM_VALUE_Pull(...) __VA_ARGS__
#define TW_LM_VALUE_L2R(...)
#define TW_LM_VALUE_T(...)
#define TW_LM_NOTICE_R2L(...)
#define TW_LM_NOTICE_Pull(...)
#define TW_LM_NOTICE_L2R(...) __VA_ARGS__
#define TW_LM_NOTICE_T(...) __VA_ARGS__
#define TW_LM_MESSAGE_R2L(...) __VA_ARGS__
#define TW_LM_MESSAGE_Pull(...)
#define TW_LM_MESSAGE_L2R(...) __VA_ARGS__
#define TW_LM_MESSAGE_T(...) __VA_ARGS__
// By crossing: the component takes the index last (OWNER), the message crosses modules,
// boundaries and wireless links (CROSS).
#define TW_LM_OWNER_Pass(...) __VA_ARGS__
#define TW_LM_OWNER_Stay(...) __VA_ARGS__
#define TW_LM_OWNER_Split(...)
#define TW_LM_CROSS_Pass(...) __VA_ARGS__
#define TW_LM_CROSS_Stay(...)
#define TW_LM_CROSS_Split(...)

// (a, b) + x -> (a, b, x); () + x -> (x). For the index appended to parameters and arguments.
#define TW_LM_UNPAREN(...) __VA_ARGS__
#define TW_LM_APPEND(x, list) TW_LM_APPEND_(x, TW_LM_UNPAREN list)
#define TW_LM_APPEND_(x, ...) (__VA_ARGS__ __VA_OPT__(, ) x)

// Messages a class answers by hand: before including the table it lists them as
//   #define TW_BY_HAND_CConnectorIn_R2L_Compile TW_BY_HAND
// and wraps its generated definitions in TW_LM_UNLESS_BY_HAND(CConnectorIn, TW_LM_NAME(family,
// name), ...). The class name keeps the lists of files built together apart.
#define TW_BY_HAND ~, 1
#define TW_LM_UNLESS_BY_HAND(cls, name, ...) TW_LM_CAT(TW_LM_KEEP_, TW_LM_IS_BY_HAND(TW_LM_KEY(cls, name)))(__VA_ARGS__)
#define TW_LM_KEY(cls, name) TW_LM_KEY_(cls, name)
#define TW_LM_KEY_(cls, name) cls##_##name
#define TW_LM_IS_BY_HAND(key) TW_LM_SECOND_OF(TW_LM_CAT(TW_BY_HAND_, key))
#define TW_LM_SECOND_OF(...) TW_LM_SECOND_OF_(__VA_ARGS__, 0, ~)
#define TW_LM_SECOND_OF_(a, b, ...) b
#define TW_LM_KEEP_0(...) __VA_ARGS__
#define TW_LM_KEEP_1(...)
#define TW_LM_CAT(a, b) TW_LM_CAT_(a, b)
#define TW_LM_CAT_(a, b) a##b

// What a message answers when nobody answers it: nothing, false, 0, 0.0, null or empty text.
template <class Result>
Result LinkNeutral() {
  if constexpr (!std::is_void_v<Result>) return Result{};
}
