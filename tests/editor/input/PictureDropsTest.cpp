// Pictures dropped onto the schematic window headless: picture files (any letter case), a PNG
// dragged from another program and a bitmap dragged inside the process each become the toolbox's
// "Bitmap" system module, its picture component holding the picture and the module sized to it,
// as one undoable step. A picture that does not load, or a toolbox without that module (or no
// toolbox), leaves nothing behind, while the other files of the drop still go in.
#include <filesystem>
#include <fstream>

#include "catalogue/PrimitiveFactory.h"
#include "editor/input/SchematicDrops.h"
#include "engine/runtime/BitmapPool.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/base/Folders.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "tests/support/TestSupport.h"
#include "views/pictures/BitmapFormats.h"
#include "views/pictures/InstBitmapFile.h"

namespace fs = std::filesystem;

namespace {

// A 32-bit picture whose top row is red and the rest blue.
std::unique_ptr<Gdiplus::Bitmap> TwoColourPicture(int width, int height) {
  auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->SetPixel(x, y, Gdiplus::Color(y == 0 ? 0xFFFF0000 : 0xFF0000FF));
  return picture;
}

class PictureDropsTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    folder = twtest::MakeTempSubdir("PictureDrops");
    SetApplicationFolder(folder.c_str());
    fs::create_directories(folder + "/Modules/System");
    Open();
    wnd->SetToolbox(toolbox.get());
    // The system module "Bitmap": its picture component sits inside a sub-module after another
    // component, so the search has to go down.
    CInstCustom* made = Module(root, 0, 0);
    Add(made, new CInstModuleGui(1191, engine.get(), made, 0, 0));  // its front panel shows the picture
    Value(made, 0, 0);
    CInstCustom* inner = Module(made, 4, 0);
    Add(inner, CreatePrimitive(105, engine.get(), inner, 0, 0));
    const std::string path = folder + "/Modules/System/Bitmap.dav";
    {
      CModule module("Bitmap", made);
      ASSERT_TRUE(module.SaveAs(path.c_str()));
    }
    CInstHandle(made).RemoveFromParent();
    delete made;
    bitmapItem = new CModule();
    ASSERT_TRUE(bitmapItem->Load(path.c_str()));
    toolbox->AppendCatalogueItem(new CGOToolboxItem(toolbox.get(), bitmapItem));
  }
  void TearDown() override {
    SetApplicationFolder("");
    ToolboxTest::TearDown();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string PictureFile(const std::string& name, int width, int height) {
    const std::string path = folder + "/" + name;
    EXPECT_EQ(TwoColourPicture(width, height)->SavePng(path), Gdiplus::Ok);
    return path;
  }
  std::string TextFile(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<CInst*> Children() const { return root->GetContents()->GetChildren(); }
  size_t Steps() const { return wnd->GetUndoStack().GetDone().size(); }
  // The picture held by a dropped Bitmap module, or null.
  Gdiplus::Bitmap* PictureOf(CInst* module) const {
    CInstBitmapFile* holder = SchematicDrops::FirstPictureComponent(module);
    return holder && holder->GetEntry() ? holder->GetEntry()->GetWorkingBitmap() : nullptr;
  }
  Gdiplus::SizeF SizeOf(CInst* module) const {
    const Gdiplus::RectF r = CInstHandle(module).GetScaledRect(1.0f);
    return Gdiplus::SizeF(r.Width, r.Height);
  }

  std::string folder;
  CModule* bitmapItem = nullptr;
};

// Picture files of every accepted extension and letter case: one Bitmap module each, sized to the
// picture (grid units of 8 pixels, at most 64 x 43 at the picture's proportions, plus 6 x 2), its
// own step, selected, and gone again with undo.
TEST_F(PictureDropsTest, PictureFilesBecomeBitmapModulesFittedToThePicture) {
  struct Case {
    const char* name;
    int width, height;
    float w, h;  // the module's size in grid units with the 6 x 2 around the picture
  };
  const Case cases[] = {
      {"a.png", 40, 24, 11, 5},        // 5 x 3 units
      {"b.PNG", 800, 200, 70, 18},     // 100 x 25 -> 64 x 16
      {"c.Png", 160, 800, 15, 45},     // 20 x 100 -> 8.6 x 43; whole units, rounded up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = PictureFile(c.name, c.width, c.height);
    const size_t before = Children().size(), steps = Steps();
    HeadlessInput::FileDragOver(W(), CPoint(240, 160), {file});
    HeadlessInput::FileDrop(W(), CPoint(240, 160), {file});
    ASSERT_EQ(Children().size(), before + 1);
    CInst* dropped = Children().back();
    ASSERT_NE(PictureOf(dropped), nullptr);
    EXPECT_EQ(static_cast<int>(PictureOf(dropped)->GetWidth()), c.width);
    EXPECT_EQ(static_cast<int>(PictureOf(dropped)->GetHeight()), c.height);
    EXPECT_NEAR(SizeOf(dropped).Width, c.w, 0.05f);
    EXPECT_NEAR(SizeOf(dropped).Height, c.h, 0.05f);
    EXPECT_NEAR(dropped->GetX(), 240 / 8, 1);
    EXPECT_NEAR(dropped->GetY(), 160 / 8, 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(wnd->GetView().GetSelection(), HandleList{CInstHandle(dropped)});
  }
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(Children().size(), 2u);
}

// a.rmo, b.png and c.doc: the module and the picture go in, c.doc is ignored. A picture that does
// not load leaves nothing and takes no step; the module file beside it still goes in.
TEST_F(PictureDropsTest, AMixedDropTakesModuleAndPictureAndAnUnreadablePictureLeavesNothing) {
  // A module file in the raw form: a leading number, the file version, the module's record.
  const std::string rmo = folder + "/a.rmo";
  {
    CInstCustom* source = Module(root, 70, 50);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(CModule::kVersion);
    ar << static_cast<int32_t>(0) << static_cast<int16_t>(CModule::kVersion);
    source->Save(ar);
    ar.Close();
    const std::vector<uint8_t> bytes = file.Bytes();
    std::ofstream(rmo, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CInstHandle(source).RemoveFromParent();
    delete source;
  }
  const std::string png = PictureFile("b.png", 16, 16), doc = TextFile("c.doc", "words");
  HeadlessInput::FileDrop(W(), CPoint(300, 200), {rmo, png, doc});
  ASSERT_EQ(Children().size(), 2u);
  int pictures = 0;
  for (CInst* child : Children()) pictures += PictureOf(child) ? 1 : 0;
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(Steps(), 2u);

  const std::string bad = TextFile("d.jpg", "not a picture"), missing = folder + "/e.gif";
  HeadlessInput::FileDrop(W(), CPoint(500, 300), {bad, missing, rmo});
  EXPECT_EQ(Children().size(), 3u);
  EXPECT_EQ(Steps(), 3u);
  EXPECT_EQ(PictureOf(Children().back()), nullptr);  // the module from a.rmo
}

// Without the "Bitmap" system module, or without a toolbox, pictures are not taken; module and text
// files still are.
TEST_F(PictureDropsTest, NoBitmapModuleNoPicture) {
  const std::string png = PictureFile("a.png", 16, 16), txt = TextFile("b.txt", "text");
  DragData bitmap;
  bitmap.formats[CSchematicDropTarget::PngFormat()] = EncodeImage(TwoColourPicture(8, 8).get(), "png");
  // A module named "Bitmap" that is not a system module does not count either.
  toolbox->RemoveCatalogueItem(toolbox->GetCatalogue().front());
  AddModuleItem("Bitmap");
  for (bool attached : {true, false}) {
    SCOPED_TRACE(attached);
    wnd->SetToolbox(attached ? toolbox.get() : nullptr);
    const size_t before = Children().size();
    HeadlessInput::FileDrop(W(), CPoint(300, 200), {png, txt});
    EXPECT_EQ(Children().size(), before + 1);
    EXPECT_EQ(PictureOf(Children().back()), nullptr);
    EXPECT_FALSE(wnd->OnDrop(*W(), bitmap, DROPEFFECT_COPY, CPoint(300, 200)));
    EXPECT_EQ(Children().size(), before + 1);
  }
}

// A PNG dragged from another program (image/png) and a bitmap dragged inside the process: each a
// Bitmap module holding the picture, rows the right way up; damaged pictures add nothing.
TEST_F(PictureDropsTest, DroppedPicturesBecomeBitmapModules) {
  FileDragInfo info;
  info.client = CPoint(200, 200);
  info.hasPng = true;
  info.png = EncodeImage(TwoColourPicture(24, 16).get(), "png");
  SendFileDrag(W(), FileDragStep::Over, info);
  SendFileDrag(W(), FileDragStep::Dropped, info);
  ASSERT_EQ(Children().size(), 1u);
  Gdiplus::Bitmap* picture = PictureOf(Children().back());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 24u);
  EXPECT_NEAR(SizeOf(Children().back()).Width, 9, 0.05f);  // 3 + 6
  EXPECT_NEAR(SizeOf(Children().back()).Height, 4, 0.05f);  // 2 + 2
  EXPECT_EQ(Steps(), 1u);

  // A 32-bit DIB of 3 x 2 pixels, rows bottom-up: the top row (stored last) red, the other blue.
  auto dib = [](int width, int height, uint16_t bits) {
    std::vector<uint8_t> block(40, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) block[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, static_cast<uint32_t>(width), 4);
    put(8, static_cast<uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, bits, 2);
    const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    for (int y = 0; y < std::abs(height); ++y) {
      std::vector<uint8_t> row(stride, 0);
      for (int x = 0; x < width; ++x) {
        uint8_t* p = row.data() + static_cast<size_t>(x) * bits / 8;
        if (y == std::abs(height) - 1) p[2] = 0xFF; else p[0] = 0xFF;  // B, G, R
      }
      block.insert(block.end(), row.begin(), row.end());
    }
    return block;
  };
  for (uint16_t bits : {uint16_t{32}, uint16_t{24}}) {
    SCOPED_TRACE(bits);
    DragData data;
    data.formats[CF_BITMAP] = dib(3, 2, bits);
    const size_t before = Children().size();
    EXPECT_TRUE(wnd->OnDrop(*W(), data, DROPEFFECT_COPY, CPoint(400, 300)));
    ASSERT_EQ(Children().size(), before + 1);
    Gdiplus::Bitmap* held = PictureOf(Children().back());
    ASSERT_NE(held, nullptr);
    Gdiplus::Color top, bottom;
    held->GetPixel(1, 0, &top);
    held->GetPixel(1, 1, &bottom);
    EXPECT_EQ(top.GetValue(), 0xFFFF0000u);
    EXPECT_EQ(bottom.GetValue(), 0xFF0000FFu);
  }
  const size_t before = Children().size(), steps = Steps();
  DragData cut;
  cut.formats[CF_BITMAP] = dib(3, 2, 32);
  cut.formats[CF_BITMAP].resize(50);  // rows missing
  EXPECT_FALSE(wnd->OnDrop(*W(), cut, DROPEFFECT_COPY, CPoint(400, 300)));
  DragData huge;
  huge.formats[CF_BITMAP] = dib(1, 1, 32);
  huge.formats[CF_BITMAP][7] = 0x7F;  // a width above two thousand million
  EXPECT_FALSE(wnd->OnDrop(*W(), huge, DROPEFFECT_COPY, CPoint(400, 300)));
  DragData notPng;
  notPng.formats[CSchematicDropTarget::PngFormat()] = {'n', 'o', 'p', 'e'};
  EXPECT_FALSE(wnd->OnDrop(*W(), notPng, DROPEFFECT_COPY, CPoint(400, 300)));
  EXPECT_EQ(Children().size(), before);
  EXPECT_EQ(Steps(), steps);
}

}  // namespace
