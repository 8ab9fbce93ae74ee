// The front-panel item editor's overlay as the schematic view paints it over the selected module,
// read back from PNG files by python3: the edge bands with their grips and out-of-bound marks, the
// single selection's outline, corners and alignment buttons, the readout's text and place at two
// zooms, the dashed frame of a multiple selection, the veil around a sub-module's panel, the
// overlay of another module in panel editing, and nothing at all without an editor or when hidden.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "editor/view/SchematicView.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

using Gdiplus::ARGB;
using Gdiplus::Bitmap;
using Gdiplus::PointF;
using Gdiplus::RectF;

ARGB OverlayColour(int id) { return GetSchematicThemeValue(id).m_argb; }

class OverlayTest : public GuiEditTest {
 protected:
  void SetUp() override {
    GuiEditTest::SetUp();
    twtest::UseTestFonts();
    view.SetEngine(engine.get());
    view.SetGuiEditor(&editor);
    pixelsBefore = CAppSettings::Instance().m_showMeasurementsInPixels;
    CAppSettings::Instance().m_showMeasurementsInPixels = true;
  }
  void TearDown() override {
    CAppSettings::Instance().m_showMeasurementsInPixels = pixelsBefore;
    GuiEditTest::TearDown();
  }
  void Zoom(float s) {
    root->SetZoom(s);
    scale = s;
  }
  // Paints the schematic with the shown module selected and writes it as a PNG; returns its path.
  std::string Paint(const std::string& name) {
    const int w = static_cast<int>(60 * scale), h = static_cast<int>(60 * scale);
    Bitmap* bitmap = drawing.NewBitmap(name, w, h, 0xFF000000);
    {
      Gdiplus::Graphics g(bitmap);
      view.DrawSchematicRegion(&g, RectF(0, 0, static_cast<float>(w), static_cast<float>(h)), true);
    }
    const std::string path = twtest::TempDir() + "/" + name + ".png";
    EXPECT_EQ(bitmap->SavePng(path), Gdiplus::Ok);
    return path;
  }
  // The panel's corner in client pixels: the module at (10, 10), its box 2 units left of that, the
  // panel 2 units right of the box, and the panel's content 1 unit inside its frame.
  PointF Corner() const { return PointF(11 * scale, 11 * scale); }
  float scale = 8;
  bool pixelsBefore = true;
  CSchematicView view{nullptr};
  twtest::DrawingCase drawing;
};

// One colour read back from a PNG by python3 ("AARRGGBB" to a value; 0 when missing).
ARGB Hex(const std::map<std::string, std::string>& pixels, const std::string& at) {
  const auto it = pixels.find(at);
  return it == pixels.end() ? 0u : static_cast<ARGB>(std::stoul(it->second, nullptr, 16));
}

std::string Key(float x, float y) {
  return std::to_string(static_cast<int>(std::floor(x))) + "," + std::to_string(static_cast<int>(std::floor(y)));
}

bool Dark(ARGB c) { return ((c >> 16) & 0xFF) < 0x70 && ((c >> 8) & 0xFF) < 0x70 && (c & 0xFF) < 0x70; }
bool Bluish(ARGB c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 0x40; }

// Samples named by where they are, read from one PNG in one go.
class Samples {
 public:
  void Add(const std::string& name, float x, float y) {
    m_points[name] = Key(x, y);
    m_keys.push_back(Key(x, y));
  }
  void Read(const std::string& png) { m_pixels = twtest::ReadPngPixels(png, m_keys); }
  ARGB operator[](const std::string& name) const { return Hex(m_pixels, m_points.at(name)); }
  bool Ok() const { return !m_pixels.empty(); }

 private:
  std::map<std::string, std::string> m_points;
  std::vector<std::string> m_keys;
  std::map<std::string, std::string> m_pixels;
};

