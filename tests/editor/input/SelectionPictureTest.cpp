// The selection picture headless: its area in whole grid units with a margin of four, cut to the
// client area; the clipping names and files (never over a file or through a link); the variants
// by the letters held, with the picture on the clipboard and among the clippings.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "editor/input/SelectionPicture.h"
#include "platform/base/ProcessValues.h"
#include "platform/ui/transfer/Clipboard.h"
#include "plugin/base/Folders.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

TEST(SelectionPictureArea, WholeGridUnitsWithAMarginCutToTheClient) {
  const CRect client(0, 0, 800, 600);
  struct Case {
    float x, y, w, h, g;
    CRect area;
  };
  const Case cases[] = {
      // x 13 -> 16, y 21 -> 24, width 30 -> 32, height 17 -> 16; grown by 32 and cut at 0.
      {13, 21, 30, 17, 8, CRect(0, 0, 80, 72)},
      {100, 100, 40, 40, 8, CRect(72, 72, 176, 176)},
      // g 8.5: positions in multiples of 8.5, the margin in whole pixels (4 x 8).
      {100, 100, 40, 40, 8.5f, CRect(70, 70, 177, 177)},
      // At a large zoom only the client area is allocated.
      {-5000, -5000, 200000, 200000, 200, CRect(0, 0, 800, 600)},
      {2000, 100, 40, 40, 8, CRect()},
  };
  for (const Case& c : cases) {
    const CRect a = SelectionPicture::PictureArea(c.x, c.y, c.w, c.h, c.g, client);
    EXPECT_EQ(a, c.area) << c.x << "," << c.y << " g " << c.g << ": " << a.left << "," << a.top << "," << a.right
                         << "," << a.bottom;
  }
}

TEST(SelectionPictureNames, BaseNamesAreSafe) {
  struct Case {
    const char* path;
    const char* base;
  };
  const Case cases[] = {
      {"C:\\songs\\My Synth.twq", "My Synth clip"},
      {"/home/u/a.b.twq", "a.b clip"},
      {"../../etc/passwd", "passwd clip"},
      {"x/..evil.twq", "evil clip"},
      {"/t/we<i>rd:na|me?*\".twq", "weirdname clip"},
      {"/t/tab\tname.twq", "tabname clip"},
      {"..\\..\\", "clip"},
      {"", "clip"},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectionPicture::ClippingBaseName(c.path), c.base) << c.path;
}

// New files are numbered past taken names; a link standing where a name is free is no way in.
TEST(SelectionPictureNames, ClippingFilesAreNewFiles) {
  char pattern[] = "/tmp/tw-clip-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string outside = folder + "/outside";
  std::ofstream(outside) << "keep";
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/s clip-2.png").c_str()), 0);
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_EQ(SelectionPicture::WriteNewClipping(folder.c_str(), "s clip", bytes), (folder + "/s clip.png").c_str());
  EXPECT_EQ(SelectionPicture::WriteNewClipping(folder.c_str(), "s clip", bytes), (folder + "/s clip-1.png").c_str());
  EXPECT_EQ(SelectionPicture::WriteNewClipping(folder.c_str(), "s clip", bytes), (folder + "/s clip-3.png").c_str());
  std::ifstream kept(outside);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(SelectionPicture::WriteNewClipping("", "s clip", bytes), "");
  EXPECT_EQ(SelectionPicture::WriteNewClipping((folder + "/missing").c_str(), "s clip", bytes), "");
  for (const char* name : {"/s clip.png", "/s clip-1.png", "/s clip-2.png", "/s clip-3.png", "/outside"})
    std::remove((folder + name).c_str());
  rmdir(folder.c_str());
}

class SelectionPictureTest : public WindowTest {
 protected:
  std::string Clippings() const {
    return std::string(GetDocumentsFolder().GetString()) + "/" + GetProductName() + "/Clippings";
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
};

// C: no marks, the selection goes, nothing saved; X: marks and selection stay; D: marks stay and
// the file is saved; F: saved without marks. The clipboard's picture and the file have the same
// size, whole grid units with a margin of four on each side.
TEST_F(SelectionPictureTest, VariantsByTheLettersHeld) {
  engine->SetSchematicPath("/songs/Pad.twq");
  ValueInst* a = Value(root, 10, 10);
  Open();
  const std::string first = Clippings() + "/Pad clip.png", second = Clippings() + "/Pad clip-1.png";
  std::remove(first.c_str());
  std::remove(second.c_str());
  auto select = [&] {
    wnd->GetView().ClearSelection();
    wnd->GetView().SetSelected(CInstHandle(a), true);
    wnd->RedrawAll();
  };
  auto clipboardSize = [] {
    int w = 0, h = 0;
    EXPECT_TRUE(Clipboard::GetBitmapSize(&w, &h));
    return std::pair<int, int>(w, h);
  };
  // Nothing selected: nothing happens.
  Clipboard::Clear();
  EXPECT_EQ(wnd->CopySelectionPicture("C", false), "");
  EXPECT_FALSE(Clipboard::IsFormatAvailable(CF_BITMAP));

  select();
  EXPECT_EQ(wnd->CopySelectionPicture("C", false), "");
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  const auto plain = clipboardSize();
  EXPECT_EQ(plain.first % 8, 0);
  EXPECT_EQ(plain.second % 8, 0);
  EXPECT_GE(plain.first, 8 * 8);
  EXPECT_FALSE(Exists(first));

  select();
  EXPECT_EQ(wnd->CopySelectionPicture("X", false), "");
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 1u);
  const auto marked = clipboardSize();
  // The marks' bounds hold the action bar, wider than the component.
  EXPECT_GE(marked.second, plain.second);

  EXPECT_EQ(wnd->CopySelectionPicture("D", false), first.c_str());
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 1u);
  auto file = Gdiplus::Bitmap::FromFile(first);
  ASSERT_TRUE(file && file->IsValid());
  const std::pair<int, int> fileSize(int(file->GetWidth()), int(file->GetHeight()));
  EXPECT_EQ(fileSize, clipboardSize());

  EXPECT_EQ(wnd->CopySelectionPicture("F", false), second.c_str());
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  EXPECT_EQ(clipboardSize(), plain);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

}  // namespace
