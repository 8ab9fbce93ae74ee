// The colour component and the colour converters on a real engine: conversions checked against
// python3 colorsys tables, the stored record against a python3-written one, the swatch and alpha
// slider editing through the colour-dialog recorder and an undo stack, and the body's pixels.
#include <fstream>
#include <sstream>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/dialogs/ColorDialog.h"
#include "tests/support/TestSupport.h"
#include "tests/views/DialogTestKit.h"
#include "theme/themes/Theme.h"
#include "views/values/ColorConversions.h"
#include "views/values/InstColor.h"

namespace {

// Most converter tests build a component with Make, link ViewProbe sources to its inputs, then
// pull results with R2L_ calls or push a trigger and read what an OutputRecorder caught. Changing
// a probe's field alters the next answer without relinking, because the pulls here carry a new id
// from NewId(). ColourComponentTest adds a schematic window, undo hooks and a dialog recorder, so
// that mouse events can be followed through to the stored colour, the undo count and the fired
// trigger. FixtureLines feeds the table tests; a file that cannot be opened gives an empty list,
// not an error.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(twtest::FixturePath("drawvalues/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The archive is closed before the bytes are taken, so that anything it still buffers has reached
// the memory file.
std::vector<uint8_t> SaveStateBytes(CInst* inst) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  inst->SaveState(ar);
  ar.Close();
  return file.Bytes();
}

// The bytes are taken by value: data() is then writable, as the memory file wants, and the
// caller's vector stays untouched for a later comparison with the saved record.
void LoadStateBytes(CInst* inst, std::vector<uint8_t> bytes, int version) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  inst->LoadState(ar, version);
}

TEST_F(ViewsTest, ColourToHsvMatchesColorsysOverATable) {
  auto* toHsv = Make<CInstColorToHSV>(1002);
  ViewProbe* source = FeedColour(toHsv, ColorToHsvPins::In::kColour, 0);
  const std::vector<std::string> rows = FixtureLines("hsv_table.txt");
  // Without this check a missing or cut-off table would let the loop pass with little or nothing
  // compared.
  ASSERT_GE(rows.size(), 20u);
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string argbText;
    int h, s, v;
    fields >> argbText >> h >> s >> v;
    source->colour = static_cast<uint32_t>(std::stoul(argbText, nullptr, 16));
    SCOPED_TRACE(row);
    using namespace ColorToHsvPins::Out;
    EXPECT_EQ(toHsv->R2L_GetInt(NewId(), kHue), h);
    EXPECT_EQ(toHsv->R2L_GetInt(NewId(), kSaturation), s);
    EXPECT_EQ(toHsv->R2L_GetInt(NewId(), kValue), v);
    EXPECT_EQ(toHsv->R2L_GetString(NewId(), kText), CString((std::to_string(h) + "," + std::to_string(s) + "," +
                                                              std::to_string(v)).c_str()));
    // An Int request on output 0 answers 0 for every row, whatever the colour.
    EXPECT_EQ(toHsv->R2L_GetInt(NewId(), 0), 0);
  }
  // With no colour at the input the numbers fall to 0 and the text is empty, not "0,0,0".
  source->hasColour = false;
  EXPECT_EQ(toHsv->R2L_GetInt(NewId(), ColorToHsvPins::Out::kValue), 0);
  EXPECT_EQ(toHsv->R2L_GetString(NewId(), ColorToHsvPins::Out::kText), CString(""));
}

TEST_F(ViewsTest, HsvToColourFollowsColorsysWithinOneStep) {
  for (const std::string& row : FixtureLines("hsv_to_rgb_table.txt")) {
    std::istringstream fields(row);
    int h, s, v;
    std::string rgbText;
    fields >> h >> s >> v >> rgbText;
    // The table's last column holds only RGB, so opaque alpha is added before comparing with the
    // full ARGB result.
    const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(std::stoul(rgbText, nullptr, 16));
    EXPECT_TRUE(twtest::ColorNear(HsvToArgb(h, s, v), expected, 1))
        << row << ": " << twtest::ColorText(HsvToArgb(h, s, v));
  }
}

