#pragma once
// Text forms shared by the edit boxes that answer drawing and array requests from their text: the
// item list, area, colour, pen, font and string format texts, and MIDI messages shown as text.
// Numbers are read in the C locale whatever locale the host has set.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

// How the numbers of a text are read: like atof/atoi (C locale, also "inf", "nan" and hex forms),
// or as the longest plain decimal prefix (sign, digits, point, exponent) only.
enum class EditNumberRule { Atof, Decimal };

double ReadEditNumber(const CString& text, EditNumberRule rule);
// The leading integer (white space and a sign allowed), saturated at 32 bits; 0 without digits.
int32_t ReadEditInt(const CString& text);

// The text trimmed, cut at every comma (a CR LF counts as one, a comma directly followed by CR LF
// counts once) and every item trimmed; an empty text gives no items, empty items are kept.
StringArray SplitEditItems(const CString& text);

// "x, y, w, h" after trimming; a missing comma leaves that field empty and the rest whole, so
// "10,20" gives (10, 0, 0, 20).
AreaValue ParseEditArea(const CString& text, EditNumberRule rule);

// A colour word (BLACK, TRED ...) or "(a:r:g:b)" with each number limited to 0..255; upper-cased,
// not trimmed. Anything else is opaque white.
ARGBValue ParseEditColour(const CString& text);

// The pen items: colour (into *colour), width × scale, dash style. No items keep *colour.
struct EditPenSpec {
  float width = 0.0f;
  int32_t dashStyle = 0;  // GDI+ dash style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
};
EditPenSpec ParseEditPen(const CString& text, float scale, ARGBValue* colour, EditNumberRule rule);

// The font items: face, size, style (a number, else BOLD 1, ITALIC 2, UNDERLINE 4, STRIKE 8 found
// anywhere in the item). With faceNeedsSize a single item changes nothing (the multi-line rule);
// otherwise a single item is the face.
struct EditFontSpec {
  CString face = "Arial";
  float size = 1.0f;
  int32_t style = 0;
};
EditFontSpec ParseEditFont(const CString& text, bool faceNeedsSize, EditNumberRule rule);

// The string format items: flags (a number, else RIGHTTO 1, VERT 2, NOWRAP 4096), alignment and
// line alignment (a number, else CENT 1, RIGHT/FAR 2; BOTT/DOWN/FAR 2 for the line).
struct EditFormatSpec {
  int32_t flags = 0;
  int32_t alignment = 0;
  int32_t lineAlignment = 0;
};
EditFormatSpec ParseEditStringFormat(const CString& text);

// GDI+ objects made from the specs (the caller owns them; a failure stays in their status).
Gdiplus::Pen* MakeEditPen(ARGBValue colour, const EditPenSpec& pen);
Gdiplus::Font* MakeEditFont(const EditFontSpec& font, float scale);
Gdiplus::StringFormat* MakeEditStringFormat(const EditFormatSpec& format);

// A MIDI message as a line of text, by its status kind; false (text untouched) for the kinds that
// have no text (polyphonic aftertouch, system and system-exclusive messages).
bool MidiMessageText(const CMidiMessage& message, CString* text);
