#pragma once
// One compiled code block per distinct text for the whole process, and on top of it the numbered
// standard snippets: prologue and epilogue of generated programs, two helpers of the code
// builders, and the pieces that load, merge and store stream values while converting between
// float, double and boolean streams. Everything is assembled for x86_64.
#include <cstdint>

#include "asm/code/AsmMem.h"
#include "platform/mfc/CString.h"

// The block cached under key, or a clone of it (owned by the caller) when clone is set; null when
// nothing is cached under key. A block handed out without cloning belongs to the cache.
CAsmMem* FindCachedCode(const CString& key, bool clone);
// Assembles text, stores the block under key and returns the cached block itself.
CAsmMem* AssembleAndCache(const CString& key, const CString& text);
// Copies stage buffer stage of the block cached under text (assembled first when missing) to
// destination; returns the byte count.
int32_t CopyCachedCode(const CString& text, void* destination, int32_t stage);

// The text of a standard snippet (also its cache key); empty for a number without a snippet.
CString GetStandardCodeSnippetText(int32_t number);
// The cached block of a standard snippet, cloned when clone is set; null for a number without one.
CAsmMem* GetStandardCodeSnippet(int32_t number, bool clone);
// Copies stage buffer stage of a snippet to destination; the byte count, 0 without a snippet.
int32_t CopyStandardSnippetCode(int32_t number, void* destination, int32_t stage);

// 1 (double) for the double-stream connector types, 2 (boolean) for the boolean-stream types,
// 0 (float) for every other type.
int32_t StreamValueClass(int32_t connectorDataType);

// Conversion pieces as clones owned by the caller, with "io" (and "tmp" where the value classes
// differ) bound to the given data-area offsets. They throw plain character strings: "Unexpected
// stream type difference" when the classes differ and tmp is negative.
CAsmMem* GetTypeConversionLoadCode(int32_t sourceType, int32_t targetType, int32_t io, int32_t tmp);
CAsmMem* GetTypeConversionMergeCode(int32_t sourceType, int32_t targetType, int32_t io, int32_t tmp);
CAsmMem* GetTypeConversionStoreCode(int32_t type, int32_t io);
