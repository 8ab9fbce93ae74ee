/*
 * Runs a camera through the function table that Ximea() returns. An open trigger closes the
 * earlier device, opens the chosen one and marks all linked parameters for sending; a grab wraps
 * the next picture in a bitmap and fires the output. A non-null m_handle means an open device, and
 * grabs and parameters depend on it.
 */
#include "io/vision/InstXimea.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/XimeaApi.h"

namespace XI = XimeaPins;

CInstXimea::CInstXimea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CInstXimea::~CInstXimea() {
  DropFrame();
  if (m_handle && Ximea()) Ximea()->xiCloseDevice(m_handle);
  m_handle = nullptr;
}

DllFamily CInstXimea::GetRequiredDlls() { return kDllXimea; }

Gdiplus::Bitmap* CInstXimea::R2L_GetBitmap(TriggerId, int) { return m_frame ? m_frame->Get() : nullptr; }

bool CInstXimea::TriggerOnLinkChange(int i) {
  CConnectorIn* in = GetInput(i);
  // Only the parameter inputs, which follow kGrab in the enum, react to a new link. Linking an
  // open, close or grab input therefore starts nothing.
  return i > XI::In::kGrab && in && in->HasLinks();
}

// 0 and less give 1; 1, 2 and 4 stay; 3 goes down to 2, and 5 and more to 4.
int CInstXimea::DownsamplingFor(int value) {
  if (value <= 0) return 1;
  if (value == 3) return 2;
  if (value >= 5) return 4;
  return value;
}

void CInstXimea::DropFrame() {
  // The move empties m_frame at once, so R2L_GetBitmap answers null during the firing, while the
  // old bitmap lives until this method ends.
  std::unique_ptr<CMatBitmap> old = std::move(m_frame);
  // Consumers pull again (and get none) before the old bitmap goes.
  if (old) FireOut(this, XI::Out::kFrame, NewTriggerId());
}

void CInstXimea::Close() {
  // The frame goes before the device, because its bitmap may show the library's buffer.
  DropFrame();
  if (m_handle && Ximea()) Ximea()->xiCloseDevice(m_handle);
  m_handle = nullptr;
}

void CInstXimea::Open(TriggerId id) {
  if (!CheckXimeaDll(true, true)) return;
  Close();
  void* handle = nullptr;
  if (Ximea()->xiOpenDevice(static_cast<uint32_t>(InInt(this, XI::In::kDevice, id)), &handle) == 0) m_handle = handle;
  m_applyAll = true;
}

void CInstXimea::L2R_TriggerId(TriggerId id, int i) {
  if (i == XI::In::kOpen || (i == XI::In::kFormat && m_handle)) {
    // A new image format takes a reopened device.
    Open(id);
  } else if (i == XI::In::kClose) {
    Close();
  }
  // Ends here after a close, a failed open, or a trigger while no device is open.
  if (!m_handle) return;
  if (i == XI::In::kGrab) {
    GrabFrame();
    FireOut(this, XI::Out::kFrame, id);
  }
  // Right after an open this sends all linked parameters. After a grab no parameter input matches
  // the trigger.
  ApplyParameters(id, i);
}

void CInstXimea::ApplyParameters(TriggerId id, int i) {
  struct Parameter {
    int input;
    const char* name;
  };
  static constexpr Parameter kParameters[] = {
      {XI::In::kWidth, "width"},       {XI::In::kHeight, "height"}, {XI::In::kFormat, "imgdataformat"},
      {XI::In::kFrameRate, "framerate"}, {XI::In::kExposure, "exposure"}, {XI::In::kGain, "gain"},
      {XI::In::kDownsampling, "downsampling"},
  };
  const XimeaApi* api = Ximea();
  for (const Parameter& p : kParameters) {
    CConnectorIn* in = GetInput(p.input);
    if (!in || !in->HasLinks() || !(i == p.input || m_applyAll)) continue;
    if (p.input == XI::In::kFrameRate || p.input == XI::In::kGain) {
      // The frame rate is read as a whole number but sent as a float, like the gain. In the calls
      // below, 4 is the value's size in bytes, and the last argument is 1 for a float and 0 for an
      // int.
      float value = p.input == XI::In::kGain ? in->GetFloat(id) : static_cast<float>(in->GetInt(id));
      api->xiSetParam(m_handle, p.name, &value, 4, 1);
    } else {
      int value = in->GetInt(id);
      if (p.input == XI::In::kFormat) value = std::clamp(value, 0, 3);
      if (p.input == XI::In::kDownsampling) value = DownsamplingFor(value);
      api->xiSetParam(m_handle, p.name, &value, 4, 0);
    }
  }
  m_applyAll = false;
}

void CInstXimea::GrabFrame() {
  if (!CheckXimeaDll(true, true) || !m_handle) return;
  // The record's size is that of this 64-bit layout.
  XiImage image{};
  image.size = sizeof(XiImage);
  Ximea()->xiGetImage(m_handle, 1000, &image);
  // The record started zeroed, so a null buffer means that no picture came; the previous frame
  // then stays.
  if (!image.bp) return;
  m_frame.reset();
  // Formats 0 to 3 have 1 to 4 bytes a pixel; others are taken as 4.
  const int channels = std::clamp(image.frm, 0, 3) + 1;
  // Widened before multiplying so that large pictures do not overflow 32 bits. 1280 x 1024 with 3
  // channels needs 3,932,160 bytes; a bp_size of 0 skips the comparison below.
  const size_t bytes = static_cast<size_t>(image.width) * image.height * static_cast<size_t>(channels);
  if (image.bp_size != 0 && image.bp_size < bytes) return;  // a buffer too small for its picture
  const CVisionImage pixels = CVisionImage::View(static_cast<int>(image.height), static_cast<int>(image.width), channels,
                                                 image.bp, static_cast<size_t>(image.width) * channels);
  auto frame = std::make_unique<CMatBitmap>();
  frame->Rebuild(pixels);
  if (!frame->Get()) return;
  // One-byte pixels are palette indexes to GDI+, so they need a grey palette to show as
  // brightness.
  if (image.frm == 0) frame->SetGreyPalette();
  m_frame = std::move(frame);
}