// A single selected item with its readout at zooms 8 and 16: the edge bands (the top one snapped,
// the others moved) with an out-of-bound mark beside the item left of the panel, the item's
// outline with its white corners, and its alignment buttons off and on.
TEST_F(OverlayTest, SingleSelectionBandsMarksOutlineAndButtonsAtTwoZooms) {
  CInstCustom* a = AddItem(shown, 3, 2.5f, 10, 8);
  AddItem(shown, 20, 14, 6, 5);
  AddItem(shown, -8, 10, 4, 4);  // wholly left of the panel
  AddItem(shown, -2, 20, 4, 4);  // across the left edge
  AddItem(shown, 44, 34, 3, 3);  // beyond the bottom right corner
  shownPanel->SetPanelFlags(false, 2, true);
  view.SetSelected(CInstHandle(shown), true);
  for (float zoom : {8.0f, 16.0f}) {
    SCOPED_TRACE(zoom);
    Zoom(zoom);
    editor.SetModule(CInstHandle());
    editor.SetModule(CInstHandle(shown));
    ASSERT_TRUE(editor.ClickSelect(At(5, 5, scale), scale));
    for (bool aligned : {false, true}) {
      SCOPED_TRACE(aligned ? "left edge aligned" : "not aligned");
      PanelOf(a)->SetPanelFlags(false, 1, aligned);
      const float s = scale, b = 0.25f * s;
      const PointF c = Corner();
      Samples at;
      at.Add("top band", c.X + 5.5f * s, c.Y - b / 2);
      at.Add("bottom band", c.X + 5.5f * s, c.Y + 30 * s + b / 2);
      at.Add("left band", c.X - b / 2, c.Y + 3 * s);
      at.Add("left band beside the outside item", c.X - b / 2, c.Y + 12 * s);
      at.Add("right band at the same height", c.X + 40 * s + b / 2, c.Y + 12 * s);
      at.Add("left band beside the item across the edge", c.X - b / 2, c.Y + 21 * s);
      at.Add("bottom right corner of the bands", c.X + 40 * s + b / 2, c.Y + 30 * s + b / 2);
      at.Add("right band above that corner", c.X + 40 * s + b / 2, c.Y + 28 * s);
      at.Add("item top edge", c.X + 5.5f * s, c.Y + 2.5f * s);
      at.Add("left button centre", c.X + 3 * s, c.Y + 6.5f * s);
      at.Add("left button disc", c.X + 3 * s, c.Y + (6.5f - 0.6f) * s);
      at.Add("top button centre", c.X + 8 * s, c.Y + 2.5f * s);
      for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
          at.Add("corner " + std::to_string(dx) + std::to_string(dy), c.X + 3 * s + 0.146f * s + dx - 1,
                 c.Y + 2.5f * s + 0.146f * s + dy - 1);
      at.Read(Paint(std::string("single-") + std::to_string(static_cast<int>(s)) + (aligned ? "-aligned" : "")));
      ASSERT_TRUE(at.Ok());
      EXPECT_EQ(at["top band"], OverlayColour(64));
      EXPECT_EQ(at["bottom band"], OverlayColour(65));
      EXPECT_EQ(at["left band"], OverlayColour(65));
      EXPECT_EQ(at["left band beside the outside item"], OverlayColour(66));
      EXPECT_EQ(at["right band at the same height"], OverlayColour(65));
      EXPECT_EQ(at["left band beside the item across the edge"], OverlayColour(65));
      EXPECT_EQ(at["bottom right corner of the bands"], OverlayColour(66));
      EXPECT_EQ(at["right band above that corner"], OverlayColour(65));
      EXPECT_EQ(at["item top edge"], OverlayColour(75));
      // Off: a light disc with a dark arrow pointing left; on, the colours swap and it points right.
      EXPECT_EQ(at["left button centre"], OverlayColour(aligned ? 82 : 80));
      EXPECT_EQ(at["left button disc"], OverlayColour(aligned ? 81 : 79));
      EXPECT_EQ(at["top button centre"], OverlayColour(80));
      bool white = false;
      for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
          white = white || (at["corner " + std::to_string(dx) + std::to_string(dy)] & 0xFFFFFF) >= 0xF0F0F0;
      EXPECT_TRUE(white) << "no white corner arc at the item's top left";
    }
  }
}

