#pragma once
// CInstHandle: the value through which the editor addresses one component of a schematic. It wraps
// a component pointer (never owned) and a highlight mark; every operation is safe on an empty
// handle. Pins are numbered inputs first, then outputs; scales are pixels per grid unit.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/ProtocolTypes.h"
#include "engine/modules/IndexPath.h"
#include "platform/base/Geometry.h"

namespace Gdiplus {
class Graphics;
}

class CInstHandle;
using HandleList = std::vector<CInstHandle>;
using LinkList = std::vector<CLink*>;

struct SIntRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SIntRect&) const = default;
};

class CInstHandle {
 public:
  CInstHandle() = default;
  explicit CInstHandle(CInst* inst) : inst(inst) {}

  CInst* inst = nullptr;
  bool highlight = false;

  bool IsEmpty() const { return inst == nullptr; }
  bool operator==(const CInstHandle& other) const { return inst == other.inst; }
  // Orders by the left, then the top edge of the rounded rectangles.
  bool operator<(const CInstHandle& other) const;
  int FindInList(const HandleList& list) const;
  CInstHandle GetParent() const;
  int GetTypeId() const;

  // --- Type tests ----------------------------------------------------------------------------
  bool IsModule() const;
  bool IsWireless() const;
  bool IsWirelessOutput() const;
  bool IsModuleWirelessOutput() const;
  bool IsUpWirelessOutput() const;
  bool IsProperty() const;
  bool CanBeProperty() const;
  bool IsEditBox() const;
  bool IsResizable() const;
  bool HasVariableConnectors() const;
  bool HasUpWirelessOut() const;
  bool HasOnlyStreamConnectors() const;

  // --- Geometry and hit tests ----------------------------------------------------------------
  SIntRect GetRect() const;  // grid units, rounded
  Gdiplus::RectF GetScaledRect(float scale) const;
  float GetGridSize() const;
  void SetGridSize(float value) const;
  Gdiplus::PointF GetViewOffset() const;
  void SetViewOffset(Gdiplus::PointF offset) const;
  void SetSize(const SIntRect& rect) const;
  void ResizeBy(Gdiplus::PointF delta) const;
  Gdiplus::PointF GetPinPosition(int pin, float scale) const;
  Gdiplus::RectF GetPinRect(int pin, float scale) const;
  int PinAt(Gdiplus::PointF point, float scale) const;
  CConnectorBase* ConnectorAt(Gdiplus::PointF point, float scale) const;
  void MoveBy(Gdiplus::PointF offset) const;
  bool HitTestResizeHandle(Gdiplus::PointF point, float scale) const;
  Gdiplus::RectF GetPanelRect(float scale) const;
  void SetPanelRect(const Gdiplus::RectF& rect, float scale) const;
  Gdiplus::PointF GetPanelOffset(float scale) const;
  // The label's hit area in pixels, measured on the graphics; lineHeight is GetLabelLineHeight's
  // answer for the same graphics and scale, measured once for many components.
  Gdiplus::RectF GetLabelRect(Gdiplus::Graphics* g, float scale) const;
  Gdiplus::RectF GetLabelRect(Gdiplus::Graphics* g, float scale, float lineHeight) const;
  static float GetLabelLineHeight(Gdiplus::Graphics* g, float scale);
  int HitTestGui(Gdiplus::PointF point, float scale) const;
  bool ContainsPanelPoint(Gdiplus::PointF point, float scale) const;
  bool HitTestLabel(Gdiplus::Graphics* g, Gdiplus::PointF point, float scale) const;
  bool HitTestLabel(Gdiplus::Graphics* g, Gdiplus::PointF point, float scale, float lineHeight) const;
  bool HitTestPropertiesButton(Gdiplus::PointF point, float scale) const;
  void PaintAt(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) const;

