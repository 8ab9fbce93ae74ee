#pragma once
// Note names as MIDI note numbers: "C4" is 60, "A4" 69, "Db4" 61. Shared by the note-name
// component, the SFZ reader and whatever else reads keys written as text.
#include <string>

// A note name: trimmed; 0 for fewer than 2 characters; at most the first 3 characters are read.
// The letter (either case) gives C 0, D 2, E 4, F 5, G 7, A 9, B 11 and any other character 0; a
// second character '#' adds 1, 'b' subtracts 1, a digit 0 to 8 adds 12 x (digit + 1); a third
// character that is a digit 0 to 8 adds 12 x (digit + 1). Other characters add nothing, so "G9"
// is 7 and "C-1" is 24.
int ParseNoteName(const std::string& text);

// A key value of an instrument file: the leading decimal integer when it is not 0, else the text
// read as a note name ("60" is 60, "c4" is 60, "0" is 0).
int ParseNoteValue(const std::string& text);
