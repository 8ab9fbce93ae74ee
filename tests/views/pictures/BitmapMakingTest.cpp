// Bitmap creation, drawing into a copy, resizing, size and pixels on a real engine: the view area
// a created bitmap gives its chain, painting over old pixels, scale defaults, sizes refused before
// allocating, and pixels read and written in and outside the bitmap.
#include "tests/views/ViewsTestKit.h"
#include "views/pictures/InstBitmapCreate.h"
#include "views/pictures/InstBitmapPixels.h"

namespace {

// A probe whose input k records the triggers of output k of the component.
ViewProbe* WatchOutputs(ViewsTest& t, CInst* inst, std::initializer_list<int> outputs) {
  ViewProbe* probe = t.NewProbe();
  // The probe's input number is the place in the given list, not the number of the output. With
  // {kBitmap, kDone} a trigger from kBitmap is recorded for input 0 and one from kDone for input
  // 1.
  for (int o : outputs) t.Connect(inst->GetOutputAt(static_cast<int16_t>(o)), probe->AddIn(CT_Trigger));
  return probe;
}

// A probe below a View output that fills the Area (grid units) with a colour when drawn.
ViewProbe* FillBelow(ViewsTest& t, CInst* inst, int viewOutput, Gdiplus::RectF area, uint32_t colour) {
  ViewProbe* probe = t.NewProbe();
  t.Connect(inst->GetOutputAt(static_cast<int16_t>(viewOutput)), probe->AddIn());
  // The area and the colour are captured by value, because the probe runs this long after
  // FillBelow has returned.
  probe->onDraw = [area, colour](Gdiplus::Graphics* g, float x, float y, float scale) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    // Grid units become pixels by multiplying by the scale and then taking off the view's origin.
    // The area {1, 1, 2, 2} at scale 8 with origin 0 fills pixels 8 to 23 in both directions.
    g->FillRectangle(&brush, area.X * scale - x, area.Y * scale - y, area.Width * scale, area.Height * scale);
  };
  return probe;
}

std::unique_ptr<Gdiplus::Bitmap> SolidBitmap(int w, int h, uint32_t colour) {
  auto b = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(b.get());
  g.Clear(Gdiplus::Color(colour));
  return b;
}

// The probe owns the bitmap from here on. A test takes it away from the component by resetting the
// probe's bitmap, which is why the probe is returned.
ViewProbe* FeedBitmap(ViewsTest& t, CInst* target, int i, std::unique_ptr<Gdiplus::Bitmap> bitmap) {
  ViewProbe* p = t.Feed(target, i, CT_Bitmap);
  p->bitmap = std::move(bitmap);
  return p;
}

}  // namespace