// The readout of a selection at (3, 2.5) reads "(24,20) pxl" at zooms 8 and 16 and "(3,2.5) sqr"
// with the pixel unit off: the dark pixels of its box are those of the text drawn alone.
TEST_F(OverlayTest, ReadoutTextAndPlaceAtTwoZoomsInBothUnits) {
  AddItem(shown, 3, 2.5f, 10, 8);
  view.SetSelected(CInstHandle(shown), true);
  struct Row {
    float zoom;
    bool pixels;
    const char* text;
    const char* other;
  };
  for (const Row& r : {Row{8, true, "(24,20) pxl", "(3,2.5) sqr"}, Row{16, true, "(24,20) pxl", "(3,2.5) sqr"},
                       Row{16, false, "(3,2.5) sqr", "(24,20) pxl"}}) {
    SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(static_cast<int>(r.zoom)));
    Zoom(r.zoom);
    CAppSettings::Instance().m_showMeasurementsInPixels = r.pixels;
    editor.SetModule(CInstHandle());
    editor.SetModule(CInstHandle(shown));
    ASSERT_TRUE(editor.ClickSelect(At(5, 5, scale), scale));
    EXPECT_EQ(std::string(editor.ReadoutText(scale).GetString()), r.text);
    const float s = scale;
    // Above the selection: 1.4 units high, 0.5 units apart, 20 units wide.
    const RectF box(Corner().X + 3 * s, Corner().Y + (2.5f - 1.9f) * s, 20 * s, 1.4f * s);
    const int w = static_cast<int>(box.Width), h = static_cast<int>(std::ceil(box.Height)) + 2;
    std::vector<std::string> keys;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) keys.push_back(Key(box.X + x, box.Y - 1 + y));
    const auto painted = twtest::ReadPngPixels(Paint("readout"), keys);
    ASSERT_FALSE(painted.empty());
    // The texts alone, dark on white, in the same place of a box.
    auto reference = [&](const char* text) {
      Bitmap* bitmap = drawing.NewBitmap(std::string("reference ") + text, w, h, 0xFFFFFFFF);
      Gdiplus::Graphics g(bitmap);
      CGraphicsQualityScope quality(&g, true);
      std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(36, 1.2f * s));
      const float fx = box.X - std::floor(box.X), fy = box.Y - std::floor(box.Y - 1);
      DrawTextInRect(&g, RectF(fx, fy, box.Width, box.Height), text, font.get(), 0xFF202020, 0, 0, false);
      return bitmap;
    };
    Bitmap* expected = reference(r.text);
    Bitmap* other = reference(r.other);
    int dark = 0, wrong = 0, wrongOther = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool got = Dark(Hex(painted, Key(box.X + x, box.Y - 1 + y)));
        const bool want = Dark(expected->GetPixel(x, y).GetValue());
        dark += want;
        wrong += got != want;
        wrongOther += got != Dark(other->GetPixel(x, y).GetValue());
      }
    EXPECT_GT(dark, 20);
    // Hinting at a fractional place leaves a few edge pixels apart; the other text differs widely.
    EXPECT_LE(wrong, dark / 8) << "of " << dark << " dark pixels";
    EXPECT_GT(wrongOther, dark / 2) << "of " << dark << " dark pixels";
  }
}

// Two selected items: a dashed frame around both, no alignment buttons, no white corners.
TEST_F(OverlayTest, TwoSelectedItemsGetTheDashedFrameAndNoButtons) {
  Zoom(8);
  AddItem(shown, 3, 2.5f, 10, 8);
  AddItem(shown, 20, 14, 6, 5);
  view.SetSelected(CInstHandle(shown), true);
  editor.SetModule(CInstHandle(shown));
  editor.SelectTouchingRect(RectF(At(1, 1, scale), Gdiplus::SizeF(30 * scale, 20 * scale)), scale, false);
  ASSERT_EQ(editor.GetSelection().size(), 2u);
  const float s = scale;
  const PointF c = Corner();
  Samples at;
  // The frame's top edge between the items, where no item outline runs.
  for (int x = 0; x < 5 * static_cast<int>(s); ++x) at.Add("frame " + std::to_string(x), c.X + 14 * s + x, c.Y + 2.5f * s);
  at.Add("left button centre", c.X + 3 * s, c.Y + 6.5f * s);
  at.Add("left button disc", c.X + 3 * s, c.Y + (6.5f - 0.6f) * s);
  at.Read(Paint("two"));
  ASSERT_TRUE(at.Ok());
  int dashes = 0;
  for (int x = 0; x < 5 * static_cast<int>(s); ++x) dashes += Bluish(at["frame " + std::to_string(x)]);
  EXPECT_GT(dashes, 0);
  EXPECT_LT(dashes, 5 * static_cast<int>(s)) << "the frame is dashed";
  // Where the buttons would be, the item's own outline in the several-selected colour.
  EXPECT_TRUE(Bluish(at["left button centre"]));
  EXPECT_NE(at["left button disc"], OverlayColour(79));
}

