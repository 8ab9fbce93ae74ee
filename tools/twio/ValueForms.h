#pragma once
// The one text form of connector values, used for both what twio prints and what it reads:
// Boolean 0/1, Int, Float "%.9g", String quoted ("\r \n \t \" \\" and "\xHH" for other bytes outside
// 0x20-0x7E), arrays "[a|b]", Area "l,t,w,h", Bitmap "WxH" or "null". A Bitmap input reads
// "@FILE": a picture file that GDI+ decodes.
#include <memory>
#include <string>

#include "engine/core/ProtocolTypes.h"
#include "platform/mfc/CString.h"

std::string QuoteText(const std::string& text);
// Reads a quoted text; false when it is not one.
bool UnquoteText(const std::string& form, std::string* text);
std::string FloatForm(float value);

// A value read for an input of a connector type. Arrays: numbers make a FloatArray unless the
// input is an IntArray; quoted elements make a StringArray; a quoted text "1,2,3" is a number list
// read as an edit box reads it. A text also carries that number list, for inputs that ask a text
// source for numbers.
struct ParsedValue {
  int type = 0;  // the connector type of the source made for it
  bool flag = false;
  int32_t number = 0;
  float value = 0.0f;
  CString text;
  AreaValue area{};
  FloatArray floats;
  IntArray ints;
  StringArray strings;
  std::shared_ptr<Gdiplus::Bitmap> bitmap;
};
// False with a reason when the form does not fit the input's type.
bool ParseValue(int inputType, const std::string& form, ParsedValue* out, std::string* reason);