TEST_F(ViewsTest, CreatedBitmapIsThePanelOfItsChain) {
  namespace In = BitmapCreatePins::In;
  namespace Out = BitmapCreatePins::Out;
  CInst* create = Make(282);
  FeedInt(create, In::kWidth, 64);
  FeedInt(create, In::kHeight, 32);
  FeedFloat(create, In::kScale, 8.0f);
  ViewProbe* fill = FillBelow(*this, create, Out::kView, {1, 1, 2, 2}, 0xFFFF0000u);
  ViewProbe* watch = WatchOutputs(*this, create, {Out::kBitmap, Out::kDone});

  // Before the first create a redraw does nothing.
  create->L2R_TriggerId(NewId(), In::kRedraw);
  EXPECT_TRUE(watch->triggers.empty());
  EXPECT_EQ(create->R2L_GetBitmap(NewId(), Out::kBitmap), nullptr);

  create->L2R_TriggerId(NewId(), In::kCreate);
  Gdiplus::Bitmap* b = create->R2L_GetBitmap(NewId(), Out::kBitmap);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 64u);
  EXPECT_EQ(b->GetHeight(), 32u);
  // Creating draws the chain below the View output once, without a redraw being asked for.
  ASSERT_EQ(fill->draws.size(), 1u);
  EXPECT_FLOAT_EQ(fill->draws[0].scale, 8.0f);
  // The fill covers pixels 8 to 23, so (12, 12) lies inside it and (40, 20) outside.
  EXPECT_PIXEL_NEAR(b, 12, 12, 0xFFFF0000u, 0);
  EXPECT_PIXEL_NEAR(b, 40, 20, 0x00000000u, 0);  // untouched pixels stay transparent
  ASSERT_EQ(watch->triggers.size(), 2u);
  // The two outputs fire with different ids, unlike the drawing and resizing components, where
  // both carry the same one.
  EXPECT_NE(watch->triggers[0].second, watch->triggers[1].second);

  Gdiplus::RectF* area = create->R2L_GetViewArea(NewId(), Out::kView);
  ASSERT_NE(area, nullptr);
  // The area is the bitmap's size in grid units: 64 / 8 = 8 wide and 32 / 8 = 4 high. Asking for
  // the area of an output that is not a view gives null.
  EXPECT_TRUE(RectIs(*area, 0, 0, 8, 4));
  EXPECT_EQ(create->R2L_GetViewArea(NewId(), Out::kBitmap), nullptr);

  // A redraw paints over what is there.
  fill->onDraw = [](Gdiplus::Graphics* g, float, float, float) {
    Gdiplus::SolidBrush blue{Gdiplus::Color(0xFF0000FFu)};
    // This callback ignores the scale and draws in plain pixels, from (40, 16) to (47, 23), well
    // away from the red square.
    g->FillRectangle(&blue, 40.0f, 16.0f, 8.0f, 8.0f);
  };
  create->L2R_TriggerId(NewId(), In::kRedraw);
  EXPECT_EQ(create->R2L_GetBitmap(NewId(), Out::kBitmap), b);
  // The new callback draws no red, so this pixel can only be left over from the first pass. A
  // redraw keeps the same bitmap object and does not clear it.
  EXPECT_PIXEL_NEAR(b, 12, 12, 0xFFFF0000u, 0);
  EXPECT_PIXEL_NEAR(b, 44, 20, 0xFF0000FFu, 0);
}

TEST_F(ViewsTest, CreateRefusesSizesBeforeAllocating) {
  namespace In = BitmapCreatePins::In;
  // The first two rows have an empty or negative side. The third asks for 10,000,000,000 pixels,
  // which would be 40 GB at four bytes each. The last has a valid size with a scale of 0.
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{0, 10, 8}, {10, -1, 8}, {100000, 100000, 8}, {10, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.scale);
    CInst* create = Make(282);
    FeedInt(create, In::kWidth, c.w);
    FeedInt(create, In::kHeight, c.h);
    FeedFloat(create, In::kScale, c.scale);
    ViewProbe* watch = WatchOutputs(*this, create, {BitmapCreatePins::Out::kBitmap});
    create->L2R_TriggerId(NewId(), In::kCreate);
    // The view area depends on the signs of the three inputs and not on the size limit, so the
    // third row still has an area although its bitmap is refused.
    EXPECT_EQ(create->R2L_GetViewArea(NewId(), BitmapCreatePins::Out::kView) == nullptr, c.w <= 0 || c.h <= 0 || c.scale <= 0);
    EXPECT_EQ(create->R2L_GetBitmap(NewId(), 0) != nullptr, c.scale == 0);  // the scale only paints
    // The bitmap output fires once in every row, refused or not, so that whatever is connected
    // learns of the missing bitmap.
    EXPECT_EQ(watch->triggers.size(), 1u);
  }
}

