#pragma once
// Configuration texts of the data-acquisition components: comma-separated items, each trimmed of
// white space and read by its first characters.
#include <string>
#include <vector>

// The items of a text; an empty text gives none, empty items stay in the list.
std::vector<std::string> SplitConfigItems(const std::string& text);
// The decimal number at the start of text from `from` on (0 when there is none or the text is
// shorter), saturated to the int range.
int DecimalFrom(const std::string& text, size_t from);
// True when text begins with prefix.
bool StartsWith(const std::string& text, const char* prefix);
