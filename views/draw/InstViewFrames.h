#pragma once
// View scale and view section: components that give the chain behind them a frame of its own
// (larger or smaller grid units; an offset with an optional width and height). They convert
// everything that crosses them: draw calls, mouse events and hit queries going down, view-area and
// window-area questions and area repaint requests going up, and the GUI items collected through
// them, which carry them as frame mappings. A factor or offset that is not finite leaves every
// call unchanged.
#include "engine/support/GuiItemList.h"
#include "views/base/InstViewBase.h"

// 1109 CInstViewScale
namespace ViewScalePins {
namespace In { enum : int { kView, kFactor }; }
namespace Out { enum : int { kView }; }
}  // namespace ViewScalePins

// 84 CInstViewSection
namespace ViewSectionPins {
namespace In { enum : int { kView, kX, kY, kWidth, kHeight }; }
namespace Out { enum : int { kView }; }
}  // namespace ViewSectionPins

// A point q behind the component is q times the factor in front of it. The factor is |input 1|, 1
// when that is 0 or not finite.
class CInstViewScale : public CInstViewBase, public IGuiItemTransform {
 public:
  CInstViewScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewScale() override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;

  Gdiplus::RectF InnerToOuter(const Gdiplus::RectF& rect) override;
  Gdiplus::RectF OuterToInner(const Gdiplus::RectF& rect) override;

 private:
  float Factor();
  Gdiplus::RectF m_answer;
};

// A point q behind the component is q + (x, y) in front of it; width and height (inputs 3 and 4)
// limit the section only when linked.
class CInstViewSection : public CInstViewBase, public IGuiItemTransform {
 public:
  CInstViewSection(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewSection() override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;

  Gdiplus::RectF InnerToOuter(const Gdiplus::RectF& rect) override;
  Gdiplus::RectF OuterToInner(const Gdiplus::RectF& rect) override;

 private:
  // The offset (x, y); (0, 0) when not finite.
  Gdiplus::PointF Offset(TriggerId id);
  // Width and height limited by the linked size inputs.
  void Limit(Gdiplus::RectF& r, TriggerId id);
  Gdiplus::RectF m_answer;
};
