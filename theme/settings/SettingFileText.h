#pragma once
// Plain text work of setting files: reading a whole file, cutting it into trimmed lines, the sort
// key of a written line, and writing the joined lines.
#include <vector>

#include "platform/mfc/CString.h"

// The bytes of the file before its first zero byte; false (and empty text) when it cannot be read.
bool ReadSettingFileText(const CString& path, CString& text);

// CR LF becomes LF, then the text is trimmed, split at LF, and every piece trimmed of white space
// (space, tab, CR, LF, vertical tab, form feed).
std::vector<CString> SplitSettingLines(const CString& text);

// Trims the same white space as SplitSettingLines.
CString TrimSettingText(const CString& text);

// The key that orders saved lines: the line without its first character, and then without each
// following character whose code, as a signed byte, is above 'Z'. So "ColorCaptionBorder ..." and
// "FloatCaptionBorder ..." both sort under "CaptionBorder ...".
CString SettingLineSortKey(const CString& line);

// Creates the folder of path with its missing parents, then writes the lines joined by CR LF (no
// line end after the last) without a terminating zero. False when the file cannot be written.
bool WriteSettingLines(const CString& path, const std::vector<CString>& lines);
