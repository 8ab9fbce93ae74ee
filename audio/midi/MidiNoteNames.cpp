/*
 * Turns text into note numbers by adding up the semitone of a letter, an accidental and an octave
 * offset; key values try a plain integer first.
 */
#include "audio/midi/MidiNoteNames.h"

#include <cstdlib>

namespace {

bool NoteIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// 12 x (digit + 1) for an octave digit 0 to 8, else 0.
int NoteOctaveOffset(char c) { return c >= '0' && c <= '8' ? 12 * (c - '0' + 1) : 0; }

int NoteLetterValue(char c) {
  switch (c) {
    case 'C': case 'c': return 0;
    case 'D': case 'd': return 2;
    case 'E': case 'e': return 4;
    case 'F': case 'f': return 5;
    case 'G': case 'g': return 7;
    case 'A': case 'a': return 9;
    case 'B': case 'b': return 11;
    default: return 0;
  }
}

}  // namespace

int ParseNoteName(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && NoteIsBlank(text[first])) ++first;
  while (last > first && NoteIsBlank(text[last - 1])) --last;
  const std::string name = text.substr(first, last - first).substr(0, 3);
  if (name.size() < 2) return 0;
  // "Db4" gives 2 - 1 + 60 = 61, and "C4" takes its octave from the second character, 0 + 60 = 60.
  // Nothing is clamped, so "Cb" gives -1.
  int note = NoteLetterValue(name[0]);
  if (name[1] == '#')
    note += 1;
  else if (name[1] == 'b')
    note -= 1;
  else
    note += NoteOctaveOffset(name[1]);
  if (name.size() == 3) note += NoteOctaveOffset(name[2]);
  return note;
}

int ParseNoteValue(const std::string& text) {
  const long number = std::strtol(text.c_str(), nullptr, 10);
  // strtol returns 0 for text without leading digits, which is what sends a name such as "c4" on
  // to ParseNoteName.
  if (number != 0) return static_cast<int>(number);
  return ParseNoteName(text);
}
