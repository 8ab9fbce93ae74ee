/*
 * Puts one component into an engine of its own and stands in as that engine's schematic window, so
 * that the component paints, takes clicks and asks for repaints as it would in a schematic. Open
 * builds the engine, the component and the window in that order. A click then goes through
 * OnMessage and OnLeftDown to the component, and the text of a finished edit comes back as a
 * WM_NOTIFY, which OnCodeEditNotice applies in posted work. CloseWindow drops the window but keeps
 * the engine and component; Close drops them all.
 */
#include "tools/twedit/ComponentWindow.h"

#include <cmath>
#include <cstdio>

#include "asm/code/AsmMem.h"
#include "catalogue/PrimitiveFactory.h"
#include "codeedit/editor/CodeEditNotify.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/UiLoop.h"
#include "views/text/InstMultiLineEdit.h"

namespace {

constexpr float kZoom = 8.0f;
// The component sits at grid (0, 0); the view starts one grid unit in, so that its edit area
// (one unit right of its position) begins at pixel (0, 0). 100 x 75 units fill 800 x 600 pixels.
constexpr float kOriginX = kZoom, kOriginY = 0.0f;
// Open adds 4 and 2 units to these, so the component is 104 x 77 units, or 832 x 616 pixels at
// zoom 8; OnPaint clips what reaches past the area.
constexpr float kAreaUnitsX = 100.0f, kAreaUnitsY = 75.0f;

// The length test comes first because the subtraction would wrap for a text shorter than the tail.
bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

ComponentWindow::ComponentWindow() = default;

ComponentWindow::~ComponentWindow() { Close(); }

// Case counts: "A.DSP" matches neither ending and becomes a multi-line edit, as does a name
// without an extension.
int ComponentWindow::TypeForFile(const std::string& path) {
  if (EndsWith(path, ".dsp")) return CInstStreamCode::kDspTypeId;
  if (EndsWith(path, ".asm")) return CInstStreamCode::kAssemblerTypeId;
  return CInstMultiLineEdit::kTypeId;
}

// After a false return the members keep what was made so far, until Close or the destructor takes
// it apart.
bool ComponentWindow::Open(const std::string& path, const std::string& text, const std::string& title) {
  SetRunMode(ERunMode::Editor);
  m_synth = std::make_unique<CSynth>();
  CInstCustom* root = m_synth->GetRootModule();
  root->SetZoom(kZoom);
  root->SetViewOrigin(kOriginX, kOriginY);
  m_component = CreatePrimitive(TypeForFile(path), m_synth.get(), root, 0, 0);
  if (!m_component) return false;
  root->GetContents()->AddChild(m_component);
  // At least one cast must succeed, since the later queries reach the state and the editors
  // through m_code or, failing that, m_edit.
  m_code = dynamic_cast<CInstStreamCode*>(m_component);
  m_edit = dynamic_cast<CInstMultiLineEdit*>(m_component);
  if (!m_code && !m_edit) return false;

  WindowCreateParams params;
  params.title = title;
  params.rect = CRect(0, 0, kWidth, kHeight);
  params.background = 0xFFF0F0F0u;
  m_top = Window::Create(params, this);
  if (!m_top) return false;
  m_synth->SetSchematicWindow(this);
  // A fresh token for this opening; work posted by OnCodeEditNotice tests it before touching this
  // object.
  m_alive = std::make_shared<bool>(true);
  CMultiLineStateData state;
  state.text = CString(text.c_str());
  {
    CEngineAndAudioLock lock(m_synth.get());
    m_component->SetStateData(&state);
  }
  // After the text: the connectors it declares set the smallest height.
  m_component->SetSize(Gdiplus::SizeF(kAreaUnitsX + 4.0f, kAreaUnitsY + 2.0f));
  m_top->Invalidate();
  return true;
}

// The token goes first: a notice handled during Destroy then posts work whose weak reference has
// already expired, so that edit is not applied.
void ComponentWindow::CloseWindow() {
  m_alive.reset();
  // WM_CLOSE destroys the window without clearing m_top, hence the IsWindow test.
  if (m_top && Window::IsWindow(m_top)) m_top->Destroy();
  // Cleared after Destroy, because the WM_DESTROY case compares the window with m_top before it
  // calls onDestroyed.
  m_top = nullptr;
}

// May be called twice or without Open. The engine lets go of this window before it is freed, and
// the raw component pointers are cleared with it.
void ComponentWindow::Close() {
  CloseWindow();
  if (m_synth) m_synth->SetSchematicWindow(nullptr);
  m_synth.reset();  // the root module owns and frees the component
  m_component = nullptr;
  m_code = nullptr;
  m_edit = nullptr;
}

const CMultiLineStateData* ComponentWindow::ComponentState() const {
  if (m_code) return &m_code->GetState();
  if (m_edit) return &m_edit->GetState();
  return nullptr;
}

CMultiLineEditor* ComponentWindow::InPlaceEditor() const {
  if (m_code) return &m_code->GetWindowedEditor();
  if (m_edit) return &m_edit->GetWindowedEditor();
  return nullptr;
}

// The in-place editor object exists even when no edit is open; its having a window is what tells
// an open edit.
CMultiLineEditor* ComponentWindow::ShownEditor() const {
  CMultiLineEditor* editor = InPlaceEditor();
  if (editor && editor->GetWindow()) return editor;
  if (m_code) return &m_code->GetPanelEditor();
  if (m_edit) return &m_edit->GetPainter();
  return nullptr;
}

std::string ComponentWindow::StateLine() const {
  CMultiLineEditor* editor = ShownEditor();
  if (!editor) return "no component";
  std::string error = "-";
  for (int line = 0; line < editor->GetLineCount(); ++line)
    if (editor->GetLineFlags(line) & 1u) {
      error = std::to_string(line);
      break;
    }
  return "hasError=" + std::string(m_component->HasError() ? "1" : "0") + " error=" + error +
         " top=" + std::to_string(editor->GetTopRow());
}

// The count starts at 1, so an empty text answers "1" and an empty line, and "a\r\nb" answers 2
// lines. A lone CR or LF is copied but not counted.
std::string ComponentWindow::TextLines() const {
  const CMultiLineStateData* state = ComponentState();
  const std::string text = state ? std::string(static_cast<const char*>(state->text)) : std::string();
  std::string lines;
  int count = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines += '\n';
      ++count;
      ++i;
    } else {
      lines += text[i];
    }
  }
  return std::to_string(count) + "\n" + lines;
}

