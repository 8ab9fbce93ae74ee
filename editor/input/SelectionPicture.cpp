// The selection picture command and the toolbox match of the selection's kinds.
#include "editor/input/SelectionPicture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/synth/Synth.h"
#include "platform/base/ProcessValues.h"
#include "platform/ui/transfer/Clipboard.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

using Gdiplus::RectF;

namespace SelectionPicture {

namespace {
// Highest suffix tried, so with the plain name at most 100001 names are tested before giving up.
constexpr int kMaxClippingNumber = 100000;
constexpr float kMarginUnits = 4.0f;
}  // namespace

// Letter order does not matter and C changes nothing: "CD" sets both flags, "CF" only saves, "C"
// alone leaves both off.
SVariant VariantOfLetters(const CString& letters) {
  const std::string s = letters.GetString();
  auto held = [&s](char c) { return s.find(c) != std::string::npos; };
  SVariant v;
  v.keepMarks = held('X') || held('D');
  v.save = held('D') || held('F');
  return v;
}

// With g 8, x 101 and width 50, x snaps to 104 and the width to 48; the margin of 32 then gives 72
// to 184 before the cut. Position and width are rounded separately, so the far edge need not be
// the grid line nearest to the true one.
CRect PictureArea(float x, float y, float width, float height, float g, const CRect& client) {
  // The negated test also refuses NaN, for which every comparison is false.
  if (!(g > 0.0f)) return CRect();
  const float m = std::floor(g) * kMarginUnits;
  const float left = std::round(x / g) * g - m, top = std::round(y / g) * g - m;
  const float w = std::round(width / g) * g + 2 * m, h = std::round(height / g) * g + 2 * m;
  // Cut to the client area first: at a large zoom the whole selection could need gigabytes.
  const float l = std::max(left, static_cast<float>(client.left)), t = std::max(top, static_cast<float>(client.top));
  const float r = std::min(left + w, static_cast<float>(client.right)), b = std::min(top + h, static_cast<float>(client.bottom));
  if (!(r > l) || !(b > t)) return CRect();
  return CRect(static_cast<int>(std::lround(l)), static_cast<int>(std::lround(t)), static_cast<int>(std::lround(r)),
               static_cast<int>(std::lround(b)));
}

CString ClippingBaseName(const CString& schematicPath) {
  std::string name = schematicPath.GetString();
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // Just the last extension goes: "/songs/Bass.v2.abc" gives "Bass.v2 clip", and an empty path
  // ends as "clip" once trimmed.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += " clip";
  std::string clean;
  for (char c : name) {
    // Unsigned, because a plain char can be negative for bytes above 0x7F, and the test against
    // 0x20 would then drop the letters of UTF-8 names.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string("\\/:*?\"<>|").find(c) != std::string::npos) continue;
    clean += c;
  }
  // Runs after the filter, since dropping a character can join two dots: "a.:.b" arrives here as
  // "a..b" and leaves as "ab".
  for (size_t at; (at = clean.find("..")) != std::string::npos;) clean.erase(at, 2);
  const size_t first = clean.find_first_not_of(" ."), last = clean.find_last_not_of(" .");
  clean = first == std::string::npos ? std::string("clip") : clean.substr(first, last - first + 1);
  return CString(clean.c_str());
}

CString WriteNewClipping(const CString& folder, const CString& base, const std::vector<uint8_t>& bytes) {
  if (folder.IsEmpty() || base.IsEmpty()) return CString();
  for (int n = 0; n <= kMaxClippingNumber; ++n) {
    std::string path = std::string(folder.GetString()) + "/" + base.GetString();
    if (n > 0) path += "-" + std::to_string(n);
    path += ".png";
    // O_EXCL makes the test for a free name and the creation one step, so another process cannot
    // take the name in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return CString();
    }
    // One write may take only part of the bytes, so the loop resumes at the offset reached; an
    // interrupted call is repeated.
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<size_t>(wrote);
    }
    // Some file systems report a failed write only at close, so its result counts too; an
    // incomplete file is removed.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) {
      ::unlink(path.c_str());
      return CString();
    }
    return CString(path.c_str());
  }
  return CString();
}

}  // namespace SelectionPicture

