#pragma once
// Text helpers of the drawing-value components: comma lists as the value components read them
// (a line break CR LF counts as a comma, every piece trimmed of white space, an empty or blank
// text gives no pieces) and the decimal integer at the start of a text.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

std::vector<CString> SplitCommaList(const CString& text);
// Leading white space, an optional sign and the digits up to the first other character; 0 when
// there are no digits. Values beyond 32 bits saturate.
int32_t LeadingDecimalInt(const CString& text);
// True when the whole text (after trimming white space) reads as a decimal integer.
bool ReadWholeDecimalInt(const CString& text, int32_t* value);
