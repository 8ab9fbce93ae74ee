/*
 * Carries out a Ruby component's GUI requests and reports the outcome to its script. An engine
 * event reaches CRubyGuiWork, which finds the component and forwards to its CRubyGuiRequests; that
 * shows the message box, menu or edit box and posts a method call back, if the script defines the
 * method. Message boxes and menus finish within one call, while an edit box stays open and reports
 * later through OnEditChanged and OnEditFinished. m_requestId links those later reports to the
 * request. InstallRubyGuiWork has to run before the engine can forward anything here.
 */
#include "ruby/component/RubyGuiRequests.h"

#include <bit>
#include <cmath>

#include "engine/core/EngineEditor.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/synth/GuiEvents.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/Window.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"
#include "views/dialogs/DropListItems.h"
#include "views/dialogs/InstDropList.h"

namespace {

// The engine's deferred GUI actions for Ruby components. The script API stores an edit area's
// four floats bit for bit in the event's rectangle words.
class CRubyGuiWork : public IScriptGuiWork {
 public:
  void ShowMessageBox(CInst* script, int32_t handle, const CString& text, const CString& caption,
                      int32_t style) override {
    // The cast yields null for a null script or a component of another class, and the request is
    // then dropped; the other forwarders do the same.
    if (CInstRubyEdit* inst = dynamic_cast<CInstRubyEdit*>(script))
      inst->GuiRequests().ShowMessageBox(handle, text, caption, style);
  }
  void ShowDropList(CInst* script, int32_t viewInput, int32_t handle, float x, float y, const CString& items,
                    int32_t selected, const std::vector<int32_t>& indices, const CString& secondText) override {
    // The last two arguments change places here: the engine passes the disabled indexes before the
    // layout text, ShowDropList takes them after it.
    if (CInstRubyEdit* inst = dynamic_cast<CInstRubyEdit*>(script))
      inst->GuiRequests().ShowDropList(viewInput, handle, x, y, items, selected, secondText, indices);
  }
  void ShowEdit(CInst* script, int32_t a, int32_t b, const int32_t rect[4], const CString& text, Gdiplus::Font* font,
                Gdiplus::ARGB colour1, Gdiplus::ARGB colour2, uint8_t flag1, uint8_t flag2) override {
    CInstRubyEdit* inst = dynamic_cast<CInstRubyEdit*>(script);
    if (!inst) return;
    float area[4];
    // Undoes the bit copy made in createEdit: the word 0x3F800000 becomes 1.0f again, where a
    // plain conversion would give 1065353216.
    for (int k = 0; k < 4; ++k) area[k] = std::bit_cast<float>(rect[k]);
    inst->GuiRequests().ShowEdit(a, b, area, text, font, colour1, colour2, flag1 != 0, flag2 != 0);
  }
  // The script API sets an output's value before it queues the trigger: nothing is left to do.
  void SetOutValue(CInst*, int, int32_t, int32_t) override {}
  void RefreshEditor(CInst* script) override {
    if (CInstRubyEdit* inst = dynamic_cast<CInstRubyEdit*>(script)) inst->RefreshEditor();
  }
};

}  // namespace

UINT RubyEditStyle(bool multiLine, bool password) {
  // Password is tested first, so a request for both gives a single-line password box.
  if (password) return kRubyEditPasswordStyle;
  return multiLine ? kRubyEditMultiLineStyle : kRubyEditSingleLineStyle;
}

const char* MessageBoxResultName(int result) {
  switch (result) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    default: return "";
  }
}

CRubyGuiRequests::CRubyGuiRequests(CInstRubyEdit* owner) : m_owner(owner) {}

CRubyGuiRequests::~CRubyGuiRequests() {
  // The edit's window goes with it; nothing reaches the component any more.
  m_closing = true;
  // If destroying the box still reports a change or an end of editing, m_closing makes those
  // handlers return before they use m_owner.
  m_edit.reset();
}

void CRubyGuiRequests::ShowMessageBox(int32_t id, const CString& text, const CString& caption, int32_t style) {
  if (!m_owner->GetSynth()) return;
  // The call is modal, so nothing is posted until the user has answered. The id goes straight from
  // the parameter into the report and leaves m_requestId alone, so a message box doesn't disturb
  // the id of an open edit.
  const int result = ::ShowMessageBox(text, caption, static_cast<unsigned>(style));
  if (m_owner->HasMethod(ERubyEventMethod::MessageBoxFinished))
    m_owner->PostMethodCall("messageBoxFinished",
                            {SRubyValueRecord::Int(id), SRubyValueRecord::String(MessageBoxResultName(result))});
}

