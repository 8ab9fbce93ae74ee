#pragma once
// Where a grammar run over a code text stopped.

struct SSkipParseResult {
  bool full = false;           // the whole text was consumed, trailing blanks and comments included
  const char* stop = nullptr;  // where matching stopped (after blanks and comments)
};
