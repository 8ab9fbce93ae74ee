#include "editor/hosting/VstEditorBase.h"

#include "editor/window/SchematicWnd.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"

CVstEditorBase::CVstEditorBase(CSynth* engine, CInstCustom* root) : m_pRootModule(root), m_pSynth(engine) {}

CVstEditorBase::~CVstEditorBase() {
  if (m_pWnd && m_pWnd->GetWindow()) m_pWnd->GetWindow()->Destroy();
}

void CVstEditorBase::GetSize(int* width, int* height) const {
  *width = *height = 0;
  CInstCustom* top = m_pSynth ? m_pSynth->GetRootModule() : nullptr;
  CInstModuleGui* panel = m_pRootModule ? m_pRootModule->GetFrontPanel() : nullptr;
  if (!top || !panel) return;
  const float zoom = top->GetZoom();
  const Gdiplus::RectF area = panel->GetViewRect();
  *width = static_cast<int>(area.Width * zoom);
  *height = static_cast<int>(area.Height * zoom);
}

bool CVstEditorBase::Open(uintptr_t parent) {
  if (!Place(parent)) return false;
  m_pWnd->RebuildBackBuffer();
  m_pWnd->RedrawAll();
  m_drawn = true;
  return m_pWnd->GetWindow() != nullptr;
}

// Made hidden without a parent and not drawn: a host that only scans the plug-in never opens the
// editor, and the first drawing (the drawing library, the fonts) waits for an open or a paint.
void CVstEditorBase::MakeHidden() {
  Place(0);
  Hide();
}

bool CVstEditorBase::Place(uintptr_t parent) {
  if (!m_pSynth) return false;
  // A host window that is gone (or never was) would take our window with it, or fail every
  // request about it: the window stays hidden where it is.
  if (parent && !WindowSystem::Instance().Backend()->IsNativeWindow(parent)) return false;
  int width = 0, height = 0;
  GetSize(&width, &height);
  const CRect rect(0, 0, width, height);
  if (m_pWnd) {
    // Made again in the new parent; the engine stays attached and the view where it was.
    m_pWnd->Create(nullptr, rect, parent, parent != 0);
  } else {
    m_pWnd = std::make_unique<CSchematicWnd>();
    m_pWnd->Create(nullptr, rect, parent, parent != 0);
    m_pWnd->AttachEngine(m_pSynth);
    // The window shows the engine's top module scrolled to where the root module draws its front
    // panel's content: at the panel's place inside the box, from the module's position.
    CInstCustom* top = m_pSynth->GetRootModule();
    CInstModuleGui* panel = m_pRootModule ? m_pRootModule->GetFrontPanel() : nullptr;
    if (top && m_pRootModule) {
      const float zoom = top->GetZoom();
      const Gdiplus::RectF inBox = panel ? panel->GetPanelViewRect() : Gdiplus::RectF();
      top->SetViewOrigin((static_cast<float>(m_pRootModule->GetX()) + inBox.X) * zoom,
                         (static_cast<float>(m_pRootModule->GetY()) + inBox.Y) * zoom);
    }
  }
  m_pSynth->SetEditorOpen(true);
  m_pWnd->StopGuiEventTimer();
  m_pWnd->WakeTimers();
  return true;
}

void CVstEditorBase::Close() {
  // A window never drawn has no picture to bring up to date.
  if (m_pWnd && m_drawn) m_pWnd->RebuildBackBuffer();
  Hide();
}

void CVstEditorBase::Hide() {
  if (m_pWnd) {
    if (Window* window = m_pWnd->GetWindow()) {
      window->Show(false);
      window->SetNativeParent(0);
    }
    m_pWnd->RestTimers();
  }
  if (m_pSynth) m_pSynth->SetEditorOpen(false);
}

void CVstEditorBase::DetachEngine() {
  if (m_pWnd) {
    // Destroying the window stops its timers and clears the engine's pointers to it.
    if (Window* window = m_pWnd->GetWindow()) window->Destroy();
    m_pWnd->AttachEngine(nullptr);
  }
  m_pSynth = nullptr;
  m_pRootModule = nullptr;
}
