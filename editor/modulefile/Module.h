#pragma once
// One module of a module library held outside any schematic: the module itself (which may be
// released and read again from its file), a small header that describes it (name, help text,
// connector data types, size, front-panel flag, tags) and a cached preview picture. Module files
// come in two forms: the versioned form (read and written, any extension but ".rmo") and the raw
// form (".rmo" in any letter case, read only).
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}  // namespace Gdiplus
class CInst;
class CInstCustom;

class CModule {
 public:
  // The oldest and the newest versioned file this build reads; files are written at the newest.
  static constexpr int kMinVersion = 78;
  static constexpr int kVersion = 161;

  // Empty, for reading a file with Load.
  CModule();
  // A copy of the module component (when it is a module) with no parent, at 0, 0, holding its
  // pictures itself rather than as references into a schematic's bitmap pool.
  CModule(const CString& name, CInst* component);
  virtual ~CModule();
  CModule(const CModule&) = delete;
  CModule& operator=(const CModule&) = delete;

  // Reads the file into this object; false when it cannot be opened or is refused. A refused file
  // (version outside kMinVersion..kVersion, damaged, or holding no module) marks the object
  // failed: every later Load gives false without touching the file.
  bool Load(const CString& path);
  // Writes the versioned form at kVersion through a temporary file beside the target that is
  // renamed over it; false (and the target as it was) when there is no module to be had or the
  // file cannot be written.
  bool SaveAs(const CString& path);

  // Takes connector types, help text, front-panel flag and (when unknown) size from the module,
  // once unless forced. Without a module to be had, the information stays as it is.
  void UpdateInfo(bool force);
  float GetWidth(float scale);
  float GetHeight(float scale);
  CString GetHelpText() const { return m_helpText; }
  bool HasConnectorType(int type);
  // The path lies in the system library of the modules folder.
  bool IsSystemModule() const;
  // A copy of the module placed into parent at x, y (pixels of parent's view, gridSize pixels per
  // grid unit); null without a module to be had, a parent or a positive grid size.
  CInst* CreateInstanceAt(CInstCustom* parent, int x, int y, float gridSize);

  // The preview: a picture of the module drawn into width x height pixels with a margin of 5
  // pixels all round. True when a new picture must be drawn (an old one of another size was
  // dropped, or one was drawn); false when the one held has that size already.
  bool UpdatePreview(float width, float height);
  // Draws the preview for the rectangle, its margin outside it.
  void DrawPreview(Gdiplus::Graphics* graphics, const Gdiplus::RectF& rect);
  void DiscardPreview();
  Gdiplus::Bitmap* GetPreview() const { return m_preview; }
  // Drops the module unless the owner keeps it; it is read again from the path when needed.
  void ReleaseInstance();

  // What the owner reads and sets directly.
  CInstCustom* GetInstance() const { return m_instance; }
  const CString& GetPath() const { return m_path; }
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  std::vector<CString>& Tags() { return m_tags; }
  const std::vector<int32_t>& GetConnectorTypes() const { return m_connectorTypes; }
  bool HasFrontPanel() const { return m_hasFrontPanel; }
  bool IsInfoValid() const { return m_infoValid; }
  bool HasLoadFailed() const { return m_loadFailed; }
  void SetKeepInstance(bool keep) { m_keepInstance = keep; }
  bool GetKeepInstance() const { return m_keepInstance; }

 private:
  // The file's bytes as read into this object; false (nothing changed) when they are refused.
  bool ReadVersioned(const std::vector<uint8_t>& bytes);
  bool ReadRaw(const std::vector<uint8_t>& bytes);
  void TakeInstance(CInst* loaded);
  bool EnsureInstance();
  std::vector<uint8_t> WriteVersioned();

  CInstCustom* m_instance = nullptr;
  bool m_collectTags = true;
  CString m_path;
  Gdiplus::Bitmap* m_preview = nullptr;
  float m_width = -1.0f;
  float m_height = -1.0f;
  CString m_name;
  bool m_loadFailed = false;
  std::vector<int32_t> m_connectorTypes;
  CString m_helpText;
  bool m_infoValid = false;
  bool m_hasFrontPanel = false;
  std::vector<CString> m_tags;
  bool m_keepInstance = false;
};
