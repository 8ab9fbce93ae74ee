#pragma once
// Numbers in text that a host hands over, written as its user reads them.

// The number at the start of text, read with a point always, and also with the decimal separator
// of the numeric locale this thread runs under where that is another one (a comma under
// de_DE.UTF-8 and in much of the world). 0 where text starts with no number.
double ParseHostNumberText(const char* text);