CString CSchematicWnd::CopySelectionPictureFromKeys() {
  const WindowSystem& system = WindowSystem::Instance();
  CString letters;
  for (char c : {'C', 'X', 'D', 'F'})
    if (system.IsKeyDown(static_cast<UINT>(c))) letters += c;
  return CopySelectionPicture(letters, system.IsKeyDown(VK_CONTROL));
}

CString CSchematicWnd::CopySelectionPicture(const CString& lettersHeld, bool ctrlHeld) {
  if (m_view.GetSelection().empty() || !Window::IsWindow(m_hWnd)) return CString();
  const SelectionPicture::SVariant variant = SelectionPicture::VariantOfLetters(lettersHeld);
  const float g = m_view.GetGridSize();
  RectF bounds;
  if (variant.keepMarks) {
    bounds = m_view.SchematicRectToClient(m_view.GetOverlayBounds(!ctrlHeld));
    if (!m_windowBuffer.HasBitmap()) RenderWindowBuffer();
  } else {
    // The bounds are measured before the selection is cleared, because they depend on it; the
    // selection is not put back afterwards.
    bounds = m_view.SchematicRectToClient(m_view.GetSelectionBounds(!ctrlHeld, true, !ctrlHeld));
    // The picture shows no selection marks.
    m_view.ClearSelection(true);
    m_view.ClearFollowState();
    RedrawAll();
  }
  const CRect area = SelectionPicture::PictureArea(bounds.X, bounds.Y, bounds.Width, bounds.Height, g, GetClientCRect());
  if (area.IsRectEmpty()) return CString();
  const int w = area.Width(), h = area.Height();
  Gdiplus::Bitmap picture(w, h, Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics graphics(&picture);
    // Shifts client coordinates so that the area's corner lands on 0, 0: with left 72, client x 80
    // is drawn at 8.
    graphics.TranslateTransform(static_cast<float>(-area.left), static_cast<float>(-area.top));
    // The engine is locked only while the window buffer is drawn; the block ends the lock before
    // the file and clipboard work.
    CEngineLock lock(m_view.GetEngine());
    if (m_windowBuffer.HasBitmap()) {
      const Gdiplus::Rect clip(area.left, area.top, w, h);
      m_windowBuffer.DrawTo(&graphics, &clip);
    }
  }
  CString written;
  if (variant.save) {
    const CString documents = GetDocumentsFolder();
    if (!documents.IsEmpty()) {
      const CString folder = documents + "/" + GetProductName() + "/Clippings";
      CreateFolderPath(folder);
      CSynth* engine = m_view.GetEngine();
      // A failed save leaves the result empty, yet the clipboard is still filled below, so an
      // empty result says nothing about the clipboard.
      written = SelectionPicture::WriteNewClipping(
          folder, SelectionPicture::ClippingBaseName(engine ? engine->GetSchematicPath() : CString()),
          picture.SaveToPngMemory());
    }
  }
  // The clipboard's copy stands on white.
  Gdiplus::Bitmap onWhite(w, h, Gdiplus::PixelFormat32bppARGB);
  {
    Gdiplus::Graphics graphics(&onWhite);
    graphics.Clear(Gdiplus::Color(0xFFFFFFFFu));
    graphics.DrawImage(&picture, 0.0f, 0.0f);
  }
  Gdiplus::BitmapData bits{};
  const Gdiplus::Rect all(0, 0, w, h);
  if (onWhite.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &bits) == Gdiplus::Ok) {
    std::vector<uint32_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      // Stride is the distance between rows in bytes and may exceed w * 4 or be negative, so each
      // row is found by it and copied into an array without gaps.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits.Scan0) + static_cast<ptrdiff_t>(y) * bits.Stride);
      std::copy(row, row + w, rows.begin() + static_cast<ptrdiff_t>(y) * w);
    }
    onWhite.UnlockBits(&bits);
    Clipboard::SetBitmap(w, h, rows.data(), onWhite.SaveToPngMemory());
  }
  return written;
}