TEST_F(ViewsTest, DrawToBitmapPaintsOverACopy) {
  namespace In = DrawToBitmapPins::In;
  namespace Out = DrawToBitmapPins::Out;
  // An unconnected scale input falls back to 8, while a connected one is used as it is, even when
  // its value is 0.
  for (bool linkScale : {false, true}) {
    SCOPED_TRACE(linkScale);
    CInst* draw = Make(278);
    ViewProbe* source = FeedBitmap(*this, draw, In::kBitmap, SolidBitmap(16, 8, 0xFF00FF00u));
    if (linkScale) {
      FeedFloat(draw, In::kScale, 0.0f);
    }
    ViewProbe* fill = FillBelow(*this, draw, Out::kView, {0, 0, 0.5f, 0.5f}, 0xFFFF0000u);
    ViewProbe* watch = WatchOutputs(*this, draw, {Out::kBitmap, Out::kDone});
    draw->L2R_TriggerId(NewId(), In::kTrigger);
    ASSERT_EQ(fill->draws.size(), 1u);
    EXPECT_FLOAT_EQ(fill->draws[0].scale, linkScale ? 0.0f : 8.0f);
    Gdiplus::Bitmap* copy = draw->R2L_GetBitmap(NewId(), Out::kBitmap);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source->bitmap.get());
    EXPECT_PIXEL_NEAR(copy, 10, 5, 0xFF00FF00u, 0);
    // At scale 8 the half-unit area covers pixels 0 to 3, so (1, 1) turns red. At scale 0 the
    // rectangle has no extent and the copied green remains.
    EXPECT_PIXEL_NEAR(copy, 1, 1, linkScale ? 0xFF00FF00u : 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(source->bitmap.get(), 1, 1, 0xFF00FF00u, 0);  // the input stays as it was
    ASSERT_EQ(watch->triggers.size(), 2u);
    // The id handed to the drawing pass is the one both outputs fire with afterwards, so receivers
    // can tell that the triggers belong to that pass.
    EXPECT_EQ(watch->triggers[0].second, fill->draws[0].stamp);  // the pass stamp fires both
    EXPECT_EQ(watch->triggers[1].second, fill->draws[0].stamp);
  }
}

TEST_F(ViewsTest, ResizeTruncatesAndRefusesEmptySizes) {
  namespace In = BitmapResizePins::In;
  // The source is 101 x 51, odd on both sides so that truncation shows: half of it is 50.5 x 25.5,
  // which becomes 50 x 25, and double is 202 x 102. Factors of 0 and below leave no size, and 1e6
  // asks for far too large a bitmap.
  struct Case {
    float factor;
    int w, h;  // 0: no bitmap
  } cases[] = {{0.5f, 50, 25}, {2.0f, 202, 102}, {0.0f, 0, 0}, {-1.0f, 0, 0}, {1e6f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    CInst* resize = Make(275);
    FeedBitmap(*this, resize, In::kBitmap, SolidBitmap(101, 51, 0xFF0000FFu));
    FeedFloat(resize, In::kFactor, c.factor);
    ViewProbe* watch = WatchOutputs(*this, resize, {BitmapResizePins::Out::kBitmap, BitmapResizePins::Out::kDone});
    resize->L2R_TriggerId(NewId(), In::kTrigger);
    Gdiplus::Bitmap* b = resize->R2L_GetBitmap(NewId(), 0);
    if (c.w == 0) {
      EXPECT_EQ(b, nullptr);
    } else {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetWidth(), static_cast<unsigned>(c.w));
      EXPECT_EQ(b->GetHeight(), static_cast<unsigned>(c.h));
      // The middle pixel may be off by 2 per channel, which leaves room for the rounding of the
      // interpolation.
      EXPECT_PIXEL_NEAR(b, c.w / 2, c.h / 2, 0xFF0000FFu, 2);
    }
    // Both outputs fire even when the factor gave no bitmap. Silence is kept for the case below,
    // where there is no input bitmap at all.
    ASSERT_EQ(watch->triggers.size(), 2u);
    EXPECT_EQ(watch->triggers[0].second, watch->triggers[1].second);
  }
  // Without a bitmap nothing happens.
  CInst* resize = Make(275);
  ViewProbe* watch = WatchOutputs(*this, resize, {BitmapResizePins::Out::kBitmap});
  resize->L2R_TriggerId(NewId(), In::kTrigger);
  EXPECT_TRUE(watch->triggers.empty());
}

