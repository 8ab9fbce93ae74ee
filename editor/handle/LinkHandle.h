#pragma once
// CLinkHandle: the editor's view of one link (null for none): its path through the bend points,
// bounds, distance and hit tests against its curve, and the bend-point edits. Nothing is cached:
// the curve is rebuilt from the connectors and bend points on every query.
#include <vector>

#include "editor/handle/InstHandle.h"
#include "platform/base/Geometry.h"

class CLinkHandle {
 public:
  CLinkHandle() = default;
  explicit CLinkHandle(CLink* link) : link(link) {}
  bool operator==(const CLinkHandle& other) const { return link == other.link; }

  CLink* link = nullptr;

  // Grid units: the source pin, the bend points, the target pin ((0, 0) without a target).
  std::vector<Gdiplus::PointF> GetPathPoints() const;
  void GetBendPoints(std::vector<Gdiplus::PointF>& out) const;
  std::vector<Gdiplus::PointF> GetScaledBendPoints(float scale) const;
  bool HasBendPoints() const;
  bool IsStraight() const;
  bool HasLimitMark() const;
  void ToggleStraight() const;
  float GetTension() const;
  Gdiplus::PointF GetSourcePinPos() const;
  Gdiplus::PointF GetTargetPinPos() const;
  CInstHandle GetSourceOwner() const;
  CInstHandle GetTargetOwner() const;
  int GetSourcePosition() const;
  int GetTargetPosition() const;
  int GetTargetIndex() const;
  int GetSourcePinIndex() const;
  int GetSourceType() const;
  int GetTargetType() const;

  // Pixels at the scale.
  Gdiplus::RectF GetBounds(float scale) const;
  // Distance from q to the flattened curve; the nearest point and the unit normal there.
  float Distance(Gdiplus::PointF q, float scale, Gdiplus::PointF* nearest, Gdiplus::PointF* normal) const;
  int HitSegment(Gdiplus::PointF point, float scale) const;
  bool HitTestInCurrentModule(Gdiplus::PointF point, float scale) const;
  int HitBendPoint(Gdiplus::PointF point, float scale, Gdiplus::PointF* at) const;

  // Bend-point edits (points in pixels at the scale unless noted).
  int InsertPointAt(Gdiplus::PointF point, float scale) const;
  void RemovePoint(int index) const;
  void SetPoint(int index, Gdiplus::PointF point, float scale) const;
  void OffsetPoints(float dx, float dy) const;  // grid units
  void SetPoints(const std::vector<Gdiplus::PointF>& points, float scale) const;

 private:
  std::vector<Gdiplus::PointF> ScaledPath(float scale) const;
  float PenWidth(float scale) const;
};

// A link that could be made between two components.
struct SLinkCandidate {
  CInstHandle source;
  CInstHandle target;
  int sourceIndex = -1;  // pin of the source: inputs first, then outputs
  int targetIndex = -1;  // input of the target

  void Set(const CInstHandle& from, int fromIndex, const CInstHandle& to, int toIndex);
  void Reset();
  bool Equals(const SLinkCandidate& other) const;
  Gdiplus::PointF GetSourcePinPos(float scale) const;
  Gdiplus::PointF GetTargetPinPos(float scale) const;
};
