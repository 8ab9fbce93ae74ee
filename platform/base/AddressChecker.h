#pragma once
// TW_ADDRESS_CHECKED is 1 in code that the compiler instruments with the address checker: g++
// marks such a build with __SANITIZE_ADDRESS__, clang only answers __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define TW_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_CHECKED 1
#endif
#endif
