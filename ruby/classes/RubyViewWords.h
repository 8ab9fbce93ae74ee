#pragma once
// The mode words of View's clip and quality methods, and what each selects. Words are compared
// case-insensitively (callers upper- or lower-case them first) and also accept the numbers.
#include <string>

#include "platform/gdiplus/base/GdiplusEnums.h"
#include "platform/mfc/CString.h"

std::string UpperWord(const CString& text);
std::string LowerWord(const CString& text);

// "1"/"INTERSECT" ... "5"/"COMPLEMENT"; anything else replaces.
Gdiplus::CombineMode CombineModeOf(const std::string& upperWord);
// False for "0", "NONE" and "OFF"; true for anything else, the empty word included.
bool SmoothingWordIsOn(const std::string& upperWord);
// The hint table; anything else is anti-alias.
Gdiplus::TextRenderingHint TextRenderingHintOf(const std::string& upperWord);
// The names and numbers of the interpolation modes; anything else is the default mode.
Gdiplus::InterpolationMode InterpolationModeOf(const std::string& lowerWord);
// The name of a mode 0..7; null for any other value.
const char* InterpolationModeName(int mode);