TEST_F(ViewsTest, SizeAndPixelsInAndOutsideTheBitmap) {
  CInst* size = Make(226);
  ViewProbe* source = FeedBitmap(*this, size, BitmapSizePins::In::kBitmap, SolidBitmap(7, 3, 0xFF112233u));
  EXPECT_EQ(size->R2L_GetInt(NewId(), BitmapSizePins::Out::kWidth), 7);
  EXPECT_EQ(size->R2L_GetInt(NewId(), BitmapSizePins::Out::kHeight), 3);
  // The size is read from the input at each request, so the width falls to 0 without a trigger in
  // between.
  source->bitmap.reset();
  EXPECT_EQ(size->R2L_GetInt(NewId(), BitmapSizePins::Out::kWidth), 0);

  namespace In = GetPixelPins::In;
  CInst* get = Make(375);
  ViewProbe* bitmap = FeedBitmap(*this, get, In::kBitmap, SolidBitmap(7, 3, 0xFF112233u));
  // The last pixel of the 7 x 3 bitmap gets a colour of its own, so a read that is off by one in x
  // or y shows up.
  bitmap->bitmap->SetPixel(6, 2, Gdiplus::Color(0xFF445566u));
  ViewProbe* x = FeedInt(get, In::kX, 0);
  ViewProbe* y = FeedInt(get, In::kY, 0);
  ViewProbe* watch = WatchOutputs(*this, get, {GetPixelPins::Out::kColour});
  // (6, 2) is the last pixel inside, while (7, 0) and (0, 3) are the first ones outside on the
  // right and below. Reading outside gives opaque black and still fires the output.
  struct Case {
    int x, y;
    uint32_t colour;
  } cases[] = {{0, 0, 0xFF112233u}, {6, 2, 0xFF445566u}, {7, 0, 0xFF000000u}, {-1, 0, 0xFF000000u}, {0, 3, 0xFF000000u}};
  for (const Case& c : cases) {
    x->number = c.x;
    y->number = c.y;
    const size_t before = watch->triggers.size();
    get->L2R_TriggerId(NewId(), In::kTrigger);
    EXPECT_EQ(*get->R2L_GetColor(NewId(), 0), c.colour) << c.x << ", " << c.y;
    EXPECT_EQ(watch->triggers.size(), before + 1);
  }
  // Without a bitmap: colour kept, nothing fired.
  bitmap->bitmap.reset();
  x->number = 0;
  const size_t before = watch->triggers.size();
  get->L2R_TriggerId(NewId(), In::kTrigger);
  // The last row above left opaque black behind. Position (0, 0) would have given 0xFF112233 from
  // the old bitmap, so black shows that the stored colour was kept.
  EXPECT_EQ(*get->R2L_GetColor(NewId(), 0), 0xFF000000u);
  EXPECT_EQ(watch->triggers.size(), before);
}

TEST_F(ViewsTest, SetPixelChangesTheCreatedBitmapInPlace) {
  CInst* create = Make(282);
  FeedInt(create, BitmapCreatePins::In::kWidth, 4);
  FeedInt(create, BitmapCreatePins::In::kHeight, 4);
  FeedFloat(create, BitmapCreatePins::In::kScale, 8.0f);
  create->L2R_TriggerId(NewId(), BitmapCreatePins::In::kCreate);

  namespace In = SetPixelPins::In;
  CInst* set = Make(376);
  // The link gives the pixel writer the creator's own bitmap, not a copy, so the written pixel is
  // looked for at the creator's output.
  Connect(create->GetOutputAt(BitmapCreatePins::Out::kBitmap), set->GetInput(In::kBitmap));
  ViewProbe* x = FeedInt(set, In::kX, 1);
  ViewProbe* y = FeedInt(set, In::kY, 2);
  FeedColour(set, In::kColour, 0xFF00FF00u);
  set->L2R_TriggerId(NewId(), In::kTrigger);
  Gdiplus::Bitmap* b = create->R2L_GetBitmap(NewId(), 0);
  EXPECT_PIXEL_NEAR(b, 1, 2, 0xFF00FF00u, 0);
  // One position beyond each of the four edges of the 4 x 4 bitmap: right, left, below and above.
  for (auto [px, py] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 4}, std::pair{0, -1}}) {
    x->number = px;
    y->number = py;
    set->L2R_TriggerId(NewId(), In::kTrigger);  // outside: nothing written, no crash
  }
  create->L2R_TriggerId(NewId(), BitmapCreatePins::In::kCreate);
  // Creating again starts from a transparent bitmap, so the green pixel is gone.
  EXPECT_PIXEL_NEAR(create->R2L_GetBitmap(NewId(), 0), 1, 2, 0x00000000u, 0);
}
