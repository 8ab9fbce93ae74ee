// The selection's drag picture: its mask and its pop-up.
#include "editor/window/DragImage.h"

#include <cstring>

CDragImage::CDragImage(Gdiplus::Bitmap* bitmap) { SetImage(bitmap); }

CDragImage::~CDragImage() { EndDrag(); }

void CDragImage::SetImage(Gdiplus::Bitmap* bitmap) {
  EndDrag();
  m_picture.reset();
  m_bitmap = bitmap;
  m_width = bitmap ? static_cast<int>(bitmap->GetWidth()) : 0;
  m_height = bitmap ? static_cast<int>(bitmap->GetHeight()) : 0;
  if (m_width <= 0 || m_height <= 0) return;
  // The bitmap over the mask colour; then that colour, wherever it shows, is left out.
  m_picture = std::make_unique<Gdiplus::Bitmap>(m_width, m_height, Gdiplus::PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(m_picture.get());
    Gdiplus::SolidBrush background{Gdiplus::Color(kMaskColour)};
    g.FillRectangle(&background, 0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height));
    g.DrawImage(bitmap, Gdiplus::RectF(0, 0, static_cast<float>(m_width), static_cast<float>(m_height)));
  }
  Gdiplus::Rect all(0, 0, m_width, m_height);
  Gdiplus::BitmapData data{};
  if (m_picture->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                          Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return;
  // The pop-up is opaque: it shows only the runs of pixels the mask colour left, so that the
  // screen shows through the rest.
  m_shape.clear();
  for (int y = 0; y < m_height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    int runStart = -1;
    for (int x = 0; x <= m_width; ++x) {
      const bool shown = x < m_width && (row[x] & 0x00FFFFFF) != (kMaskColour & 0x00FFFFFF) && (row[x] >> 24) >= 0x80;
      if (x < m_width && !shown) row[x] = 0;
      if (shown && runStart < 0) runStart = x;
      if (!shown && runStart >= 0) {
        m_shape.emplace_back(runStart, y, x, y + 1);
        runStart = -1;
      }
    }
  }
  m_picture->UnlockBits(&data);
}

CRect CDragImage::PopupRect(CPoint point) const {
  const CPoint at = m_window->ClientToScreen(point) - m_hotSpot;
  return CRect(at.x, at.y, at.x + m_width, at.y + m_height);
}

void CDragImage::BeginDrag(Window* window, CPoint hotSpot, CPoint point) {
  EndDrag();
  if (!Window::IsWindow(window) || !m_picture) return;
  m_window = window;
  m_hotSpot = hotSpot;
  WindowCreateParams params;
  params.popup = true;
  params.owner = window;
  params.rect = PopupRect(point);
  m_popup = Window::Create(params, this);
  // A picture without one opaque pixel shows nothing rather than the whole pop-up.
  if (m_popup) m_popup->SetShape(m_shape.empty() ? std::vector<CRect>{CRect()} : m_shape);
  m_dragging = true;
}

void CDragImage::DragMove(CPoint point) {
  if (!Window::IsWindow(m_window) || !GetPopup()) return;
  m_popup->Move(PopupRect(point));
}

void CDragImage::Show(bool show) {
  if (Window* popup = GetPopup()) popup->Show(show);
}

void CDragImage::EndDrag() {
  if (Window* popup = GetPopup()) popup->Destroy();
  m_popup = nullptr;
  m_window = nullptr;
  m_dragging = false;
}

void CDragImage::OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) {
  if (m_picture) g.DrawImage(m_picture.get(), 0.0f, 0.0f);
}
