#pragma once
// Drops the whole stores of the translated text that a later whole store of the same 16 bytes
// overwrites before anything reads them: the value a variable must keep after the frame is the
// last one stored, and reads between two assignments take it from its register. Only the
// variables the predicate names are touched (plain variables: a stream variable's memory may be
// shared with another name).
#include <functional>
#include <string>

// Returns code (taken over, so that a large text is not copied) without the overwritten stores. A store is dropped only when it stands alone on
// its line, outside the x86_32 and x86_64 sections, and the overwriting store follows in the same
// straight run of code (no label, jump, call, return or stage line between) and outside those
// sections too; any mention of the variable between keeps it.
std::string ElideOverwrittenStores(std::string code, const std::function<bool(const std::string&)>& eligible);