std::string ComponentWindow::PinsLine() const {
  std::string in, out;
  // A multi-line edit has no code block, so both lists stay empty: "in= out=".
  if (CAsmMem* block = m_code ? m_code->GetCode() : nullptr) {
    for (const SAsmDeclaration& d : block->Inputs()) in += (in.empty() ? "" : ",") + std::string(d.name);
    for (const SAsmDeclaration& d : block->Outputs()) out += (out.empty() ? "" : ",") + std::string(d.name);
  }
  return "in=" + in + " out=" + out;
}

// Includes the strip below the edit area, so the height is 640, not 600.
CRect ComponentWindow::GetClientRect() { return CRect(0, 0, kWidth, kHeight); }

void ComponentWindow::RedrawRect(const CRect& rect) {
  if (m_top) m_top->Invalidate(&rect);
}

void ComponentWindow::RepaintView() {
  if (m_top) m_top->Invalidate();
}

void ComponentWindow::RepaintInstance(CInst*) { RepaintView(); }

void ComponentWindow::RepaintInstanceRect(CInst*, const CRect& rect) { RedrawRect(rect); }

void ComponentWindow::TakeFocus() {
  if (m_top) WindowSystem::Instance().SetFocus(m_top);
}

unsigned ComponentWindow::TrackPopupMenu(CPoint, const Menu&) { return 0; }

void ComponentWindow::OnLeftDown(CPoint point) {
  if (point.y >= kAreaHeight) {
    // The strip below: the window takes the focus, which ends an open edit.
    WindowSystem::Instance().SetFocus(m_top);
    return;
  }
  // Pixel (80, 40) becomes grid ((80 + 8) / 8, 40 / 8) = (11, 5). The hit test wants the point
  // relative to the component, the mouse event wants it in grid units of the schematic.
  const Gdiplus::PointF grid((static_cast<float>(point.x) + kOriginX) / kZoom,
                             (static_cast<float>(point.y) + kOriginY) / kZoom);
  const Gdiplus::PointF local(grid.X - static_cast<float>(m_component->GetX()),
                              grid.Y - static_cast<float>(m_component->GetY()));
  if (m_component->HitTestGui(local) == 0) return;  // 0: no control under the point
  CGuiMouseEvent press;
  press.kind = GMEK_LeftDown;
  press.position = grid;
  press.gridSize = kZoom;
  m_component->OnMouseEvent(&press);
}

bool ComponentWindow::OnCodeEditNotice(const Message& message) {
  const auto* notice = reinterpret_cast<const SCodeEditNotify*>(message.lParam);
  CMultiLineEditor* editor = InPlaceEditor();
  // Only the notice of the editor this window's component opened is applied.
  if (!notice || notice->component != m_component || !editor || !editor->GetWindow() ||
      notice->header.hwndFrom != editor->GetWindow() || !notice->after)
    return false;
  // Both states stay alive until the posted work has run or been dropped; only the later one is
  // applied.
  std::shared_ptr<CMultiLineStateData> before(notice->before), after(notice->after);
  // Applied once the editor has closed: the notice comes from inside its focus loss. The work
  // does nothing once the window has closed (or this object has gone).
  CSynth* synth = m_synth.get();
  CInst* component = m_component;
  Window* top = m_top;
  std::weak_ptr<bool> alive = m_alive;
  UiLoop::Instance().Post([this, alive, synth, component, top, before, after] {
    // The token is tested first, since the other two tests read members of an object that may be
    // gone. They catch an engine or component replaced in the meantime.
    if (alive.expired() || m_synth.get() != synth || m_component != component) return;
    {
      CEngineAndAudioLock lock(synth);
      component->SetStateData(after.get());
    }
    if (Window::IsWindow(top)) top->Invalidate();
  });
  return true;
}

bool ComponentWindow::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_LBUTTONDOWN:
      if (m_component) OnLeftDown(CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)));
      *result = 0;
      return true;
    case WM_NOTIFY:
      if (message.wParam != kCodeEditNotify) return false;
      *result = OnCodeEditNotice(message) ? 1 : 0;
      return true;
    case WM_CLOSE:
      window.Destroy();
      *result = 0;
      return true;
    case WM_DESTROY:
      // Returns false, so the window's own handling of the message goes on after the callback.
      if (&window == m_top && onDestroyed) onDestroyed(destroyedContext);
      return false;
    default:
      return false;
  }
}

void ComponentWindow::OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) {
  if (!m_component) return;
  const Gdiplus::GraphicsState saved = graphics.Save();
  // The clip is set before the shift, so it is in window pixels and keeps the component off the
  // strip.
  graphics.SetClip(Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kAreaHeight)),
                   Gdiplus::CombineModeIntersect);
  graphics.TranslateTransform(-kOriginX, -kOriginY);
  m_component->Draw(&graphics,
                    Gdiplus::PointF(static_cast<float>(m_component->GetX()), static_cast<float>(m_component->GetY())),
                    kZoom, nullptr);
  graphics.Restore(saved);
}
