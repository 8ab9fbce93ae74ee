#pragma once
// CInstRubyEdit: the Ruby component. Its code text runs as a block inside one script object (a
// RubyEdit wrapping the component) on the interpreter's thread; the methods the code defines
// become that object's singleton methods, which the component calls when inputs change. Inputs
// and outputs are edited by the user; the script sees them as @ins and @outs. Everything named
// "Ruby thread" below runs only inside a posted work item.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"
#include "platform/mfc/CString.h"
#include "ruby/component/RubyBodyLayout.h"
#include "ruby/component/RubyEditClass.h"
#include "ruby/component/RubyEditorOwner.h"
#include "ruby/component/RubyOutputDrawingValues.h"
#include "ruby/component/RubyPanelEvents.h"
#include "ruby/host/RubyTypes.h"

struct SRubyValueRecord;
class CTimedEventBase;
class CRubyGuiRequests;
class CRubySnippets;

namespace RubyEditPins {
// The connectors a new component starts with; later ones are added by the user.
namespace In { enum : int { kFirst }; }
namespace Out { enum : int { kFirst }; }
}  // namespace RubyEditPins

// The script methods the component looks for, in flag order.
enum class ERubyEventMethod : int {
  Init, Ready, Event, Draw, ViewSize, IsInMousePoint, MouseCursor, MouseTooltip, MouseMove,
  MouseMoveCaptured, MouseLDown, MouseLUp, MouseLDouble, MouseRDown, MouseRUp, MouseRDouble,
  MouseLUpCaptured, MouseWheel, MouseWheelCaptured, MouseEnter, MouseLeave, MouseDrop,
  MouseDragLeave, MouseDragOver, EditChanged, EditFinished, MessageBoxFinished, DropListFinished,
  DropListCanceled, Count
};
const char* RubyEventMethodName(ERubyEventMethod method);

class CInstRubyEdit : public CInst {
 public:
  static constexpr uint16_t kTypeId = 1110;
  static constexpr int kFileVersion = 161;
  static constexpr int32_t kUseGlobalTimeout = -1000;
  // A module with this label runs its Ruby components' code without the time-out call.
  static constexpr const char* kSystemModuleLabel = "___SYSTEM___";

  CInstRubyEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstRubyEdit() override;

  // --- Component ------------------------------------------------------------------------------
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  bool HasError() override;
  bool HasVariableConnectors() override { return true; }
  void SetInputDataType(int i, int type) override;
  void SetOutputDataType(int i, int type) override;
  bool CanChangeInputType(int) override { return true; }
  bool CanChangeOutputType(int) override { return true; }
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  void DeleteInput(int i) override;
  void InsertInput(int i) override;
  // Editor notices: j is 1 when the connector moves up (toward index i - 1), else it moves down.
  void SwapInputs(int i, int j) override;
  void DeleteOutput(int i) override;
  void InsertOutput(int i) override;
  void SwapOutputs(int i, int j) override;
  void SetStateData(CStateData* state) override;
  CStateData* GetStateData() override;

