#pragma once
// The selection's picture: the selected components as the window shows them, in whole grid units
// plus a margin of four on every side, put on the clipboard on white and, when asked, saved as a
// PNG file among the user's clippings ("NAME clip.png", then "NAME clip-1.png", ...).
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

namespace SelectionPicture {

// The variant chosen by the letter keys held.
struct SVariant {
  bool keepMarks = false;  // X or D: the selection stays and is drawn
  bool save = false;       // D or F: the picture is saved as a file too
};
SVariant VariantOfLetters(const CString& lettersHeld);

// The area of the picture in client pixels for bounds in client pixels at grid size g: x, y,
// width and height each rounded to whole grid units, then grown by 4 g (g cut to whole pixels) on
// every side, then cut to the client area; {left, top, right, bottom}, empty when nothing is left.
CRect PictureArea(float x, float y, float width, float height, float g, const CRect& client);

// The base of a clipping's file name for a schematic path: the name after the last "/" or "\",
// without its extension, followed by " clip"; characters a file name cannot hold, ".." and
// surrounding blanks and dots are removed.
CString ClippingBaseName(const CString& schematicPath);

// Writes the bytes as a new file "BASE.png", or "BASE-1.png", "BASE-2.png", ... when taken, in
// the folder; never through a symbolic link, never over an existing file. The path written, or
// empty when none could be.
CString WriteNewClipping(const CString& folder, const CString& base, const std::vector<uint8_t>& bytes);

}  // namespace SelectionPicture
