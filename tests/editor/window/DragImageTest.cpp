// The selection's drag picture headless: the mask colour left out of the picture, a move before the
// drag begins doing nothing, and the pop-up following the window's points with the hot spot under
// them, hidden and shown again while the drag goes on, until the drag ends (or a new image ends it).
#include <gtest/gtest.h>

#include "editor/window/DragImage.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class DragImageTest : public WindowTest {};

TEST_F(DragImageTest, MaskColourIsLeftOutAndThePopupFollows) {
  // Red, the mask grey, transparent (the grey shows through and is left out), a grey off by one.
  Gdiplus::Bitmap source(4, 1, Gdiplus::PixelFormat32bppARGB);
  const Gdiplus::ARGB pixels[4] = {0xFFFF0000, 0xFFC8C8C8, 0x00000000, 0xFFC8C8C9};
  {
    Gdiplus::Rect all(0, 0, 4, 1);
    Gdiplus::BitmapData data{};
    ASSERT_EQ(source.LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data), Gdiplus::Ok);
    for (int x = 0; x < 4; ++x) static_cast<Gdiplus::ARGB*>(data.Scan0)[x] = pixels[x];
    source.UnlockBits(&data);
  }
  CDragImage image(&source);
  ASSERT_NE(image.GetPicture(), nullptr);
  const Gdiplus::ARGB want[4] = {0xFFFF0000, 0, 0, 0xFFC8C8C9};
  for (int x = 0; x < 4; ++x) {
    Gdiplus::Color c;
    image.GetPicture()->GetPixel(x, 0, &c);
    EXPECT_EQ(c.GetValue(), want[x]) << x;
  }

  Open();
  image.DragMove(CPoint(50, 50));
  EXPECT_EQ(image.GetPopup(), nullptr);
  EXPECT_FALSE(image.IsDragging());
  image.Show(true);  // nothing to show before the drag begins
  EXPECT_FALSE(image.IsShown());
  image.BeginDrag(W(), CPoint(2, 1), CPoint(100, 80));
  ASSERT_NE(image.GetPopup(), nullptr);
  EXPECT_TRUE(image.IsDragging());
  EXPECT_TRUE(image.GetPopup()->IsPopup());
  EXPECT_EQ(image.GetPopup()->GetWindowRect().TopLeft(), W()->ClientToScreen(CPoint(98, 79)));
  EXPECT_EQ(image.GetPopup()->GetWindowRect().Size(), CSize(4, 1));
  // Only the pixels left in show: the red one and the grey off by one, each its own run.
  EXPECT_EQ(image.GetPopup()->GetShape(), (std::vector<CRect>{CRect(0, 0, 1, 1), CRect(3, 0, 4, 1)}));
  image.DragMove(CPoint(200, 150));
  EXPECT_EQ(image.GetPopup()->GetWindowRect().TopLeft(), W()->ClientToScreen(CPoint(198, 149)));
  // Hidden, the pop-up stays and still follows; shown again where it was moved to.
  EXPECT_TRUE(image.IsShown());
  image.Show(false);
  ASSERT_NE(image.GetPopup(), nullptr);
  EXPECT_FALSE(image.IsShown());
  EXPECT_FALSE(image.GetPopup()->IsVisible());
  image.DragMove(CPoint(300, 250));
  image.Show(true);
  EXPECT_TRUE(image.IsShown());
  EXPECT_TRUE(image.GetPopup()->IsVisible());
  EXPECT_EQ(image.GetPopup()->GetWindowRect().TopLeft(), W()->ClientToScreen(CPoint(298, 249)));
  image.EndDrag();
  EXPECT_EQ(image.GetPopup(), nullptr);
  EXPECT_FALSE(image.IsDragging());
  // A new image ends a drag in progress.
  image.BeginDrag(W(), CPoint(0, 0), CPoint(10, 10));
  image.SetImage(&source);
  EXPECT_FALSE(image.IsDragging());
  EXPECT_EQ(image.GetPopup(), nullptr);
}

}  // namespace
