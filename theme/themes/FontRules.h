#pragma once
// The Windows font faces the system asks for, each with the installed face that stands in for it.
// The same rows give the fontconfig rules added before GDI+ starts and the test of whether a face
// counts as installed.
#include <string>

struct FontFaceRule {
  const char16_t* face;    // the name asked for, kept by the font objects
  const char16_t* mapped;  // the face fontconfig is told to use
  bool bold;               // the mapped face is drawn bold
};

// The rows, ending with a row whose face is null.
const FontFaceRule* GetFontFaceRules();

// The fontconfig file text: the rules, then an include of base (the configuration that applies
// otherwise: a file path, or "fonts.conf" for the system's).
std::string BuildFontConfigText(const std::string& base);

// Points fontconfig at the rules, over the configuration in effect before (FONTCONFIG_FILE when set,
// else the system's). Once per process; must run before GDI+ lays out the first text.
void InstallThemeFontRules();

// True when the face fontconfig chose for the requested face is that face or its mapped face.
bool IsFaceInstalled(const std::u16string& requested, const std::string& chosenUtf8);
