// The window's placing of module files: a temporary library module reads the file and the view
// places a copy of it.
#include "editor/modulefile/Module.h"
#include "editor/window/SchematicWnd.h"

CInstHandle CSchematicWnd::AddModuleFileAt(const Gdiplus::PointF& position, const CString& path,
                                           CInstCustom* module) {
  CModule file;
  if (!file.Load(path)) return CInstHandle();
  return m_view.AddModuleAt(position, &file, module ? &module : nullptr);
}
