#pragma once
// Free functions on ANSI texts shared by the preset formats, the value components, the script
// classes and the path helpers.
#include <cstdarg>
#include <vector>

#include "platform/base/GuidText.h"
#include "platform/mfc/CString.h"

CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Returns the part before the first separator and leaves the rest (from one character after the
// separator) in text; without a separator returns the whole text and leaves text empty.
CString SplitAtFirst(CString& text, const char* separator);
void SplitInTwo(const CString& text, const char* separator, CString& head, CString& tail);
// Appends the trimmed pieces between separators; see the .cpp for the line-break handling.
void SplitString(const CString& text, std::vector<CString>& list, const char* separator, bool trimEnd = false,
                 bool lineBreaks = false);
void JoinStrings(const std::vector<CString>& list, CString& text, const char* separator, bool skipEmpty = false);
void RemoveChars(CString& text, const char* set);
bool StartsWith(const CString& text, const char* prefix);
bool StartsWithNoCase(const CString& text, const char* prefix);
// Control characters <-> backslash escapes for one-line text formats; true when anything changed.
bool EscapeText(CString& text);
bool UnescapeText(CString& text);
