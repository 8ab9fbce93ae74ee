// Module geometry, boundary order, error marks, sync ids, help text and built-in modules.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveFactory.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/moduletypes/RectHelpers.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

TEST(Module, SetSizeRoundsUpAndKeepsTheConnectorMinimum) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  // The box comes out two smaller than the rounded-up size: 7.2 goes to 8 and leaves 6, 4.5 goes
  // to 5 and leaves 3.
  module.SetSize(Gdiplus::SizeF(7.2f, 4.5f));
  EXPECT_EQ(module.GetBoxWidth(), 6);
  EXPECT_EQ(module.GetBoxHeight(), 3);
  for (int i = 0; i < 3; ++i) AddInput(&module, 0, i * 4);
  module.SetSize(Gdiplus::SizeF(1.0f, 1.0f));
  EXPECT_EQ(module.GetBoxWidth(), 2);
  // Three inputs set the floor: their pins stand at y 2, 4 and 6, so the height stops at 8
  // although 1.0 was asked for.
  EXPECT_EQ(module.GetBoxHeight(), 8);
}

TEST(Module, BoundaryPrimitivesSortTopToBottomThenLeftToRight) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstAllIn* lower = AddInput(&module, 0, 20);
  CInstAllIn* right = AddInput(&module, 8, 4);
  CInstAllIn* left = AddInput(&module, 2, 4);
  // Taken before the sort, when index 1 belongs to right. The order goes from lower, right, left
  // to left, right, lower, so right keeps index 1 and the same connector object must still be
  // found there.
  CConnectorIn* rightConnector = module.GetInput(1);
  CInstAllOut* out = AddOutput(&module, 30, 4);
  module.SortBoundaryPrimitives();
  EXPECT_EQ(module.InputBoundaries()[0], left);
  EXPECT_EQ(module.InputBoundaries()[1], right);
  EXPECT_EQ(module.InputBoundaries()[2], lower);
  EXPECT_EQ(module.GetInput(1), rightConnector);  // connectors move with their primitives
  EXPECT_EQ(right->GetModuleInIndex(), 1);
  // Sorting also renumbers the connectors and lays out their pins again: x is -1, just left of the
  // box, and y is 2, 4 and 6 whatever the y positions of the primitives inside.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(module.GetInput(i)->GetIndex(), i);
    EXPECT_EQ(module.GetInput(i)->GetPinX(), -1);
    EXPECT_EQ(module.GetInput(i)->GetPinY(), 2 * i + 2);
  }
  EXPECT_EQ(module.GetOutputAt(0)->GetPinX(), module.GetBoxWidth() - 1);
  EXPECT_EQ(out->GetModuleOutIndex(), 0);
  EXPECT_EQ(module.GetBoxHeight(), 8);
  EXPECT_EQ(module.FindInputConnectorOfBoundary(lower), module.GetInput(2));
  EXPECT_EQ(module.FindOutputConnectorOfBoundary(nullptr), nullptr);
}

TEST(Module, ErrorMarkClimbsAndClearsOnlyWhenNothingBelowIsMarked) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* outer = AddModule(&root);
  CInstCustom* a = AddModule(outer);
  CInstCustom* b = AddModule(outer);
  a->SetErrorInside();
  b->SetErrorInside();
  EXPECT_TRUE(outer->HasError());
  EXPECT_TRUE(root.HasError());
  // a drops its own mark, but the modules above have to look at their other children before
  // dropping theirs, and outer still finds b.
  a->ClearErrorInside();
  EXPECT_FALSE(a->HasError());
  EXPECT_TRUE(outer->HasError());  // b still holds an error
  // Removing the marked module lets its parent re-check.
  outer->GetContents()->RemoveChild(b);
  // b is detached, not deleted, and keeps its own mark, which is why the same pointer can go back
  // in below and mark root again.
  EXPECT_FALSE(outer->HasError());
  EXPECT_FALSE(root.HasError());
  // Putting it back marks the chain again.
  outer->GetContents()->InsertChildAt(b);
  EXPECT_TRUE(root.HasError());
}

TEST(Module, SyncedCopiesAreCountedOutsideTheModule) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  engine.root = &root;
  CInstCustom* a = AddModule(&root);
  CInstCustom* b = AddModule(&root);
  CInstCustom* c = AddModule(b);
  CInstCustom* inside = AddModule(a);
  // Sync id 0 means unsynced, so not even the module itself is counted.
  EXPECT_EQ(a->CountSyncedCopies(), 0);
  for (CInstCustom* m : {a, b, c, inside}) m->SetSyncId(5);
  EXPECT_EQ(a->CountSyncedCopies(), 3);  // itself, b and c; the copy inside a is not counted
  EXPECT_TRUE(a->HasSyncedCopies());
  // While a is being dragged the count falls from 3 to 1, although the four ids are still equal.
  a->SetDragging(true);
  EXPECT_EQ(a->CountSyncedCopies(), 1);
  root.ClearSyncIds();
  EXPECT_EQ(c->GetSyncId(), 0);
  EXPECT_FALSE(b->HasSyncedCopies());
}

