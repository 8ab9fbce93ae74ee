#pragma once
// The bracket depth beyond which DSP code is refused before it is parsed: the grammar descends
// once per bracket, so deeper nesting would only exhaust the stack.

constexpr int kMaxDspBracketNesting = 100;

// The first bracket outside "//" comments that nests deeper than the limit; null when none does.
inline const char* FindExcessNesting(const char* first, const char* last) {
  int depth = 0;
  for (const char* p = first; p < last; ++p) {
    if (*p == '/' && p + 1 < last && p[1] == '/') {
      while (p + 1 < last && p[1] != '\n') ++p;
    } else if (*p == '(' || *p == '[') {
      if (++depth > kMaxDspBracketNesting) return p;
    } else if ((*p == ')' || *p == ']') && depth > 0) {
      --depth;
    }
  }
  return nullptr;
}