// A group over two items gets a dotted frame around both.
TEST_F(OverlayTest, AGroupIsFramedWithADottedLine) {
  Zoom(8);
  CInstWirelessIn* receiver = AddGroupReceiver();
  AddItem(receiver->GetParent(), 2, 2, 6, 6, "", receiver);
  AddItem(receiver->GetParent(), 20, 12, 6, 6, "", receiver);
  engine->UpdateWirelessReceivers();
  view.SetSelected(CInstHandle(shown), true);
  editor.SetModule(CInstHandle(shown));
  ASSERT_EQ(editor.GetGroups().size(), 1u);
  const float s = scale;
  const PointF c = Corner();
  Samples at;
  // The frame's top edge runs at y = 2 from x = 2 to 26; between the items only the frame.
  for (int x = 0; x < 10 * static_cast<int>(s); ++x) at.Add("frame " + std::to_string(x), c.X + 9 * s + x, c.Y + 2 * s);
  at.Read(Paint("group"));
  ASSERT_TRUE(at.Ok());
  int dots = 0;
  for (int x = 0; x < 10 * static_cast<int>(s); ++x) dots += Bluish(at["frame " + std::to_string(x)]);
  EXPECT_GT(dots, 5);
  EXPECT_LT(dots, 10 * static_cast<int>(s) - 5) << "the frame is dotted";
}

// Drilled into a sub-module: the shown panel is veiled outside the sub-panel, the bands are gone.
TEST_F(OverlayTest, ASubPanelIsEditedUnderAVeilWithoutBands) {
  Zoom(8);
  CInstCustom* a = AddItem(shown, 3, 2.5f, 10, 8);
  AddItem(a, 1, 1, 3, 3);
  view.SetSelected(CInstHandle(shown), true);
  const float s = scale;
  const PointF c = Corner();
  Samples at;
  at.Add("shown panel", c.X + 30 * s + 3, c.Y + 25 * s + 3);
  at.Add("top band", c.X + 5.5f * s, c.Y - 1);
  at.Add("inside the sub-panel", c.X + 9 * s + 3, c.Y + 8 * s + 3);
  view.SetGuiEditor(nullptr);
  Samples plain = at;
  plain.Read(Paint("plain"));
  view.SetGuiEditor(&editor);
  editor.SetModule(CInstHandle(shown));
  editor.Rebuild(CInstHandle(a));
  at.Read(Paint("drilled"));
  ASSERT_TRUE(at.Ok() && plain.Ok());
  EXPECT_EQ(at["shown panel"], twtest::SourceOver(OverlayColour(68), plain["shown panel"]));
  EXPECT_EQ(at["top band"], plain["top band"]);
  EXPECT_EQ(at["inside the sub-panel"], plain["inside the sub-panel"]);
}

// Another selected module in panel editing gets an overlay of its own; the window's editor, when
// hidden, paints nothing; without an editor no panel overlay is painted at all.
TEST_F(OverlayTest, OtherModulesInPanelEditingHiddenEditorAndNoEditor) {
  Zoom(8);
  CInstCustom* other = Module(root, 10, 46);
  AddPanel(other)->SetViewRect(false, RectF(0, 0, 10, 6));
  other->SetPanelEditMode(true);
  CInstCustom* locked = Module(root, 30, 46);
  AddPanel(locked)->SetViewRect(false, RectF(0, 0, 10, 6));
  view.SetSelected(CInstHandle(shown), true);
  view.SetSelected(CInstHandle(other), true);
  view.SetSelected(CInstHandle(locked), true);
  editor.SetModule(CInstHandle(shown));
  const float s = scale, b = 0.25f * s;
  const PointF c = Corner();
  // The other modules' panels: same offsets inside their boxes as the shown one's.
  auto topBand = [&](float x, float y) { return PointF((x + 1) * s + 2.5f * s, (y + 1) * s - b / 2); };
  Samples at;
  at.Add("own top band", c.X + 5.5f * s, c.Y - b / 2);
  at.Add("other top band", topBand(10, 46).X, topBand(10, 46).Y);
  at.Add("locked top band", topBand(30, 46).X, topBand(30, 46).Y);
  at.Read(Paint("both"));
  ASSERT_TRUE(at.Ok());
  EXPECT_EQ(at["own top band"], OverlayColour(65));
  EXPECT_EQ(at["other top band"], OverlayColour(65));
  EXPECT_NE(at["locked top band"], OverlayColour(65));

  editor.SetHidden(true);
  Samples hidden = at;
  hidden.Read(Paint("hidden"));
  EXPECT_NE(hidden["own top band"], OverlayColour(65));
  EXPECT_EQ(hidden["other top band"], OverlayColour(65));

  view.SetGuiEditor(nullptr);
  Samples none = at;
  none.Read(Paint("no-editor"));
  EXPECT_EQ(none["own top band"], hidden["own top band"]);
  EXPECT_NE(none["other top band"], OverlayColour(65));
}

}  // namespace
