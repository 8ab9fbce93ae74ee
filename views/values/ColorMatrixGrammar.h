#pragma once
// The colour-matrix text: 25 real numbers, each followed by a comma (the comma after the last may
// be left out), white space allowed before any token. Parse results go to one process-wide table
// of 25 floats that is not cleared between parses, so elements a failed parse did not reach keep
// the values of an earlier parse.

#include "platform/mfc/CString.h"

constexpr int kColorMatrixElements = 25;

// Parses the text into the process-wide table; true when the whole text is a valid matrix.
// Numbers matched before a failure stay written. Parses on different threads are serialised.
bool ParseColorMatrixText(const CString& text);
// Copies the process-wide table (25 floats, row by row) into out.
void CopyColorMatrixTable(float out[kColorMatrixElements]);
// The count of numbers written by the last parse.
int ColorMatrixParseCount();
