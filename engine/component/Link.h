#pragma once
// A link: one wire from an output connector (its source) to an input connector (its target) of
// two children of the same module, whose contents own it. Pushes (triggers, L2R_ notices, timed
// events) go on to the target, pulls (values, R2L_ requests) back to the source. On the way the
// link counts re-entrant calls and cuts feedback loops at the trigger limit, marking the module
// chain with an error. It keeps the editor's bend points and stores itself in the archive.
#include <cstdint>

#include "engine/core/LinkMessage.h"
#include "engine/core/ProtocolTypes.h"

class CLinkPoints;
class IModuleServices;
namespace Gdiplus {
class Graphics;
}

class CLink {
 public:
  enum Flags : uint8_t {
    DetachedAtTarget = 0x01,
    DetachedAtSource = 0x02,
    TriggerLimitReached = 0x04,
    CarriesMouseCapture = 0x08,
    ValueLimitReached = 0x10,
    Straight = 0x20,
  };

  // A null parent shows "CLink::CLink>pParentInstCustom==NULL" and the link is still built.
  explicit CLink(CInstCustom* parent);
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;
  ~CLink();

  // Wiring: leave the old connector's list, join the new one (renumbering).
  void SetSource(CConnectorOut* source);
  void SetTarget(CConnectorIn* target);
  // The same at a given order: the connector sorts its links by their stored orders (editor).
  void SetSourceAt(CConnectorOut* source, int order);
  void SetTargetAt(CConnectorIn* target, int order);
  CConnectorOut* GetSource() const { return m_pSource; }
  CConnectorIn* GetTarget() const { return m_pTarget; }
  CInstCustom* GetParent() const { return m_pParent; }
  uint8_t GetSourcePosition() const { return m_sourcePosition; }
  uint8_t GetTargetPosition() const { return m_targetPosition; }
  void SetSourcePosition(int position) { m_sourcePosition = static_cast<uint8_t>(position); }
  void SetTargetPosition(int position) { m_targetPosition = static_cast<uint8_t>(position); }
  uint8_t GetFlags() const { return m_flags; }
  bool HasFlag(uint8_t flag) const { return (m_flags & flag) != 0; }
  void SetStraight(bool straight);
  int16_t GetTriggerDepth() const { return m_triggerDepth; }
  int16_t GetValueDepth() const { return m_valueDepth; }

  // Archive record. Load throws CTextException with the error text of a broken record.
  void Load(CArchive& ar, int version);
  void Save(CArchive& ar);

  // Leaves both ends (unless detached there) and the module, then frees the link.
  void Destroy();
  // Called by a connector being deleted: the link leaves the far end (unless detached there) and
  // the module's link list (unless detached), and is freed.
  void DestroyFromEnd(const CConnectorBase* deletedEnd);
  // Leaves source, target and module; with notify the ends are told and a limit mark is cleared.
  void Disconnect(bool notify);
  void DetachAtTarget();
  void DetachAtSource();
  void ReattachAtTarget();
  void ReattachAtSource();
  void Reattach();

  int GetTargetIndex() const;
  int GetSourcePinIndex() const;
  int GetSourceDataType() const;
  ARGBValue GetWireColour(float level) const;
  ARGBValue GetWireContrastColour() const;
  // Sets or clears the value-side (0x10) or trigger-side (0x04) limit flag; marks the module chain.
  void SetLimitFlag(bool reached, bool valueSide);

  // Draws the wire at scale pixels per grid unit (LinkDrawing.cpp): a curve through the bend
  // points (or a straight line), the arrow at the target and the order ticks at both ends.
  // clip: pixels, may be null. While dragging with dragX, dragY > 0 the wire ends there.
  void Draw(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip, bool dragging, float dragX, float dragY,
            float level);

  CLinkPoints* GetPoints() const { return m_pPoints; }
  // The bend-point list, created when missing.
  CLinkPoints* EnsurePoints();
  void DeletePoints();

  // --- Protocol forwarding: pushes (triggers, L2R_ notices, timed events) to the target,
  // pulls (value slots, R2L_ requests) to the source ----------------------------------------
  void Trigger(TriggerId id);
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) result TW_LM_SLOT(family, name) params;
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id);

 private:
  IModuleServices* Module() const;
  void ApplyLimitFlag(uint8_t flag, bool reached);
  template <typename T, typename F>
  T CountedValue(F call, T dropped);
  template <typename T, typename F>
  T* CountedArray(F call);

  int16_t m_valueDepth = 0;
  uint8_t m_flags = 0;
  CLinkPoints* m_pPoints = nullptr;
  CInstCustom* m_pParent;
  CConnectorOut* m_pSource = nullptr;
  uint8_t m_sourcePosition = 0;
  CConnectorIn* m_pTarget = nullptr;
  uint8_t m_targetPosition = 0;
  int16_t m_triggerDepth = 0;
  int32_t m_lastPassId = -1;
};

// The re-entry bounds every link applies: the limit L and the extra forwards M. Set by the
// run-time context (20 and 1, or 1000 and 10 in the extended mode); process-wide.
// Aligned to its size, so that the atomic copy the links read is lock-free with every compiler
// (clang calls a library routine for an atomic of a type aligned less than its size).
struct alignas(8) TriggerLimits {
  int32_t limit = 20;
  int32_t extra = 1;
};
TriggerLimits GetTriggerLimits();
void SetTriggerLimits(int32_t limit, int32_t extra);
