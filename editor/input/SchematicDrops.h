#pragma once
// Data dropped onto the schematic window from other programs or windows: file lists, plain text
// and pictures. Files go to a component whose GUI accepts them, or become components of their
// own: text files and plain text multi-line text components of 70 x 30 grid units, module files
// (".dav", ".rmo") the modules they hold, picture files and dropped pictures the toolbox's "Bitmap"
// module sized to the picture; what one drop makes is one undoable step, selected.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/ui/transfer/DragDrop.h"

struct SSchematicDropData {
  bool offersFiles = false;  // a file list (CF_HDROP)
  std::vector<CString> files;
  bool offersText = false;  // CF_TEXT, its memory block as it came
  std::vector<uint8_t> text;
  bool offersBitmap = false;  // CF_BITMAP, or a PNG picture's bytes
  std::vector<uint8_t> dib;   // the CF_BITMAP block: a BITMAPINFOHEADER, then the rows
  std::vector<uint8_t> png;   // a PNG file's bytes

  bool OffersAny() const { return offersFiles || offersText || offersBitmap; }
  // Files dragged from the desktop.
  static SSchematicDropData FromFiles(const std::vector<std::string>& paths);
  // Data of a drag inside the process; a CF_HDROP block holds the names separated by zero bytes.
  static SSchematicDropData FromDragData(const DragData& data);
};

namespace Gdiplus {
class Bitmap;
}
class CInst;
class CInstBitmapFile;

namespace SchematicDrops {

// The size of a dropped text's component, in grid units.
constexpr float kTextWidth = 70.0f, kTextHeight = 30.0f;

// The text of a CF_TEXT block: up to its first zero byte, never past the block's end.
CString TextOfBlock(const std::vector<uint8_t>& block);
// A file name's extension from its last dot, lower-cased; empty when the name part has no dot.
CString LowerExtension(const CString& path);
// True for the extensions of the picture files a drop takes (".bmp", ".gif", ".png", ".jpg", ".jpeg").
bool IsPictureExtension(const CString& ext);
// The picture of a device-independent bitmap block (32 or 24 bits a pixel, uncompressed, rows
// bottom-up or, with a negative height, top-down); null when the block is damaged or too large.
std::unique_ptr<Gdiplus::Bitmap> PictureOfDib(const std::vector<uint8_t>& dib);
// The first picture component of a module, searched depth-first through its sub-modules.
CInstBitmapFile* FirstPictureComponent(CInst* module);

}  // namespace SchematicDrops