  // --- Link protocol --------------------------------------------------------------------------
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  CInstModuleGui* R2L_GetView(TriggerId id, int i) override;
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  // Pen, Font, StringFormat and Bitmap outputs (RubyOutputDrawingValues.cpp).
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  // Front-panel drawing and input (RubyPanelEvents.cpp).
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int i) override;
  CRubyPanelEvents& PanelEvents() { return m_panel; }

  // --- Posting (any thread) -------------------------------------------------------------------
  // The component's only way to post: refuses what a halted component may not run, clears an
  // error that the same kind of item made, posts and waits, then keeps the parent's error mark in
  // step. Takes the item over in every case.
  bool RunOnRubyThread(CTimedEventBase* item);
  bool PostRunRuby(bool init);
  // Calls a script method with up to eight records; the result record (type 0 when nothing came
  // back or the call did not run).
  SRubyValueRecord PostMethodCall(const char* name, const std::vector<SRubyValueRecord>& args);
  // An input value reaches the script: its event method, or a run of the whole code.
  void DeliverInput(int index, const SRubyValueRecord& record, double time);
  // The steps after the code text changed (editor or undo).
  void OnCodeChanged();
  // Releases the component's interpreter side; the object is deleted later (ReleaseOnUiThread).
  // collect: a full collection follows (false for all but the last of a module's components,
  // which collects for them all).
  void Shutdown(bool collect = true);

  // --- Ruby thread ----------------------------------------------------------------------------
  // Makes the script object and registers the five slots as collector roots, unless the component
  // has been removed; false then. A value may be stored in a slot only while it is a root.
  bool RootSlots();
  // Makes @ins, @outs and the kept values once (in rooted slots); false when they cannot be rooted.
  bool EnsureInsOuts();
  void DefineGlobals();
  void UpdateInstanceVariables();
  void SetInputValue(int index, const SRubyValueRecord& record);
  void SetOutputValue(int index, VALUE value);
  void KeepValue(int32_t id, VALUE value);
  VALUE LookupKeptValue(int32_t id);
  void ReleaseKeptValue(int32_t id);
  void RunRuby(bool init, bool system);
  void CallScriptMethod(SRubyValueRecord* result, const CString& name, int count, const SRubyValueRecord* records);
  void CallScriptMethodWithArray(const CString& name, VALUE args);
  void SaveLoadScriptState(std::vector<uint8_t>* bytes, bool load);
  void Cleanup();
  void ScanScriptMethods();
  void BuildErrorText(const CString& method);
  // The method call of the time-out mechanism (ombrRunMethod): the call stored under id.
  VALUE RunStoredCall(VALUE id);
  VALUE GetScriptObject() const;
  // The collector freed the script object (Ruby thread, inside the collector: no interpreter calls).
  void OnScriptObjectFreed();
  // Re-reads the outputs array into the snapshot that pulls answer from.
  void RefreshOutputSnapshot();
  // Cancels the component's pending timed events and drops what scripts queued in this run.
  void ClearEvents();
  // Output from a script: deferred during an input trigger, else the caller queues it.
  bool IsInTrigger() const { return m_inTrigger; }
  void DeferOutput(int index, int32_t keptId);

  // --- Shared state -------------------------------------------------------------------------
  void SetErrorText(const CString& text, int line);
  void ClearErrorText();
  CString GetErrorText();
  int GetErrorLine();
  void SetWatchText(const CString& text);
  CString GetWatchText();
  void SetWatch(const CString& label, const CString& value);
  std::map<CString, CString> GetWatchTable();
  bool IsHalted() const { return m_halted; }
  // Enters or leaves the halted state; a halted component posts only save/load and parse items.
  void SetHalted(bool halted, bool notify);
  bool HasMethod(ERubyEventMethod method) const { return m_methods[static_cast<int>(method)]; }
  int32_t GetTimeout() const { return m_timeout; }
  void SetTimeout(int32_t ms) { m_timeout = ms; }
  // The stored time-out when 0 or more, else the setting "Ruby timeout".
  int32_t GetEffectiveTimeout() const;
  const CString& GetCodeText() const { return m_state.text; }
  void SetCodeText(const CString& text);
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  // The lower pane's height as drawn: the stored height limited to the body (RubyBodyLayout.cpp).
  float GetPaneHeight() const;
  bool IsDeleteWithScriptObject() const { return m_deleteWithScriptObject; }
  // The script's label texts and the watch table are read by the body drawing.
  CString GetConnectorName(bool input, int index);
  // Whether the parent module is the system module (code runs without the time-out).
  bool IsSystemComponent();

  // --- Body in the schematic and code editors (RubyBody*.cpp, RubyEditorOwner.cpp) -------
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass) override;
  // The cursor kind of the body zone at a point relative to the component, also kept in the hit
  // record; 0 off the active zones.
  int HitTestGui(Gdiplus::PointF point) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  GuiHitInfo& GetHitInfo() { return m_hitInfo; }
  SRubyBodyGeometry GetBodyGeometry() const;
  const SRubyBodyMouseState& GetBodyMouseState() const { return m_body; }
  float GetPaneFieldHeight() const { return m_paneHeight; }
  float GetPaneAltHeight() const { return m_paneAltHeight; }
  CRubyEditorOwner& EditorOwner() { return m_editorOwner; }
  void OpenEditor(const Gdiplus::PointF* point) { m_editorOwner.OpenEditor(point); }
  void RefreshEditor() { m_editorOwner.RefreshEditor(); }

  // --- Script GUI requests and snippets (RubyGuiRequests.cpp, RubySnippets.cpp; GUI thread) ---
  CRubyGuiRequests& GuiRequests();
  CRubySnippets& Snippets();
  // Rebuilds the snippet list; shows the snippets menu and runs the chosen command.
  void LoadSnippets();
  void ShowSnippetsMenu();

 private:
  friend class CRubyEditorOwner;
  friend class CRubyBodyPainter;
  friend class CRubyBodyMouse;
  friend class CRubyPanelEvents;

  struct SOutputSnapshot {
    bool set = false;
    bool boolean = false;
    int32_t integer = 0;
    float number = 0.0f;
    CString text;
    AreaValue area{};
    FloatArray floats;
    IntArray ints;
    StringArray strings;
    bool hasColor = false;
    uint32_t color = 0;
    SRubyDrawingOutput drawing;
  };
  struct SPullHolder {
    ARGBValue color = 0;
    SRubyDrawingOutput drawing;
    AreaValue area{};
    FloatArray floats;
    IntArray ints;
    StringArray strings;
  };

  // The time-out call: method mid of the script object with argc values.
  VALUE TimedCall(ID mid, int argc, const VALUE* argv, bool* raised);
  template <typename T>
  T* PullDrawingOutput(int i, int type, std::shared_ptr<T> SRubyDrawingOutput::*member);
  VALUE ProtectedCallOf(ID mid, int argc, const VALUE* argv, bool* raised);
  int32_t MethodArity(const CString& name);
  void SetIvarForConnector(CConnectorBase* connector, VALUE value);
  void RedrawLowerPane();
  void InvalidateViews();
  void UpdateParentErrorMark();
  void ConnectorCode(const char* format, int a, int b);

  float m_width = 20.0f;
  float m_height = 18.0f;
  // The interpreter-side slots live apart from the component: the collector may still see them
  // (as roots, or through the script object) after the component is gone.
  SRubyEditSlots* m_slots;
  CMultiLineStateData m_state;
  int32_t m_textVersion = 0;
  int32_t m_compiledVersion = -1;
  bool m_globalsDefined = false;
  std::atomic<bool> m_insOutsMade{false};
  std::atomic<bool> m_hasObject{false};
  int32_t m_timeout = kUseGlobalTimeout;
  std::atomic<bool> m_halted{false};
  CString m_errorSource;
  std::atomic<bool> m_inTrigger{false};
  std::vector<int32_t> m_deferredOutputs;
  std::vector<int32_t> m_deferredIds;
  bool m_deleteWithScriptObject = false;
  float m_paneHeight = 6.0f;
  float m_paneAltHeight = 0.5f;

  std::mutex m_mutex;  // error text and line, watch text and table, output snapshot
  CString m_errorText;
  CString m_watchText;
  std::map<CString, CString> m_watch;
  int32_t m_errorLine = -1;
  std::vector<SOutputSnapshot> m_snapshot;
  std::vector<std::unique_ptr<SPullHolder>> m_holders;

  std::array<std::atomic<bool>, static_cast<int>(ERubyEventMethod::Count)> m_methods{};
  // Live calls of the time-out mechanism: opaque id -> [receiver, method id, args...] (an Array
  // that the waiting caller's stack keeps alive). Touched only under the interpreter's lock.
  std::map<int64_t, VALUE> m_calls;
  int64_t m_nextCallId = 1;
  std::unique_ptr<CRubyGuiRequests> m_guiRequests;
  std::unique_ptr<CRubySnippets> m_snippets;

  // Body drag state, the hit record, and the code editors (last: their windows go first).
  SRubyBodyMouseState m_body;
  GuiHitInfo m_hitInfo;
  CRubyPanelEvents m_panel{this};
  CRubyEditorOwner m_editorOwner{this};
};
