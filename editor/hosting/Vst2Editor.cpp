/*
 * Fits the shared schematic-window base to the editor interface of a VST 2 host. The installed
 * factory makes an editor only for an engine that has a synth, and construction already prepares
 * the hidden window. The host can then ask for the size and open or close the editor, and both
 * base classes are told of each change.
 */
#include "editor/hosting/Vst2Editor.h"

#include "platform/ui/window/UiLoop.h"
#include "plugin/vst2/SynthEngine.h"

CVst2Editor::CVst2Editor(AudioEffect* effect, CSynth* engine, CInstCustom* root)
    : AEffEditor(effect), CVstEditorBase(engine, root) {
  // The host makes instances on its own threads; windows are made on the UI thread only.
  auto make = [this] { MakeHidden(); };
  UiLoop& loop = UiLoop::Instance();
  if (loop.IsRunning() && !loop.IsManual() && !loop.IsUiThread())
    loop.RunSync(make);
  else
    make();
}

bool CVst2Editor::getRect(ERect** rect) {
  if (!rect) return false;
  int width = 0, height = 0;
  GetSize(&width, &height);
  m_rect.top = 0;
  m_rect.left = 0;
  m_rect.bottom = static_cast<VstInt16>(height);
  m_rect.right = static_cast<VstInt16>(width);
  *rect = &m_rect;
  return true;
}

bool CVst2Editor::open(void* ptr) {
  AEffEditor::open(ptr);
  if (CVstEditorBase::Open(reinterpret_cast<uintptr_t>(ptr))) return true;
  // Undoes the open above, so that both bases agree the editor is closed when the window cannot be
  // placed.
  AEffEditor::close();
  return false;
}

void CVst2Editor::close() {
  CVstEditorBase::Close();
  AEffEditor::close();
}

AEffEditor* MakeVst2Editor(CVst2Synth* synth, IVst2Engine* engine) {
  auto* synthEngine = dynamic_cast<CSynthVst2Engine*>(engine);
  if (!synth || !synthEngine || !synthEngine->GetSynth()) return nullptr;
  return new CVst2Editor(synth, synthEngine->GetSynth(), synthEngine->GetRootModule());
}

void InstallVst2Editor() { SetVst2EditorFactory(MakeVst2Editor); }