// Three usable pieces of text take precedence over the Int inputs; saturation stays at 255
// throughout. In the value 300 case, 300 - 256 = 44 = 0x2C, and at hue 0 with full saturation that
// value lands unchanged in red: 0xFF2C0000. In the last case "60x" and "255abc" read as 60 and
// 255, which gives yellow although both varied Int inputs are 0.
TEST_F(ViewsTest, HsvToColourReadsTextOrIntsAndWrapsChannels) {
  auto* toColour = Make<CInstHSVToColor>(1003);
  using namespace HsvToColorPins::In;
  ViewProbe* text = FeedString(toColour, kText, "");
  ViewProbe* hue = FeedInt(toColour, kHue, 0);
  FeedInt(toColour, kSaturation, 255);
  ViewProbe* value = FeedInt(toColour, kValue, 255);
  struct Case {
    const char* text;
    int hue, value;
    uint32_t expected;
  } cases[] = {
      {"120, 255, 255", 0, 255, 0xFF00FF00u},      // text wins
      {"120\r\n255,255", 0, 255, 0xFF00FF00u},     // a line break counts as a comma
      {"1,2", 240, 255, 0xFF0000FFu},              // two pieces: the Int inputs
      {"", 240, 255, 0xFF0000FFu},                 // empty text: the Int inputs
      {"", -120, 255, 0xFF0000FFu},                // -120 is 240
      {"", 360, 255, 0xFFFF0000u},                 // 360 stays 360: red
      {"", 0, 300, 0xFF2C0000u},                   // 300 wraps to 44
      {"60x,255abc, 255", 0, 0, 0xFFFFFF00u},      // digits up to the first other character
  };
  for (const Case& c : cases) {
    text->text = c.text;
    hue->number = c.hue;
    value->number = c.value;
    const ARGBValue* got = toColour->R2L_GetColor(NewId(), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, c.expected) << "'" << c.text << "' h " << c.hue << " v " << c.value;
  }
  // A huge hue is brought into range without a long loop.
  EXPECT_EQ(HsvToArgb(2147483647, 255, 255), HsvToArgb(2147483647 % 360, 255, 255));
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int. Its
  // remainder by 360 is -128, and -128 + 360 = 232.
  EXPECT_EQ(HsvToArgb(-2147483647 - 1, 255, 255), HsvToArgb(232, 255, 255));
}

TEST_F(ViewsTest, ColourChannelsBothWaysAndTriggersPassOn) {
  auto* toInt = Make<CInstColorToInt>(223);
  ViewProbe* source = FeedColour(toInt, ColorToIntPins::In::kColour, 0x80FF0000u);
  using namespace ColorToIntPins::Out;
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), kAlpha), 128);
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), kRed), 255);
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), kGreen), 0);
  // An output number beyond the four channels answers 0.
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), 7), 0);
  source->hasColour = false;
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), kRed), 0);

  auto* toColour = Make<CInstIntToColor>(64);
  FeedInt(toColour, IntToColorPins::In::kAlpha, 256);
  FeedInt(toColour, IntToColorPins::In::kRed, 0x112);
  FeedInt(toColour, IntToColorPins::In::kGreen, -1);
  FeedInt(toColour, IntToColorPins::In::kBlue, 3);
  // Only the low eight bits of each input count: 256 becomes 0x00, 0x112 becomes 0x12, -1 becomes
  // 0xFF and 3 stays 0x03. Nothing is limited to 255.
  EXPECT_EQ(*toColour->R2L_GetColor(NewId(), 0), 0x0012FF03u);

  OutputRecorder fourOuts(*this, toInt);
  const TriggerId id = NewId();
  toInt->L2R_TriggerId(id, 0);
  // The incoming id is passed on unchanged to all four outputs, in order, unlike CInstColor, which
  // fires with a new one.
  EXPECT_EQ(fourOuts.Ids(), (std::vector<TriggerId>{id, id, id, id}));
  EXPECT_EQ(fourOuts.Take(), (std::vector<int>{0, 1, 2, 3}));
}

// Fixture for the editable colour component, with the surroundings its mouse handling reaches: a
// window to repaint, an undo stack and a dialog that answers from a queue.
class ColourComponentTest : public ViewsTest {
 public:
  ColourComponentTest() {
    synth->SetSchematicWindow(&window);
    synth->SetCurrentModule(module);
    colour = Make<CInstColor>(403);
    // A position away from the origin makes the tests notice if the component forgets to subtract
    // it from mouse coordinates.
    colour->SetPosition(20, 20);
  }
  // The window is a member of this class and is destroyed before the base class's synth, so synth
  // must let go of the pointer first.
  ~ColourComponentTest() override { synth->SetSchematicWindow(nullptr); }
  // Takes x and y relative to the component and adds its position, so the 20 here must match
  // SetPosition in the constructor. The event goes straight to OnMouseEvent, which means a test
  // has to send the captured moves and the capture end itself.
  void Mouse(int kind, float x, float y) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(20.0f + x, 20.0f + y);
    colour->OnMouseEvent(&event);
  }

  TestSchematicWindow window;
  UndoStackHooks undo;
  ColorDialogRecorder dialog;
  CInstColor* colour = nullptr;
};

