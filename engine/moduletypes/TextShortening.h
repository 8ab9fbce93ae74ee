#pragma once
// Shortening a text with ".." until it fits. Widths grow with the prefix, so the longest prefix
// that fits is found by bisection: about log2(length) measurements instead of one per character
// (a label of tens of thousands of characters from a file must not stall a paint).
#include <functional>

// The number of leading characters kept; the shortened text is that prefix followed by "..".
// fits(k) answers whether the first k characters followed by ".." are narrower than the room.
// The rule: candidates k = 1 .. length - 1 are tried in turn while they fit; the text keeps
// k - 1 characters of the last candidate tried. 0 means nothing is left (the tag stays empty).
int ShortenedPrefixLength(int length, const std::function<bool(int)>& fits);
