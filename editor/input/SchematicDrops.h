#pragma once
// Data dropped onto the schematic window from other programs or windows: file lists, plain text
// and pictures. Files go to a component whose GUI accepts them, or become components of their
// own: text files and plain text multi-line text components of 70 x 30 grid units, module files
// (".dav", ".rmo") the modules they hold; what one drop makes is one undoable step, selected.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/ui/DragDrop.h"

struct SSchematicDropData {
  bool offersFiles = false;  // a file list (CF_HDROP)
  std::vector<CString> files;
  bool offersText = false;  // CF_TEXT, its memory block as it came
  std::vector<uint8_t> text;
  bool offersBitmap = false;  // CF_BITMAP

  bool OffersAny() const { return offersFiles || offersText || offersBitmap; }
  // Files dragged from the desktop.
  static SSchematicDropData FromFiles(const std::vector<std::string>& paths);
  // Data of a drag inside the process; a CF_HDROP block holds the names separated by zero bytes.
  static SSchematicDropData FromDragData(const DragData& data);
};

namespace SchematicDrops {

// The size of a dropped text's component, in grid units.
constexpr float kTextWidth = 70.0f, kTextHeight = 30.0f;

// The text of a CF_TEXT block: up to its first zero byte, never past the block's end.
CString TextOfBlock(const std::vector<uint8_t>& block);
// A file name's extension from its last dot, lower-cased; empty when the name part has no dot.
CString LowerExtension(const CString& path);

}  // namespace SchematicDrops