void CRubyGuiRequests::ShowDropList(int viewInput, int32_t id, float x, float y, const CString& items, int32_t check,
                                    const CString& layout, const std::vector<int32_t>& disabled) {
  IEngineEditor* editor = GetEngineEditor(m_owner->GetEngine());
  if (!editor || !editor->GetSchematicWindow() || viewInput < 0 || viewInput >= m_owner->GetInputCount()) return;
  m_requestId = id;
  // The point becomes a cell of one by one grid unit, which the view behind the input turns into a
  // window area.
  Gdiplus::RectF where(x, y, 1.0f, 1.0f);
  CWndArea* area = m_owner->GetInput(viewInput)->R2L_GetWndArea(m_owner->NewTriggerId(), &where, 1.0f);
  if (!area) return;
  const CDropListItems list(items);
  // Kept so that OnDropListResult can look up the chosen item's text once the menu has closed.
  m_dropListText = items;

  const int screenHeight = WindowSystem::Instance().GetScreenSize().cy;
  const int perColumn = DropListItemsPerColumn(layout, list.GetCount(), screenHeight);
  // The root goes under "Dummy" into a temporary bar and is tracked as the bar's first sub-menu.
  Menu bar;
  Menu& root = bar.AppendPopup("Dummy");
  BuildDropListMenu(list.Items(), perColumn, root);
  // A menu command is the first command plus the item index. With a first command of 64000, item 2
  // is command 64002, and the subtraction at the end of this method gives 2 back; a menu closed
  // without a choice returns 0 and so gives -64000. FindItem keeps out indexes that no item has.
  if (list.FindItem(check, true)) root.CheckItem(kDropListFirstCommand + static_cast<unsigned>(check), true);
  for (int32_t d : disabled)
    if (list.FindItem(d, true)) root.EnableItem(kDropListFirstCommand + static_cast<unsigned>(d), false);

  const Gdiplus::RectF rect = area->GetRect();
  const CPoint point(static_cast<int>(rect.X + 0.5f), static_cast<int>(rect.Y + 0.5f));
  // This refers to a menu inside bar, so bar has to live until tracking ends.
  const Menu& tracked = *bar.Items().front().popup;
  UINT chosen = 0;
  // The view's parent tracks the menu when there is one. Otherwise TPM_RETURNCMD makes the system
  // call return the chosen command instead of sending it to a window.
  if (ISchematicControlParent* parent = area->GetParent())
    chosen = parent->TrackPopupMenu(point, tracked);
  else
    chosen = ::TrackPopupMenu(tracked, TPM_RETURNCMD | TPM_RIGHTBUTTON, point, nullptr);
  OnDropListResult(static_cast<int>(chosen) - static_cast<int>(kDropListFirstCommand));
}

void CRubyGuiRequests::OnDropListResult(int index) {
  // Any negative index means no choice. The repaint and the clearing of the stored text below
  // happen after a choice and a cancel alike.
  if (index < 0) {
    if (m_owner->HasMethod(ERubyEventMethod::DropListCanceled))
      m_owner->PostMethodCall("dropListCanceled", {SRubyValueRecord::Int(m_requestId)});
  } else if (m_owner->HasMethod(ERubyEventMethod::DropListFinished)) {
    const CDropListItems list(m_dropListText);
    const DropListItem* item = list.FindItem(index, true);
    m_owner->PostMethodCall("dropListFinished",
                            {SRubyValueRecord::Int(m_requestId), SRubyValueRecord::Int(index),
                             SRubyValueRecord::String(item ? item->text : CString())});
  }
  if (IEngineServices* engine = m_owner->GetEngine()) {
    IEngineEditor* editor = engine->GetEditor();
    // These two run modes refresh through the engine; in the others the schematic window repaints
    // itself, if there is one.
    if (RunMode == ERunMode::Vst2Plugin || RunMode == ERunMode::RunTime3)
      engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
    else if (ISchematicWindow* window = editor ? editor->GetSchematicWindow() : nullptr)
      window->RepaintView();
  }
  m_dropListText.Empty();
}

