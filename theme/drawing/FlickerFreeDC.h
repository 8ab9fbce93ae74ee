#pragma once
// A device context that double-buffers painting: it lives for one paint handler, paints into a
// bitmap of its area (filled first with the target's background colour) and copies that bitmap
// to the target in one operation when it goes. Logical coordinates stay those of the target.
#include "platform/base/Geometry.h"
#include "platform/ui/controls/DeviceContext.h"

class CFlickerFreeDC : public CDC {
 public:
  // area: in the target's logical units; the target's clip box when null.
  explicit CFlickerFreeDC(CDC* target, const CRect* area = nullptr);
  ~CFlickerFreeDC();
  CFlickerFreeDC(const CFlickerFreeDC&) = delete;
  CFlickerFreeDC& operator=(const CFlickerFreeDC&) = delete;

  const CRect& GetArea() const { return m_area; }

 private:
  CDC* m_target;
  CRect m_area;
  CBitmap m_buffer;
  CBitmap* m_previous = nullptr;
};