TEST_F(ColourComponentTest, RecordLoadsThePythonBytesAndSavesThemBack) {
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(twtest::FixturePath("drawvalues/colour_record.bin"));
  LoadStateBytes(colour, bytes, 100);
  EXPECT_EQ(colour->GetColor(), 0x80102030u);
  // The round trip must be byte for byte, so a change to the order or width of any stored field
  // shows up here.
  EXPECT_EQ(SaveStateBytes(colour), bytes);
  // The output hands out the colour field itself.
  EXPECT_EQ(colour->R2L_GetColor(NewId(), 0), colour->R2L_GetColor(NewId(), 5));
  EXPECT_EQ(*colour->R2L_GetColor(NewId(), 0), 0x80102030u);
}

TEST_F(ColourComponentTest, TriggerTakesTheInputOrOpaqueBlackAndFiresOnce) {
  ViewProbe* source = FeedColour(colour, ColorPins::In::kColour, 0x40AABBCCu);
  OutputRecorder out(*this, colour);
  const TriggerId id = NewId();
  colour->L2R_TriggerId(id, 0);
  EXPECT_EQ(colour->GetColor(), 0x40AABBCCu);
  const std::vector<TriggerId> ids = out.Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_NE(ids[0], id);  // a fresh id
  EXPECT_GT(window.repaints, 0);
  // A missing input colour does not keep the previous 0x40AABBCC; the next trigger replaces it
  // with opaque black.
  source->hasColour = false;
  colour->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(colour->GetColor(), 0xFF000000u);
}

TEST_F(ColourComponentTest, HitAreasOfSwatchAndSlider) {
  // Coordinates are in the component's own units. The swatch includes x = 1.375 but no longer
  // 3.625, and the slider includes 0.375 but not 4.625, so both are centred on 2.5. The point (2,
  // 5.75) lies below the slider.
  struct Case {
    float x, y;
    bool swatch, slider;
  } cases[] = {{2, 3, true, false}, {2, 5, false, true}, {1.375f, 2, true, false}, {3.625f, 3, false, false},
               {0.375f, 4.5f, false, true}, {4.625f, 5, false, false}, {2, 5.75f, false, false}, {0.5f, 1, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CInstColor::InSwatch(c.x, c.y), c.swatch) << c.x << ", " << c.y;
    EXPECT_EQ(CInstColor::InSlider(c.x, c.y), c.slider) << c.x << ", " << c.y;
    // The hit test gives -1 for either area and 0 elsewhere.
    EXPECT_EQ(colour->HitTestGui(Gdiplus::PointF(c.x, c.y)), (c.swatch || c.slider) ? -1 : 0);
  }
}

TEST_F(ColourComponentTest, SwatchOpensTheDialogAndOkIsOneUndoStep) {
  colour->SetColor(0x80102030u);
  OutputRecorder out(*this, colour);
  dialog.QueueAnswer(std::nullopt);  // Cancel changes nothing
  Mouse(GMEK_LeftDown, 2, 3);
  EXPECT_EQ(colour->GetColor(), 0x80102030u);
  EXPECT_EQ(undo.Count(), 0u);
  dialog.QueueAnswer(0x00ABCDEFu);
  Mouse(GMEK_LeftDown, 2, 3);
  // The cancelled press opened the dialog too, hence two requests. The size is asserted because
  // the next line indexes the second one.
  ASSERT_EQ(dialog.Requests().size(), 2u);
  // The dialog deals in RGB only: alpha 0x80 is stripped on the way in, and put back in front of
  // the answer 0xABCDEF afterwards.
  EXPECT_EQ(dialog.Requests()[1].initialRgb, 0x102030u);
  EXPECT_EQ(colour->GetColor(), 0x80ABCDEFu);  // alpha kept
  EXPECT_EQ(undo.Count(), 1u);
  // One trigger for both presses together: Cancel fires nothing.
  EXPECT_EQ(out.Take().size(), 1u);
  EXPECT_FALSE(colour->IsDragging());  // (2, 3) is not in the slider
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(colour->GetColor(), 0x80102030u);
}

