/*
 * Finds the editing application's main window and sends it zoom requests. SendZoomNotification
 * relies on EditorMainWindow for every precondition.
 */
#include "engine/moduletypes/EditorMainWindow.h"

#include "engine/core/EngineEditor.h"
#include "engine/core/RunMode.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"

Window* EditorMainWindow(IEngineEditor* editor) {
  if (!editor || !IsEditorRunMode() || !editor->GetSchematicWindow()) return nullptr;
  Window* main = AfxGetMainWnd();
  return Window::IsWindow(main) ? main : nullptr;
}

bool SendZoomNotification(IEngineEditor* editor, float factor) {
  Window* main = EditorMainWindow(editor);
  if (!main) return false;
  // The record can live on the stack because SendMessage returns only after the window has handled
  // it.
  ZoomNotification record{NMHDR{nullptr, 0, 0}, factor, 0};
  main->SendMessage(WM_NOTIFY, kZoomNotification, reinterpret_cast<LPARAM>(&record));
  return true;
}