TEST(Module, HelpTextComesFromADirectHelpChildOnly) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstCustom* sub = AddModule(&module);
  Add(sub, new CInstMHelp(170, nullptr, sub, 0, 0));
  EXPECT_EQ(module.FindModuleHelp(), nullptr);
  EXPECT_EQ(module.GetModuleHelpText(), "");
  CInstMHelp* help = Add(&module, new CInstMHelp(170, nullptr, &module, 0, 0));
  EXPECT_EQ(module.FindModuleHelp(), help);
  EXPECT_FALSE(help->TriggerOnLinkChange(0));
}

// Answers string requests with a fixed text. It borrows type 240 from ValueInst to get one input
// and one output without building connectors itself.
class TextInst : public CInst {
 public:
  TextInst(CInstCustom* parent, const char* text) : CInst(ValueInst::kType, nullptr, parent, 0, 0), m_text(text) {}
  CString R2L_GetString(TriggerId, int) override { return m_text; }
  float R2L_GetFloat(TriggerId, int) override { return 0.0f; }

 private:
  CString m_text;
};

// The C++ literal holds a backslash and the letter n as two characters; the expected text has one
// real line break. The text is pulled through the link when the module is asked for it.
TEST(Module, HelpTextTurnsBackslashNIntoLineBreaks) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstMHelp* help = Add(&module, new CInstMHelp(170, nullptr, &module, 0, 0));
  TextInst* text = Add(&module, new TextInst(&module, "Line one\\nLine two"));
  text->GetOutputAt(0)->SetDataType(CT_String);
  module.LinkConnectors(text->GetOutputAt(0), help->GetInput(0));
  EXPECT_EQ(module.GetModuleHelpText(), "Line one\nLine two");
}

// 25 still has a text of its own, while 26 and -1 read like 0: a number out of range falls back to
// Fx instead of failing.
TEST(Module, Vst3SubCategoryTexts) {
  EXPECT_EQ(GetVst3SubCategoryText(0), "Fx");
  EXPECT_EQ(GetVst3SubCategoryText(26), "Fx");
  EXPECT_EQ(GetVst3SubCategoryText(-1), "Fx");
  EXPECT_EQ(GetVst3SubCategoryText(13), "Fx|Pitch Shift");
  EXPECT_EQ(GetVst3SubCategoryText(25), "Instrument|Synth|Sampler");
}

// One Midi input with two Mono outputs counts as an instrument, and Midi passes as a stream type
// here. The Float output spoils both answers.
TEST(Module, InstrumentShapeAndStreamOnlyConnectors) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  AddInput(&module, 0, 0, 73);    // Midi
  AddOutput(&module, 30, 0, 76);  // Mono
  AddOutput(&module, 30, 4, 76);
  EXPECT_TRUE(module.HasInstrumentConnectors());
  EXPECT_TRUE(HasOnlyStreamConnectors(&module));
  AddOutput(&module, 30, 8, 5);  // Float
  EXPECT_FALSE(module.HasInstrumentConnectors());
  EXPECT_FALSE(HasOnlyStreamConnectors(&module));
}

// A ValueInst has one input and one output, so 1 is the first index out of range on either side
// and gives null instead of a link.
TEST(Module, LinkChildrenChecksConnectorIndices) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  ValueInst* a = Add(&module, new ValueInst(nullptr, &module));
  ValueInst* b = Add(&module, new ValueInst(nullptr, &module));
  EXPECT_EQ(module.LinkChildren(a, 1, b, 0), nullptr);
  EXPECT_EQ(module.LinkChildren(a, 0, b, 1), nullptr);
  CLink* link = module.LinkChildren(a, 0, b, 0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(module.GetContents()->GetLinks().back(), link);
}

TEST(Module, BuiltInModuleResource) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  module.LoadFromModuleResource(4501);
  EXPECT_EQ(module.GetLabel(), "ADSR");
  EXPECT_EQ(module.GetSyncId(), 0);
  CInstCustom missing(1, nullptr, nullptr, 0, 0);
  EXPECT_THROW(missing.LoadFromModuleResource(4999), CTextException);
}

}  // namespace

namespace {

TEST(ModuleRectHelpers, ContainmentTruncationAndRounding) {
  const Gdiplus::RectF r(1.5f, 2.0f, 3.0f, 4.0f);
  EXPECT_TRUE(RectFContains(r, Gdiplus::PointF(1.5f, 2.0f)));
  EXPECT_FALSE(RectFContains(r, Gdiplus::PointF(4.5f, 3.0f)));  // right edge excluded
  const CRect i = RectFToRect(r);
  EXPECT_EQ(i.left, 1);
  EXPECT_EQ(i.right, 4);
  EXPECT_EQ(i.bottom, 6);
  const Gdiplus::Rect t = RectFToRectI(Gdiplus::RectF(1.9f, 2.9f, 3.9f, 4.9f));
  EXPECT_EQ(t.Width, 3);
  const Gdiplus::RectF rounded = RoundRectF(Gdiplus::RectF(1.4f, 1.6f, 2.5f, -0.6f));
  EXPECT_EQ(rounded.X, 1.0f);
  EXPECT_EQ(rounded.Y, 2.0f);
  EXPECT_EQ(rounded.Height, -1.0f);
}

}  // namespace