// Alpha is the value at the press plus trunc((x - press x) * 40), limited to 0..255. From 0x80 =
// 128 at x = 2, a move to 3 gives 168 = 0xA8 and to 4 gives 208 = 0xD0.
TEST_F(ColourComponentTest, AlphaDragIsFortyStepsPerUnitAndOneUndoStep) {
  colour->SetColor(0x80102030u);
  OutputRecorder out(*this, colour);
  Mouse(GMEK_LeftDown, 2, 5);
  EXPECT_TRUE(colour->IsDragging());
  EXPECT_TRUE(dialog.Requests().empty());
  Mouse(GMEK_CapturedMove, 3, 5);
  EXPECT_EQ(colour->GetColor(), 0xA8102030u);  // +40
  Mouse(GMEK_CapturedMove, 4, 5);
  EXPECT_EQ(colour->GetColor(), 0xD0102030u);  // +80
  Mouse(GMEK_CapturedMove, 9, 5);
  EXPECT_EQ(colour->GetColor(), 0xFF102030u);  // limited
  Mouse(GMEK_CapturedMove, -5, 5);
  EXPECT_EQ(colour->GetColor(), 0x00102030u);  // limited
  // Coming back from the lower limit restores 0x80, which works only because each move is computed
  // from the press and not from the previous, limited alpha.
  Mouse(GMEK_CapturedMove, 1.99f, 5);
  EXPECT_EQ(colour->GetColor(), 0x80102030u);  // trunc(-0.4) = 0
  Mouse(GMEK_CapturedMove, 4, 5);
  EXPECT_TRUE(out.Take().empty());  // not while dragging
  // The undo step and the trigger both wait for the end of the capture, so the six moves before it
  // count as one edit.
  Mouse(GMEK_CaptureEnd, 4, 5);
  EXPECT_FALSE(colour->IsDragging());
  EXPECT_EQ(colour->GetColor(), 0xD0102030u);
  EXPECT_EQ(undo.Count(), 1u);
  EXPECT_EQ(out.Take().size(), 1u);
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(colour->GetColor(), 0x80102030u);

  // A drag without movement still records one step, which changes nothing.
  Mouse(GMEK_LeftDown, 2, 5);
  Mouse(GMEK_CaptureEnd, 2, 5);
  // The count is 1 and not 2 because the earlier drag has just been undone.
  EXPECT_EQ(undo.Count(), 1u);
  EXPECT_EQ(colour->GetColor(), 0x80102030u);
}

// At 8 pixels per unit the 48 x 56 bitmap covers 6 x 7 units, and the swatch centre (2.5, 3) falls
// on pixel (20, 24).
TEST_F(ColourComponentTest, BodyShowsSwatchOverCheckerAndTheAlphaHandle) {
  twtest::DrawingCase drawing;
  struct Case {
    uint32_t colour;
    uint32_t centre;
  } cases[] = {{0xFFFF0000u, 0xFFFF0000u}, {0xFF2040C0u, 0xFF2040C0u}};
  for (const Case& c : cases) {
    colour->SetColor(c.colour);
    Gdiplus::Bitmap* b = drawing.NewBitmap("colour_body", 48, 56);
    {
      // The inner scope destroys the Graphics before GetPixel, so that all drawing has reached the
      // bitmap.
      Gdiplus::Graphics g(b);
      colour->DrawBody(&g, Gdiplus::PointF(0, 0), 8.0f);
    }
    Gdiplus::Color px;
    b->GetPixel(20, 24, &px);  // swatch centre
    EXPECT_TRUE(twtest::ColorNear(px.GetValue(), c.centre, 2)) << twtest::ColorText(px.GetValue());
    b->GetPixel(34, 43, &px);  // inside the handle at alpha 255 (right end of the track)
    EXPECT_TRUE(twtest::ColorNear(px.GetValue(), GetSchematicThemeValue(278).m_argb | 0xFF000000u, 2))
        << twtest::ColorText(px.GetValue());
  }
  // Transparent: the checkerboard shows through, in its two greys.
  colour->SetColor(0x00FF0000u);
  // The black background matches neither checker colour, so pixels the body leaves unpainted are
  // not counted below.
  Gdiplus::Bitmap* b = drawing.NewBitmap("colour_body_clear", 48, 56, 0xFF000000u);
  {
    Gdiplus::Graphics g(b);
    colour->DrawBody(&g, Gdiplus::PointF(0, 0), 8.0f);
  }
  int light = 0, grey = 0;
  // These 12 x 12 = 144 pixels lie inside the swatch. The comparison is exact, so blended pixels
  // count for neither colour.
  for (int y = 18; y < 30; ++y)
    for (int x = 14; x < 26; ++x) {
      Gdiplus::Color px;
      b->GetPixel(x, y, &px);
      light += px.GetValue() == 0xFFFFFFFFu;
      grey += px.GetValue() == 0xFFC8C8C8u;
    }
  EXPECT_GT(light, 20);
  EXPECT_GT(grey, 20);
  // The handle sits at the track's left end at alpha 0.
  Gdiplus::Color px;
  b->GetPixel(6, 43, &px);
  EXPECT_TRUE(twtest::ColorNear(px.GetValue(), GetSchematicThemeValue(278).m_argb | 0xFF000000u, 2));
}

}  // namespace
