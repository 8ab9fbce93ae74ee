#pragma once
// One component in an engine of its own, shown as the editing application's schematic window
// shows it: a window (800 x 640) that is the engine's schematic window at zoom 8, the component's
// edit area on pixels (0, 0)-(800, 600), a strip below. A left click on the area opens the
// component's in-place editor; a click on the strip takes the focus and so ends the edit; the
// edit's end notice is applied to the component through its state data under the audio lock.
// The component is made from a file name: ".dsp" a DSP code component, ".asm" an assembler code
// component, anything else a multi-line edit. Everything here runs on the UI thread.
#include <memory>
#include <string>

#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/window/Window.h"

class CInst;
class CInstMultiLineEdit;
class CInstStreamCode;
class CMultiLineEditor;
class CSynth;
class CMultiLineStateData;

class ComponentWindow : public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  static constexpr int kWidth = 800, kHeight = 640, kAreaHeight = 600;

  ComponentWindow();
  ~ComponentWindow() override;
  ComponentWindow(const ComponentWindow&) = delete;
  ComponentWindow& operator=(const ComponentWindow&) = delete;

  // The component type a file name asks for.
  static int TypeForFile(const std::string& path);
  // Makes the engine, the component holding text (compiled) and the window; false on failure.
  bool Open(const std::string& path, const std::string& text, const std::string& title);
  // Destroys the window (ending an open edit and a dialog open over it).
  void CloseWindow();
  // Destroys the window and the engine; not while a dialog of the editor's is still unwinding.
  void Close();

  Window* GetTop() const { return m_top; }
  CInst* GetComponent() const { return m_component; }
  // The open in-place editor, else the one that paints the face.
  CMultiLineEditor* ShownEditor() const;
  // "hasError=0|1 error=L|- top=T"
  std::string StateLine() const;
  // The component's text as lines (split at CR LF).
  std::string TextLines() const;
  // "in=A,B out=C": the declared connectors.
  std::string PinsLine() const;

  // ISchematicWindow / ISchematicControlParent
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override;
  void RedrawRect(const CRect& rect) override;
  void RepaintView() override;
  void RepaintInstance(CInst* inst) override;
  void RepaintInstanceRect(CInst* inst, const CRect& rect) override;
  void TakeFocus() override;
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override;
  Window* GetWnd() override { return m_top; }

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

  // Called when the window is gone.
  void (*onDestroyed)(void* context) = nullptr;
  void* destroyedContext = nullptr;

 private:
  const CMultiLineStateData* ComponentState() const;
  CMultiLineEditor* InPlaceEditor() const;
  void OnLeftDown(CPoint point);
  bool OnCodeEditNotice(const Message& message);

  std::unique_ptr<CSynth> m_synth;
  CInst* m_component = nullptr;
  CInstStreamCode* m_code = nullptr;
  CInstMultiLineEdit* m_edit = nullptr;
  Window* m_top = nullptr;
  // Held while the window is open; work posted for it holds a weak reference.
  std::shared_ptr<bool> m_alive;
};
