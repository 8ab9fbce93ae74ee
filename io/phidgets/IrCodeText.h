#pragma once
// The one-line text of a learned infra-red code: the code's bytes in hexadecimal, then the code
// information's fields separated by commas (the repeat list closed by "|" unless all 26 are set).
#include <vector>

#include "io/phidgets/PhidgetsSensorApi.h"
#include "platform/mfc/CString.h"

CString IrCodeHex(const unsigned char* data, int length);
// The fields after the code: timing, repeat list, minimum repeat, toggle mask, carrier, duty cycle.
CString IrCodeInfoText(const PhidgetIrCodeInfo& info);
// Reads a learned-code text (line breaks count as commas) into the code bytes and the record;
// false when it lacks a comma, has too few fields or an unclosed short repeat list.
bool ParseIrCodeText(const CString& text, std::vector<unsigned char>& code, PhidgetIrCodeInfo& info);
