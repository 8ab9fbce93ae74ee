// Dropping onto the schematic window: the drag's target component (kinds 11, 12 and 13 of the
// mouse records), and what lands on the schematic itself in the editing application.
#include "editor/input/SchematicDrops.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "editor/modulefile/Module.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/runtime/BitmapPool.h"
#include "engine/synth/Synth.h"
#include "plugin/base/FileOperations.h"
#include "views/pictures/BitmapFormats.h"
#include "views/pictures/InstBitmapFile.h"
#include "views/text/InstMultiLineEdit.h"

using Gdiplus::PointF;

SSchematicDropData SSchematicDropData::FromFiles(const std::vector<std::string>& paths) {
  SSchematicDropData data;
  data.offersFiles = true;
  for (const std::string& path : paths) data.files.emplace_back(path.c_str());
  return data;
}

SSchematicDropData SSchematicDropData::FromDragData(const DragData& drag) {
  SSchematicDropData data;
  if (auto it = drag.formats.find(CF_HDROP); it != drag.formats.end()) {
    data.offersFiles = true;
    std::string name;
    for (uint8_t byte : it->second) {
      if (byte != 0) {
        name += static_cast<char>(byte);
      } else if (!name.empty()) {
        data.files.emplace_back(name.c_str());
        name.clear();
      }
    }
    if (!name.empty()) data.files.emplace_back(name.c_str());
  }
  if (auto it = drag.formats.find(CF_TEXT); it != drag.formats.end()) {
    data.offersText = true;
    data.text = it->second;
  }
  // A picture in memory, or a PNG file's bytes dragged from another program.
  if (auto it = drag.formats.find(CF_BITMAP); it != drag.formats.end()) data.dib = it->second;
  if (auto it = drag.formats.find(CSchematicDropTarget::PngFormat()); it != drag.formats.end()) data.png = it->second;
  data.offersBitmap = drag.Has(CF_BITMAP) || drag.Has(CSchematicDropTarget::PngFormat());
  return data;
}