  // --- Modules and panels --------------------------------------------------------------------
  bool HasPanel() const;
  bool HasFrontPanel() const;
  bool HasFrontPanels() const;
  bool HasPropertiesPanel() const;
  bool IsShowingPropertiesPanel() const;
  bool IsPanelVisible() const;
  bool TestPanelFlags(uint8_t bits) const;
  bool LacksFrontPanel() const;
  bool CanAddPropertiesPanel() const;
  bool IsAutoFrontPanelOn() const;
  bool IsAutoPropertiesOn() const;
  void ToggleAutoFrontPanel() const;
  void ToggleAutoPropertiesPanel() const;
  CInstHandle GetAutoFrontPanelGui() const;
  CInstHandle GetAutoFrontPanelWirelessIn() const;
  CInstHandle GetAutoFrontPanelWirelessOut() const;
  CInstHandle GetAutoPropertiesGui() const;
  CInstHandle GetAutoPropertiesWirelessOut() const;
  void ShowFrontPanel() const;
  void ShowPropertiesPanel() const;
  void SetFrontPanelEnabled(bool enabled) const;
  bool IsFrontPanelEnabled() const;
  bool CanSwitchPanel() const;
  bool IsPanelLocked() const;
  void TogglePanelEditMode() const;
  bool GetModuleFlag() const;
  void SetModuleFlag(bool on) const;
  void MarkDragged() const;
  void ClearDragMark() const;
  void RefreshPropertyModules() const;
  void UpdatePropertiesReceivers() const;
  void DetachPropertiesOutputs() const;
  void UpdateWirelessOutsRecursive() const;
  void MakeCurrentModule() const;
  void TogglePropertyMode() const;
  void RefreshEdit() const;

  // --- Wireless partners: a wireless input's sources, a wireless output's receivers ----------
  CInstHandle NextWirelessPartner(const CInstHandle& reference) const;
  CInstHandle PreviousWirelessPartner(const CInstHandle& reference) const;
  int GetWirelessPartnerPosition(const CInstHandle& reference, int& count, bool& isInput) const;
  void RetriggerWirelessInput() const;
  void RetriggerWirelessOutput() const;
  void RelinkWireless(const CString& label) const;
  void RelinkWirelessAs(int previousType) const;
  void RelinkWirelessIfRetyped() const;

  // --- Structure edits -----------------------------------------------------------------------
  void RemoveFromParent() const;
  void ReinsertIntoParent() const;
  void SyncParentConnectors() const;
  // Destroys the component (a Ruby component releases its interpreter side first).
  void Delete() const;
  void RefreshLinksQuietly() const;
  CInstHandle CloneInto(const CInstHandle& module) const;

  // --- Index paths (innermost element first) -------------------------------------------------
  bool GetIndexPath(const CInstHandle& root, IndexPath& path) const;
  // elements: the stored elements after their count; false leaves the handle as it was.
  bool ResolveIndexPath(const CInstHandle& root, std::span<const int32_t> elements, bool createPropertyModules);
  CInstHandle MapToCopy(const CInstHandle& fromRoot, const CInstHandle& toRoot) const;
  bool KeepEnclosingPropertyModule() const;

  // --- Synchronised copies -------------------------------------------------------------------
  bool CanSyncWith(const CInstHandle& other) const;
  int GetSyncId() const;
  void SetSyncId(int16_t id) const;
  void AssignSyncId() const;
  bool SharesSyncId(const CInstHandle& other) const;
  int CountSyncedCopies() const;
  bool HasSyncedCopies() const;
  bool HasSyncedCopyInList(const HandleList& list) const;
  CInstHandle FindSyncedAncestor() const;
  void ClearLoneSyncIds(const HandleList& list) const;
  void RenumberSyncIds(std::map<int16_t, int16_t>& ids) const;
  static void RenumberPastedSyncIds(const HandleList& pasted);

  // --- Mouse forwarding: the point in pixels, the grid size; true when the component took it --
  bool SendLeftDown(Gdiplus::PointF point, float gridSize) const;
  bool SendLeftUp(Gdiplus::PointF point, float gridSize) const;
  bool SendCaptureEnd(Gdiplus::PointF point, float gridSize) const;
  bool SendMove(Gdiplus::PointF point, float gridSize) const;
  bool SendDragMove(Gdiplus::PointF point, float gridSize) const;
  bool SendRightDown(Gdiplus::PointF point, float gridSize) const;
  bool SendRightUp(Gdiplus::PointF point, float gridSize) const;
  bool SendLeftDoubleClick(Gdiplus::PointF point, float gridSize) const;
  bool SendRightDoubleClick(Gdiplus::PointF point, float gridSize) const;
  bool SendWheel(float delta, Gdiplus::PointF point, float gridSize) const;
  bool SendCapturedWheel(float delta, Gdiplus::PointF point, float gridSize) const;
  bool SendFilesOver(const std::vector<CString>& files, Gdiplus::PointF point, float gridSize) const;
  bool SendDragLeave(const std::vector<CString>& files, Gdiplus::PointF point, float gridSize) const;
  bool SendFilesDropped(const std::vector<CString>& files, Gdiplus::PointF point, float gridSize) const;

