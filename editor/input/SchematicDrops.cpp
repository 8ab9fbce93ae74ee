// Dropping onto the schematic window: the drag's target component (kinds 11, 12 and 13 of the
// mouse records), and what lands on the schematic itself in the editing application.
#include "editor/input/SchematicDrops.h"

#include <algorithm>
#include <cctype>

#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "plugin/base/FileOperations.h"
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
      // Pictures (".bmp", ".gif", ".png", ".jpg", ".jpeg") become the toolbox's "Bitmap" item:
      // not without a toolbox, so they are skipped as every other extension is.
    }
    if (!modules.empty()) DropHandles(modules);
    return dropped || !modules.empty();
  }
  if (data.offersText) {
    const CString text = SchematicDrops::TextOfBlock(data.text);
    if (!text.IsEmpty()) return dropText(text);
  }
  // A dropped bitmap becomes the toolbox's "Bitmap" item: nothing without a toolbox.
  return false;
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