bool CRubyGuiRequests::ShowEdit(int viewInput, int32_t id, const float area[4], const CString& text,
                                const Gdiplus::Font* font, Gdiplus::ARGB textColour, Gdiplus::ARGB backColour,
                                bool multiLine, bool password) {
  if (viewInput < 0 || viewInput >= m_owner->GetInputCount()) return false;
  m_requestId = id;
  Gdiplus::RectF gridArea(area[0], area[1], area[2], area[3]);
  CWndArea* wndArea = m_owner->GetInput(viewInput)->R2L_GetWndArea(m_owner->NewTriggerId(), &gridArea, 1.0f);
  if (!wndArea) return false;
  // The box object is made on first use and then reused. Its window tells whether an edit is open,
  // so a further request is refused until that window has gone.
  if (!m_edit) m_edit = std::make_unique<CEditAutoClose>(this);
  if (m_edit->GetWindow()) return false;  // one edit at a time
  ISchematicControlParent* host = wndArea->GetParent();
  Window* parent = host ? host->GetWnd() : nullptr;
  if (!parent) return false;

  // Setting the text below may raise a change notice; while this flag is set, OnEditChanged and
  // OnEditFinished ignore it, so the script hears only of the user's edits. Each way out from here
  // on has to clear the flag.
  m_editBeingCreated = true;
  const Gdiplus::RectF px = wndArea->GetRect();
  // Rounds the box to whole pixels and keeps it one pixel inside the area: x 10 with width 50
  // gives left 11 (from 11.5) and right 59 (from 59.5), within an area running from 10 to 60.
  const CRect rect(static_cast<int>(std::trunc(px.X + 1.5f)), static_cast<int>(std::trunc(px.Y + 1.5f)),
                   static_cast<int>(std::trunc(px.X + px.Width - 0.5f)),
                   static_cast<int>(std::trunc(px.Y + px.Height - 0.5f)));
  m_edit->m_textColor = textColour;
  m_edit->m_backColor = backColour;
  if (!m_edit->Create(RubyEditStyle(multiLine, password), rect, parent, kRubyEditControlId)) {
    m_editBeingCreated = false;
    return false;
  }
  if (font) {
    const std::string family = font->GetFamilyName();
    IEngineEditor* editor = GetEngineEditor(m_owner->GetEngine());
    CInstCustom* shown = editor ? editor->GetCurrentModule() : nullptr;
    const float grid = shown ? shown->GetZoom() : 8.0f;
    // The font size is in grid units, so it is scaled by the zoom and the area's own scale: size 2
    // at zoom 8 and scale 1 gives (2 + 0.25) * 8 = 18. A font without a family name falls back to
    // Arial but keeps its style and size.
    m_edit->SetStyledFont(family.empty() ? CString("Arial") : CString(family.c_str()), font->GetStyle(),
                          (font->GetSize() + 0.25f) * grid * wndArea->GetScale());
  } else {
    m_edit->SetStyledFont("Arial", 0, 0.0f);
  }
  m_edit->SetBackColor(backColour);
  m_edit->SetText(text.GetString());
  Window* window = m_edit->GetWindow();
  window->Show(true);
  WindowSystem::Instance().SetFocus(window);
  // Selects the whole text, so that typing replaces it.
  m_edit->SetSel(0, -1);
  m_editBeingCreated = false;
  return true;
}

void CRubyGuiRequests::OnEditChanged(const CString& text) {
  if (m_editBeingCreated || m_closing) return;
  if (m_owner->HasMethod(ERubyEventMethod::EditChanged))
    m_owner->PostMethodCall("editChanged", {SRubyValueRecord::Int(m_requestId), SRubyValueRecord::String(text)});
}

void CRubyGuiRequests::OnEditFinished(const CString&, const CString& finalText, bool, bool) {
  if (m_editBeingCreated || m_closing) return;
  // The report goes out even when the final text equals the starting one, and it doesn't tell how
  // the edit ended, since the other arguments are unused.
  if (m_owner->HasMethod(ERubyEventMethod::EditFinished))
    m_owner->PostMethodCall("editFinished",
                            {SRubyValueRecord::Int(m_requestId), SRubyValueRecord::String(finalText)});
  if (IEngineServices* engine = m_owner->GetEngine())
    engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
}

CRubyGuiRequests& CInstRubyEdit::GuiRequests() {
  // Created on first use, so a component whose script asks for nothing on the GUI never holds one.
  if (!m_guiRequests) m_guiRequests = std::make_unique<CRubyGuiRequests>(this);
  return *m_guiRequests;
}

void QueueRubyMessageBox(CInstRubyEdit* inst, int32_t id, const CString& text, const CString& caption, int32_t style) {
  IEngineServices* engine = inst->GetEngine();
  auto* event = new CTimedEventMessageBox();
  event->SetTarget(inst);
  event->SetTime(engine ? engine->GetEventTime() : 0.0);
  event->handle = id;
  event->text = text;
  event->caption = caption;
  event->style = style;
  // When the event runs, this pointer is what CRubyGuiWork casts back to the component before
  // showing the box.
  event->script = inst;
  CRubyInterpreter::GetInstance()->QueueGuiEvent(event);
}

void InstallRubyGuiWork() {
  // Being static, the object outlives this call and the pointer handed to the engine stays valid;
  // a second call would register the same object again.
  static CRubyGuiWork work;
  SetScriptGuiWork(&work);
}
