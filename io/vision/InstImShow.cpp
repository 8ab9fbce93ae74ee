/*
 * Shows the image from input 0 in a window chosen by the name input. A trigger pulls image and
 * name, finds or makes the CImageWindow in a process-wide map, keeps the image in m_image and
 * passes it to the window. The window converts it into pixels of its own, which OnPaint draws
 * whenever the window layer asks. The output offers m_image once something has been shown, and
 * FindImageWindow looks in the same map.
 */
#include "io/vision/InstImShow.h"

#include <map>
#include <memory>

#include "engine/component/ConnectorIn.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/MatBitmap.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/ui/window/Window.h"

namespace IS = ImShowPins;

namespace {

// One window per name: paints a copy of the last image shown in it.
class CImageWindow : public IWindowHandler {
 public:
  // Grey and colour images are shown as 32-bit pixels, opaque; four channels as they are.
  void Show(const std::string& name, const CVisionImage& image) {
    const int channels = image.Channels();
    if (channels == 2) return;
    m_picture = CVisionImage(image.Rows(), image.Cols(), 4);
    for (int y = 0; y < image.Rows(); ++y) {
      const uint8_t* from = image.Row(y);
      uint8_t* to = m_picture.Row(y);
      for (int x = 0; x < image.Cols(); ++x, from += channels, to += 4) {
        to[0] = from[0];
        // A single channel is repeated into all three colours: a grey value of 90 becomes 90, 90,
        // 90, 255.
        to[1] = from[channels == 1 ? 0 : 1];
        to[2] = from[channels == 1 ? 0 : 2];
        to[3] = channels == 4 ? from[3] : 0xFF;
      }
    }
    m_bitmap.Rebuild(m_picture);
    // The first image, or one that arrives when the old window no longer exists, gets a new window
    // of its own size. An existing window keeps its size and is only repainted.
    if (!Window::IsWindow(m_window)) {
      WindowCreateParams params;
      params.title = name;
      params.rect = CRect(0, 0, image.Cols(), image.Rows());
      m_window = Window::Create(params, this);
    }
    if (m_window) {
      m_window->Invalidate();
      m_window->UpdateWindow();
    }
  }
  void OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) override {
    if (Gdiplus::Bitmap* bitmap = m_bitmap.Get()) graphics.DrawImage(bitmap, 0.0f, 0.0f);
  }
  Window* Get() const { return Window::IsWindow(m_window) ? m_window : nullptr; }

 private:
  Window* m_window = nullptr;
  // Declared before m_bitmap and so destroyed after it: the bitmap can show this memory without a
  // copy.
  CVisionImage m_picture;
  CMatBitmap m_bitmap;
};

// The windows stay open for the process's life, as named windows do.
std::map<std::string, std::unique_ptr<CImageWindow>>& Windows() {
  // Allocated once and not deleted, so no destructor runs for the map or its windows when the
  // process exits.
  static auto* windows = new std::map<std::string, std::unique_ptr<CImageWindow>>;
  return *windows;
}

}  // namespace

// Null also for a known name whose window no longer exists.
Window* FindImageWindow(const std::string& name) {
  auto found = Windows().find(name);
  return found == Windows().end() ? nullptr : found->second->Get();
}

CInstImShow::CInstImShow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

DllFamily CInstImShow::GetRequiredDlls() { return kDllOpenCV; }
bool CInstImShow::TriggerOnLinkChange(int) { return false; }
CVisionImage* CInstImShow::R2L_GetMat(TriggerId, int) { return m_shown ? &m_image : nullptr; }

void CInstImShow::L2R_TriggerId(TriggerId id, int i) {
  if (i != IS::In::kImage) return;
  CConnectorIn* in = GetInput(IS::In::kImage);
  CVisionImage* mat = in ? in->R2L_GetMat(id) : nullptr;
  const std::string name = Cp1252ToUtf8(InString(this, IS::In::kName, id).GetString());
  // m_kept latches: once the library check has passed, later triggers skip it.
  if (!m_kept && GetSynth() && CheckOpenCVDlls(true, true)) m_kept = true;
  if (!mat || mat->Empty() || !m_kept) return;
  if (mat->Channels() == 2) return;  // an image of two channels cannot be shown
  // Looking a name up with [] adds it to the map, so the checks above come first: a rejected image
  // leaves no entry behind and fires nothing.
  std::unique_ptr<CImageWindow>& window = Windows()[name];
  if (!window) window = std::make_unique<CImageWindow>();
  m_image = *mat;
  m_shown = true;
  window->Show(name, m_image);
  FireOut(this, IS::Out::kImage, id);
}
