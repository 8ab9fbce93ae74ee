// The connector value readouts: the readout of each data type, the texts of colours, pictures and
// stream samples, the box's size and side, and in the window the hover that starts, keeps and
// ends them, the ring and the box painted from 0.3 s (colours read back by python3).
#include <cmath>
#include <limits>
#include <sstream>

#include "catalogue/ConnectorSymbol.h"
#include "editor/input/ConnectorReadout.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/editor/window/WindowTestKit.h"
#include "tests/support/TestSupport.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/themes/Theme.h"

namespace {

// A component with one input and one output of a type, whose output holds a colour or a picture.
class ReadoutValueInst : public ValueInst {
 public:
  ReadoutValueInst(CInstCustom* parent, int type, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {
    GetInputs()[0]->SetDataType(type);
    GetOutputs()[0]->SetDataType(type);
  }
  ARGBValue* R2L_GetColor(TriggerId, int) override { return hasColour ? &colour : nullptr; }
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId, int) override { return picture.get(); }
  ARGBValue colour = 0;
  bool hasColour = false;
  std::unique_ptr<Gdiplus::Bitmap> picture;
};

TEST(ConnectorReadoutTextTest, KindsByDataType) {
  struct Case {
    int type;
    EReadoutKind kind;
  };
  const Case cases[] = {
      {CT_String, EReadoutKind::ValueText},     {CT_Float, EReadoutKind::ValueText},
      {CT_Int, EReadoutKind::ValueText},        {CT_Trigger, EReadoutKind::ValueText},
      {CT_Boolean, EReadoutKind::ValueText},    {CT_FloatArray, EReadoutKind::ValueText},
      {CT_IntArray, EReadoutKind::ValueText},   {CT_StringArray, EReadoutKind::ValueText},
      {CT_Colour, EReadoutKind::Colour},        {CT_Bitmap, EReadoutKind::Bitmap},
      {CT_Mono, EReadoutKind::FloatScope},      {CT_Mono4, EReadoutKind::FloatScope},
      {CT_MonoDouble, EReadoutKind::DoubleScope}, {CT_Mono4Double, EReadoutKind::DoubleScope},
      {CT_MonoBoolean, EReadoutKind::BooleanStream}, {CT_View, EReadoutKind::None},
      {CT_Midi, EReadoutKind::None},            {CT_Poly, EReadoutKind::None},
      {CT_Area, EReadoutKind::None},            {CT_None, EReadoutKind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadoutKindOf(c.type), c.kind) << c.type;
}

// Plain from a hundredth up to ten thousand, else split at the "e"; infinities and NaN as printf
// writes them, without an exponent.
TEST(ConnectorReadoutTextTest, ScopeValuesSplitAtTheExponent) {
  struct Case {
    double v;
    const char* mantissa;
    const char* exponent;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {12345.6, "1.23456", "+04"},   {0.5, "0.50000", "+000"},     {-0.01, "-0.01000", "+000"},
      {9999.99, "9999.99000", "+000"}, {10000.0, "1.00000", "+04"}, {0.001, "1.00000", "-03"},
      {0.0, "0.00000", "+00"},       {-2.5e-7, "-2.50000", "-07"}, {inf, "inf", ""},
      {-inf, "-inf", ""},            {std::nan(""), "nan", ""},
  };
  for (const Case& c : cases) {
    const SScopeValueText t = ScopeValueText(c.v);
    EXPECT_STREQ(t.mantissa.GetString(), c.mantissa) << c.v;
    EXPECT_STREQ(t.exponent.GetString(), c.exponent) << c.v;
  }
}

TEST(ConnectorReadoutTextTest, ColourChannels) {
  SColourChannelText rows[4];
  ColourChannelTexts(0x80FF0000u, rows);
  const char* const expected[4][3] = {{"A:", "128", "(0x80)"}, {"R:", "255", "(0xFF)"}, {"G:", "0", "(0x00)"},
                                      {"B:", "0", "(0x00)"}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_STREQ(rows[k].label.GetString(), expected[k][0]);
    EXPECT_STREQ(rows[k].value.GetString(), expected[k][1]);
    EXPECT_STREQ(rows[k].hex.GetString(), expected[k][2]);
  }
}

// Fitted into 15 x 7 grid units by the side that fills first, never above the pixel size at g 8.
TEST(ConnectorReadoutTextTest, PictureSizes) {
  struct Case {
    int w, h;
    float g, sw, sh;
  };
  const Case cases[] = {
      {16, 16, 8, 16, 16},      {16, 16, 16, 32, 32},   {300, 100, 8, 120, 40},
      {10, 100, 8, 5.6f, 56},   {1000, 1000, 8, 56, 56}, {0, 10, 8, 0, 0},
  };
  for (const Case& c : cases) {
    const Gdiplus::SizeF s = ReadoutPictureSize(c.w, c.h, c.g);
    EXPECT_NEAR(s.Width, c.sw, 1e-3f) << c.w << "x" << c.h << " at " << c.g;
    EXPECT_NEAR(s.Height, c.sh, 1e-3f) << c.w << "x" << c.h << " at " << c.g;
  }
}

// Non-finite samples stay out of the range; only the lanes shown count.
TEST(ConnectorReadoutTextTest, ScopeRangeLeavesOutNonFiniteSamples) {
  std::vector<double> s(4 * 256, 1.0);
  s[3] = std::numeric_limits<double>::infinity();
  s[4] = -std::numeric_limits<double>::infinity();
  s[5] = std::nan("");
  s[6] = -2.0;
  s[300] = 50.0;  // second lane
  double lo, hi;
  ScopeRange(s.data(), 1, &lo, &hi);
  EXPECT_EQ(lo, -2.0);
  EXPECT_EQ(hi, 1.0);
  ScopeRange(s.data(), 4, &lo, &hi);
  EXPECT_EQ(hi, 50.0);
  std::vector<double> none(256, std::nan(""));
  ScopeRange(none.data(), 1, &lo, &hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 0.0);
}

class ConnectorReadoutTest : public WindowTest {
 protected:
  void SetUp() override {
    SetConnectorThemeColourLookup(&GetSchematicThemeColour);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    SetConnectorThemeColourLookup(nullptr);
  }
  ReadoutValueInst* Holder(int type, int x, int y) {
    return Add(root, new ReadoutValueInst(root, type, x, y));
  }
  // A readout drawn alone on white, its box 20 x 12 grid units right (or left) of the anchor.
  CValueReadout DrawAlone(Gdiplus::Bitmap* picture, CConnectorBase* c, float g, bool right) {
    Gdiplus::Graphics graphics(picture);
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    graphics.FillRectangle(&white, 0.0f, 0.0f, float(picture->GetWidth()), float(picture->GetHeight()));
    const Gdiplus::RectF box(right ? 4 * g : 0.0f, 0.0f, 20 * g, 12 * g);
    const Gdiplus::PointF anchor(right ? 0.0f : 24 * g, 6 * g);
    CValueReadout r(&graphics, g, c, 1.0f, anchor, box, false);
    EXPECT_TRUE(r.Draw());
    return r;
  }
  CPoint PinPoint(CInst* inst, int pin) {
    const Gdiplus::PointF p =
        wnd->GetView().SchematicToClient(CInstHandle(inst).GetPinPosition(pin, wnd->GetView().GetGridSize()));
    return CPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
  void MoveTo(CPoint at) {
    HeadlessInput::MouseMove(W(), CPoint(799, 599));
    HeadlessInput::MouseMove(W(), at);
  }
};

// The frame shrinks the box to its content against the side of the anchor, centred vertically;
// "not processed" of a stream no engine runs is one row.
TEST_F(ConnectorReadoutTest, TheBoxShrinksAgainstTheAnchorsSide) {
  ReadoutValueInst* mono = Holder(CT_Mono, 10, 10);
  const float g = 8.0f, pad = 0.33f * g, symbol = 2.75f * g;
  Gdiplus::Bitmap picture(240, 120, Gdiplus::PixelFormat32bppARGB);
  for (bool right : {true, false}) {
    const CValueReadout r = DrawAlone(&picture, mono->GetOutputs()[0], g, right);
    const Gdiplus::RectF box = r.GetBox();
    EXPECT_NEAR(box.Width, 14 * g + 2 * pad + symbol, 1e-3f);
    EXPECT_NEAR(box.Height, 3 * g, 1e-3f);  // two units of text and the pads, at least three
    EXPECT_NEAR(box.Y + box.Height / 2, 6 * g, 1e-3f);
    if (right)
      EXPECT_NEAR(box.X, 4 * g, 1e-3f);
    else
      EXPECT_NEAR(box.X + box.Width, 20 * g, 1e-3f);
    // The content beside the symbol column, on the side away from the anchor.
    EXPECT_NEAR(r.GetContent().Width, 14 * g, 1e-3f);
    EXPECT_GE(r.GetContent().X, right ? box.X + symbol : box.X);
    EXPECT_LE(r.GetContent().X + r.GetContent().Width, right ? box.X + box.Width : box.X + box.Width - symbol + 0.01f);
  }
}

// A Float shows its text with the count row below it; a Trigger shows its count as the value and
// no count row, so its box is lower.
TEST_F(ConnectorReadoutTest, TriggersShowNoCountRow) {
  ReadoutValueInst* value = Holder(CT_Float, 10, 10);
  ReadoutValueInst* trigger = Holder(CT_Trigger, 10, 20);
  const float g = 8.0f;
  Gdiplus::Bitmap picture(240, 120, Gdiplus::PixelFormat32bppARGB);
  const float withCount = DrawAlone(&picture, value->GetOutputs()[0], g, true).GetBox().Height;
  const float without = DrawAlone(&picture, trigger->GetOutputs()[0], g, true).GetBox().Height;
  EXPECT_GT(withCount, without + g);
  EXPECT_GE(without, 3 * g);
}

// A 16 x 16 picture is shown 16 x 16 pixels at grid size 8 and 32 x 32 at 16; without a picture
// the box is one row.
TEST_F(ConnectorReadoutTest, PicturesKeepTheirPixelSizeAtGridSizeEight) {
  ReadoutValueInst* holder = Holder(CT_Bitmap, 10, 10);
  holder->picture = std::make_unique<Gdiplus::Bitmap>(16, 16, Gdiplus::PixelFormat32bppARGB);
  {
    Gdiplus::Graphics pg(holder->picture.get());
    Gdiplus::SolidBrush magenta(Gdiplus::Color(0xFFFF00FF));
    pg.FillRectangle(&magenta, 0.0f, 0.0f, 16.0f, 16.0f);
  }
  for (float g : {8.0f, 16.0f}) {
    Gdiplus::Bitmap picture(int(24 * g), int(12 * g), Gdiplus::PixelFormat32bppARGB);
    DrawAlone(&picture, holder->GetOutputs()[0], g, true);
    // The picture's pixels span its size, less what the outline covers of its edge.
    CRect span;
    for (int y = 0; y < int(picture.GetHeight()); ++y)
      for (int x = 0; x < int(picture.GetWidth()); ++x)
        if (twtest::ColorNear(picture.GetPixel(x, y).GetValue(), 0xFFFF00FF, 40))
          span.UnionRect(span, CRect(x, y, x + 1, y + 1));
    const int side = int(2 * g);
    EXPECT_GE(span.Width(), side - 2) << g;
    EXPECT_LE(span.Width(), side) << g;
    EXPECT_NEAR(span.Width(), span.Height(), 1) << g;
    twtest::KeepBitmapIfFailed(picture, "picture-" + std::to_string(int(g)));
  }
  holder->picture.reset();
  Gdiplus::Bitmap picture(192, 96, Gdiplus::PixelFormat32bppARGB);
  const CValueReadout r = DrawAlone(&picture, holder->GetOutputs()[0], 8.0f, true);
  EXPECT_NEAR(r.GetContent().Width, 7 * 8.0f, 1e-3f);
  EXPECT_NEAR(r.GetContent().Height, 2 * 8.0f, 1e-3f);
}

// Hovering starts the readout; the ring shows on outputs and linked connectors, not on an
// unlinked input; the box lies right of an output and left of an input.
TEST_F(ConnectorReadoutTest, HoverRingAndBoxSide) {
  ReadoutValueInst* holder = Holder(CT_Float, 20, 20);
  Open();
  WindowSystem::Instance().SetFocus(W());
  struct Case {
    int pin;
    bool ring;
    float dx;
  };
  for (const Case& c : {Case{1, true, 4.0f}, Case{0, false, -24.0f}}) {
    MoveTo(PinPoint(holder, c.pin));
    ASSERT_TRUE(wnd->IsConnectorHovered()) << c.pin;
    EXPECT_EQ(wnd->GetHoverConnector(), CInstHandle(holder).GetConnector(c.pin));
    EXPECT_EQ(wnd->IsConnectorRingShown(), c.ring);
    const Gdiplus::Point pin = wnd->GetHoverConnector()->GetPinPos();
    const Gdiplus::RectF box = wnd->GetConnectorReadoutRect();
    const Gdiplus::PointF corner = wnd->GetView().SchematicToClient(Gdiplus::PointF((pin.X + c.dx) * 8, (pin.Y - 6) * 8));
    EXPECT_FLOAT_EQ(box.X, corner.X);
    EXPECT_FLOAT_EQ(box.Y, corner.Y);
    EXPECT_FLOAT_EQ(box.Width, 160.0f);
    EXPECT_FLOAT_EQ(box.Height, 96.0f);
    const Gdiplus::RectF ring = wnd->GetConnectorRingRect();
    EXPECT_FLOAT_EQ(ring.Width, 16.0f);
    // The repainted area: ring and box, a grid unit wider.
    const CRect r = wnd->GetConnectorHoverRect();
    EXPECT_EQ(r.left, int(std::lround(std::min(box.X, ring.X) - 8)));
    EXPECT_EQ(r.bottom, int(std::lround(box.Y + box.Height + 8)));
  }
  // Away from the component the hover ends.
  MoveTo(CPoint(700, 500));
  EXPECT_FALSE(wnd->IsConnectorHovered());
  EXPECT_EQ(wnd->GetHoverConnector(), nullptr);
}

// Moving over the same connector keeps the phase; the panel timer drives it.
TEST_F(ConnectorReadoutTest, TheSameConnectorKeepsItsPhase) {
  ReadoutValueInst* holder = Holder(CT_Float, 20, 20);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint at = PinPoint(holder, 1);
  MoveTo(at);
  Advance(200);
  EXPECT_NEAR(wnd->GetConnectorHoverPhase(), 0.2f, 0.021f);
  HeadlessInput::MouseMove(W(), CPoint(at.x + 1, at.y));
  EXPECT_NEAR(wnd->GetConnectorHoverPhase(), 0.2f, 0.021f);
  MoveTo(PinPoint(holder, 0));
  EXPECT_EQ(wnd->GetConnectorHoverPhase(), 0.0f);
  // Losing the focus ends it.
  WindowSystem::Instance().SetFocus(host);
  EXPECT_FALSE(wnd->IsConnectorHovered());
}

// During a link drag an input shows the ring; the readout shows only without a gesture.
TEST_F(ConnectorReadoutTest, ALinkDragRingsInputsWithoutAReadout) {
  ReadoutValueInst* from = Holder(CT_Float, 10, 10);
  ReadoutValueInst* to = Holder(CT_Float, 40, 10);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint out = PinPoint(from, 1), in = PinPoint(to, 0);
  HeadlessInput::MouseMove(W(), out);
  HeadlessInput::MouseDown(W(), out);
  ASSERT_EQ(wnd->GetDragMode(), DragLink);
  HeadlessInput::MouseMove(W(), CPoint((out.x + in.x) / 2, in.y + 30), MK_LBUTTON);
  HeadlessInput::MouseMove(W(), in, MK_LBUTTON);
  ASSERT_TRUE(wnd->IsConnectorHovered());
  EXPECT_TRUE(wnd->IsConnectorRingShown());
  Advance(500);
  // The box's area shows no readout colour: only the ring is drawn in a drag.
  const Gdiplus::ARGB body = twtest::SourceOver(to->GetInputs()[0]->GetTypeColour(0.75f), GetSchematicThemeValue(2).m_argb);
  const Gdiplus::RectF box = wnd->GetConnectorReadoutRect();
  std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
  int n = 0;
  for (int y = int(box.Y) + 2; y < int(box.Y + box.Height) - 2; ++y)
    for (int x = std::max(0, int(box.X) + 2); x < int(box.X + box.Width) - 2; ++x)
      if (twtest::ColorNear(shot->GetPixel(x, y).GetValue(), body, 4)) ++n;
  EXPECT_EQ(n, 0);
  HeadlessInput::MouseUp(W(), in);
  // The end of the drag ends the hover.
  EXPECT_FALSE(wnd->IsConnectorHovered());
  EXPECT_TRUE(to->GetInputs()[0]->HasLinks());
}

// The ring pulses from the second highlight colour (phase 0) to the first (phase 1); the readout
// box shows from 0.3 s in the type colour, with the colour readout's swatch. Read back by python3.
TEST_F(ConnectorReadoutTest, RingPulseAndColourReadoutPixels) {
  ReadoutValueInst* holder = Holder(CT_Colour, 20, 20);
  holder->colour = 0xFFFF0000u;
  holder->hasColour = true;
  Open();
  WindowSystem::Instance().SetFocus(W());
  const Gdiplus::ARGB bg = GetSchematicThemeValue(2).m_argb;
  const Gdiplus::ARGB ring1 = twtest::SourceOver(GetSchematicThemeValue(771).m_argb, bg);
  const Gdiplus::ARGB ring2 = twtest::SourceOver(GetSchematicThemeValue(772).m_argb, bg);
  const Gdiplus::ARGB body = twtest::SourceOver(holder->GetOutputs()[0]->GetTypeColour(0.75f), bg);
  const CPoint at = PinPoint(holder, 1);
  MoveTo(at);
  const Gdiplus::RectF ring = wnd->GetConnectorRingRect();
  const float reach = GetSchematicThemeValue(773).m_float * 8 + GetSchematicThemeValue(774).m_float * 8 + 2;
  const CRect around(int(ring.X - reach), int(ring.Y - reach), int(ring.X + ring.Width + reach) + 1,
                     int(ring.Y + ring.Height + reach) + 1);
  const Gdiplus::RectF b = wnd->GetConnectorReadoutRect();
  const CRect box(int(b.X), int(b.Y), int(b.X + b.Width), int(b.Y + b.Height));
  std::vector<std::string> queries;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> shots;
  auto snap = [&](const CRect& area, const std::vector<Gdiplus::ARGB>& colours, int tolerance) {
    const std::string path = twtest::TempDir() + "/readout-" + std::to_string(queries.size()) + ".png";
    std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
    Gdiplus::Bitmap part(area.Width(), area.Height(), Gdiplus::PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&part);
      g.DrawImage(shot.get(), float(-area.left), float(-area.top));
    }
    EXPECT_EQ(part.SavePng(path), Gdiplus::Ok);
    std::string q = path + ":" + std::to_string(tolerance) + ":";
    for (size_t k = 0; k < colours.size(); ++k) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%08X", k ? "," : "", colours[k]);
      q += hex;
    }
    queries.push_back(q);
    shots.push_back(std::move(shot));
  };
  snap(around, {ring1, ring2}, 10);  // phase 0: the second colour
  snap(box, {body, 0xFFFF0000u}, 6);
  Advance(1000);                     // phase 1: the first colour, the readout opaque
  snap(around, {ring1, ring2}, 10);
  snap(box, {body, 0xFFFF0000u}, 6);
  std::vector<std::string> argv = {"python3", twtest::SourceDir() + "/tests/editor/input/png_region.py"};
  argv.insert(argv.end(), queries.begin(), queries.end());
  std::string out;
  ASSERT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  std::istringstream in(out);
  std::vector<int> n;
  for (int v; in >> v;) n.push_back(v);
  ASSERT_EQ(n.size(), 8u) << out;
  EXPECT_EQ(n[0], 0);
  EXPECT_GT(n[1], 10);
  EXPECT_EQ(n[2] + n[3], 0);  // no readout yet
  EXPECT_GT(n[4], 10);
  EXPECT_EQ(n[5], 0);
  EXPECT_GT(n[6], 200);       // the box
  EXPECT_GT(n[7], 4 * 6 * 8 * 8 / 2);  // the red swatch, 4 x 6 grid units
  if (::testing::Test::HasFailure())
    for (size_t k = 0; k < shots.size(); ++k) twtest::KeepBitmapIfFailed(*shots[k], "window-" + std::to_string(k));
}

}  // namespace