  // --- Texts ---------------------------------------------------------------------------------
  CString GetLabel() const;
  void SetLabel(const CString& label) const;
  CString GetDisplayLabel() const;
  CString GetPath() const;
  CString GetTypeHelp() const;
  CString GetToolTip() const;
  CString GetPinName(int pin) const;
  CString GetPinDescription(int pin) const;
  void SetPinName(int pin, const CString& name) const;

  // --- Connectors ----------------------------------------------------------------------------
  int GetPinCount() const;
  int GetConnectorCount() const { return GetPinCount(); }
  int GetInputCount() const;
  int GetOutputCount() const;
  bool IsInputPin(int pin) const;
  bool IsValidInput(int input) const { return IsInputPin(input); }
  bool IsOutputPin(int pin) const;
  CConnectorBase* GetConnector(int pin) const;
  int GetPinDataType(int pin) const;
  int GetInputDataType(int input) const;
  int GetOutputDataType(int pin) const;  // output pins only
  bool CanChangeConnectorType(int pin) const;
  void SetPinDataType(int pin, int type) const;
  // The types the pin may take (empty: no restriction stated).
  std::vector<int> GetAllowedTypes(int pin) const;
  bool CanMoveConnector(int pin, bool up) const;
  bool IsConnectorLinked(int pin) const;
  bool IsInputLinked(int input) const { return IsInputPin(input) && IsConnectorLinked(input); }
  CConnectorIn* InsertInput(int i) const;
  CConnectorOut* InsertOutput(int pin) const;
  CConnectorIn* RemoveInput(int i) const;
  CConnectorOut* RemoveOutput(int pin) const;
  void RestoreInput(CConnectorIn* connector) const;
  void RestoreOutput(CConnectorOut* connector) const;
  void MoveConnector(int pin, bool up) const;

  // --- Links ---------------------------------------------------------------------------------
  CLink* CreateLink(int sourcePin, CInst* target, int targetInput, bool notify, int sourceOrder = -1,
                    int targetOrder = -1) const;
  CLink* FindInputLink(int input, CInst* source, int sourcePin) const;
  int FindInputLinkPosition(int input, CInst* source, int sourcePin) const;
  CLink* DisconnectInputLinkFrom(int input, CInst* source, int sourcePin) const;
  CLink* DisconnectLastInputLink(int input) const;
  CLink* GetLastInputLink(int input) const;
  bool ReorderInputLink(int input, int from, int to) const;
  bool MoveInputLinkTo(int input, const CInstHandle& other, int otherInput) const;
  static bool ReattachLink(CLink* link);
  static void GetLinkEnds(CLink* link, CInstHandle& source, CInstHandle& target);
  LinkList CollectLinks(bool inputs, bool outputs) const;
  static bool WouldMixPolyEndPoints(const CInstHandle& a, int pin, const CInstHandle& b, int input);

  // --- Selections ----------------------------------------------------------------------------
  static LinkList CollectAllLinks(const HandleList& selection);
  static LinkList CollectInternalLinks(const HandleList& selection);
  static LinkList CollectIncomingLinks(const HandleList& selection);
  static LinkList CollectOutgoingLinks(const HandleList& selection);
  static LinkList CollectSelectionLinks(const HandleList& selection, bool group);
  // The wireless inputs in `module` (and, for selected up-level outputs, in its parent) that the
  // selection's wireless outputs reach, once per match.
  static void CollectWirelessReceivers(const CInstHandle& module, const HandleList& selection, std::vector<CInst*>& out);
  static HandleList CloneSelectionInto(const HandleList& selection, const CInstHandle& module);
  static void RecreateLinks(const HandleList& originals, const HandleList& copies);

 private:
  CInstCustom* Module() const;  // the component when it opens as a module, else null
};

// Link-list grouping: links from one source output together in that output's link order, or into
// one target input together in that input's link order; each link once, groups in first-seen order.
LinkList GroupBySourceOutput(const LinkList& links);
LinkList GroupByTargetInput(const LinkList& links);