namespace SchematicDrops {

CString TextOfBlock(const std::vector<uint8_t>& block) {
  const auto end = std::find(block.begin(), block.end(), uint8_t{0});
  return CString(std::string(block.begin(), end).c_str());
}

CString LowerExtension(const CString& path) {
  const std::string s = path.GetString();
  const size_t name = s.find_last_of("/\\");
  const size_t dot = s.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return CString();
  std::string ext = s.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return CString(ext.c_str());
}

bool IsPictureExtension(const CString& ext) {
  return ext == ".bmp" || ext == ".gif" || ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::unique_ptr<Gdiplus::Bitmap> PictureOfDib(const std::vector<uint8_t>& dib) {
  auto get = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(dib[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
  };
  constexpr size_t kHeader = 40;
  if (dib.size() < kHeader || get(0, 4) < kHeader) return nullptr;
  const int64_t width = static_cast<int32_t>(get(4, 4));
  const int64_t rawHeight = static_cast<int32_t>(get(8, 4));
  const uint32_t bits = get(14, 2), compression = get(16, 4);
  // Uncompressed (BI_RGB) 24 or 32 bits a pixel only.
  if (compression != 0 || (bits != 24 && bits != 32)) return nullptr;
  const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (!BitmapSizeAllowed(width, height)) return nullptr;
  const size_t bytesPerPixel = bits / 8;
  const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
  // The rows follow the header (no colour table at these depths).
  const size_t first = get(0, 4);
  if (first > dib.size() || (dib.size() - first) / stride < static_cast<size_t>(height)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture = NewArgbBitmap(width, height);
  if (!picture) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<int>(width), static_cast<int>(height));
  Gdiplus::BitmapData data{};
  if (picture->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return nullptr;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* in = dib.data() + first + static_cast<size_t>(rawHeight < 0 ? y : height - 1 - y) * stride;
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    // The fourth byte of a 32-bit pixel is unused: every pixel is opaque.
    for (int64_t x = 0; x < width; ++x, in += bytesPerPixel)
      out[x] = 0xFF000000u | static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[0];
  }
  picture->UnlockBits(&data);
  return picture;
}

CInstBitmapFile* FirstPictureComponent(CInst* component) {
  if (auto* picture = dynamic_cast<CInstBitmapFile*>(component)) return picture;
  auto* module = dynamic_cast<CInstCustom*>(component);
  if (!module || !module->GetContents()) return nullptr;
  for (CInst* child : module->GetContents()->GetChildren())
    if (CInstBitmapFile* found = FirstPictureComponent(child)) return found;
  return nullptr;
}

}  // namespace SchematicDrops


// Files over a component: the pointer feedback's file-drag target follows them.
void CSchematicWnd::UpdateDropTarget(const SSchematicDropData& data, const PointF& p) {
  UpdateFileDragTarget(data.offersFiles ? &data.files : nullptr, p);
}

DROPEFFECT CSchematicWnd::OnFilesDragEnter(const SSchematicDropData& data, CPoint client) {
  m_dropFiles = data.files;
  return OnFilesDragOver(data, client);
}

DROPEFFECT CSchematicWnd::OnFilesDragOver(const SSchematicDropData& data, CPoint client) {
  UpdateDropTarget(data, ToSchematic(client));
  if (m_dropHovering) return DROPEFFECT_COPY;
  if (!IsEditorRunMode()) return DROPEFFECT_NONE;
  return data.OffersAny() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CSchematicWnd::OnFilesDragLeave() {
  if (m_dropHovering && Window::IsWindow(m_hWnd)) {
    const CPoint at = m_hWnd->ScreenToClient(WindowSystem::Instance().GetCursorPos());
    m_dropHoverHandle.SendDragLeave(m_dropFiles, ToSchematic(at), m_view.GetGridSize());
  }
  m_dropHovering = false;
  m_dropHoverHandle = CInstHandle();
  m_dropFiles.clear();
}

bool CSchematicWnd::OnFilesDrop(const SSchematicDropData& data, CPoint client) {
  if (m_dropFiles.empty()) m_dropFiles = data.files;
  const PointF p = ToSchematic(client);
  UpdateDropTarget(data, p);
  if (m_dropHovering) {
    const bool taken = m_dropHoverHandle.SendFilesDropped(m_dropFiles, p, m_view.GetGridSize());
    OnFilesDragLeave();
    return taken;
  }
  m_dropFiles.clear();
  if (!IsEditorRunMode() || !data.OffersAny()) return false;
  return DropOnSchematic(data, client);
}

// The toolbox's "Bitmap" module placed at a point, its first picture component given a picture;
// when that works and the module fits the picture it is dropped, else it goes again. Nothing
// without a toolbox holding that module.
bool CSchematicWnd::DropPictureModule(const PointF& at, const std::function<CPooledBitmap*(CInstBitmapFile*)>& setPicture) {
  CModule* bitmapModule = FindToolboxSystemModule("Bitmap");
  if (!bitmapModule) return false;
  const CInstHandle h = m_view.AddModuleAt(at, bitmapModule, nullptr);
  if (h.IsEmpty()) return false;
  CInstBitmapFile* holder = SchematicDrops::FirstPictureComponent(h.inst);
  CPooledBitmap* entry = holder ? setPicture(holder) : nullptr;
  if (entry && FitModuleToPicture(h, entry->GetWorkingBitmap())) {
    DropHandles({h});
    return true;
  }
  // Not yet an edit: the module is taken out (the audio thread must not run through it meanwhile)
  // and deleted.
  CSynth* engine = m_view.GetEngine();
  if (engine) {
    engine->RaiseSuspend();
    engine->LockAudio();
  }
  h.RemoveFromParent();
  if (engine) {
    engine->UnlockAudio();
    engine->LowerSuspend();
  }
  h.Delete();
  RedrawAll();
  return false;
}

bool CSchematicWnd::DropOnSchematic(const SSchematicDropData& data, CPoint client) {
  const PointF at = ToSchematic(client);
  // A multi-line text component holding text, 70 x 30, entered as its own undoable placement.
  auto dropText = [&](const CString& text) {
    const CInstHandle h = CreateComponentAt(at, CInstMultiLineEdit::kTypeId, nullptr);
    auto* edit = dynamic_cast<CInstMultiLineEdit*>(h.inst);
    if (!edit) return false;
    edit->SetText(text, edit->NewTriggerId());
    edit->SetSize(Gdiplus::SizeF(SchematicDrops::kTextWidth, SchematicDrops::kTextHeight));
    DropHandles({h});
    return true;
  };
  if (data.offersFiles) {
    bool dropped = false;
    HandleList modules;
    for (const CString& file : data.files) {
      const CString ext = SchematicDrops::LowerExtension(file);
      if (ext == ".txt") {
        CString text;
        if (ReadTextFile(file, text)) dropped = dropText(text) || dropped;
      }
      // Module files become modules placed at the point, entered with the rest as one drop.
      if (ext == ".dav" || ext == ".rmo") {
        const CInstHandle h = AddModuleFileAt(at, file, nullptr);
        if (!h.IsEmpty()) modules.push_back(h);
      }
      // A picture file becomes the toolbox's "Bitmap" module showing it, its own undoable step.
      // The dropped name is the file system's (UTF-8); the component takes schematic names.
      if (SchematicDrops::IsPictureExtension(ext)) {
        const CString name(Utf8ToCp1252(file.GetString()).c_str());
        dropped = DropPictureModule(at, [&](CInstBitmapFile* holder) { return holder->LoadImageFile(name); }) || dropped;
      }
    }
    if (!modules.empty()) DropHandles(modules);
    return dropped || !modules.empty();
  }
  if (data.offersText) {
    const CString text = SchematicDrops::TextOfBlock(data.text);
    if (!text.IsEmpty()) return dropText(text);
  }
  if (!data.offersBitmap) return false;
  // A dropped picture (as PNG when offered, which keeps its transparency) becomes the toolbox's
  // "Bitmap" module showing it.
  std::unique_ptr<Gdiplus::Bitmap> picture =
      !data.png.empty() ? DecodeImage(data.png.data(), data.png.size(), "dropped picture") : nullptr;
  if (!picture && !data.dib.empty()) picture = SchematicDrops::PictureOfDib(data.dib);
  if (!picture) return false;
  return DropPictureModule(at, [&](CInstBitmapFile* holder) { return holder->SetImageFromBitmap(picture.get()); });
}

DROPEFFECT CSchematicWnd::OnDragEnter(Window&, const DragData& data, UINT, CPoint point) {
  return OnFilesDragEnter(SSchematicDropData::FromDragData(data), point);
}

DROPEFFECT CSchematicWnd::OnDragOver(Window&, const DragData& data, UINT, CPoint point) {
  return OnFilesDragOver(SSchematicDropData::FromDragData(data), point);
}

void CSchematicWnd::OnDragLeave(Window&) { OnFilesDragLeave(); }

bool CSchematicWnd::OnDrop(Window&, const DragData& data, DROPEFFECT, CPoint point) {
  return OnFilesDrop(SSchematicDropData::FromDragData(data), point);
}
