// The built-in editor modules of the property components, end to end: the component builds its
// module from the library's resource, the module reads the component's value into its panel,
// an edit on the panel reaches the component (once, with the other settings kept), a trigger on
// the module's input 1 reads the value again without sending anything back, and the panels are
// the ones the properties panel reaches through the "Properties" wireless label.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EditStateData.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/panels/PropertyItems.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/views/DialogTestKit.h"
#include "values/any/InstAllEdit.h"
#include "values/routing/InstIndexSelector.h"
#include "values/text/InstStringFormat.h"
#include "views/pictures/InstBitmapFile.h"
#include "views/values/InstColor.h"
#include "views/dialogs/InstDropList.h"
#include "views/text/InstEditBox.h"
#include "views/values/InstFont.h"
#include "views/values/InstPen.h"

namespace {

class PropertyModulesTest : public ViewsTest {
 protected:
  PropertyModulesTest() { synth->SetSchematicWindow(&window); }
  ~PropertyModulesTest() override { synth->SetSchematicWindow(nullptr); }

  // Switches the component into property mode, which builds and triggers its editor module.
  CInstCustom* OpenEditor(CInst* owner) {
    owner->TogglePropertyMode();
    CPropertyItems* items = owner->GetPropertyItems();
    EXPECT_NE(items, nullptr);
    return items ? items->GetModule() : nullptr;
  }

  template <typename T>
  static std::vector<T*> Parts(CInstCustom* editor) {
    std::vector<T*> found;
    if (!editor) return found;
    for (CInst* child : editor->GetContents()->GetChildren())
      if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    return found;
  }

  // The texts of the editor's fields, in panel order.
  static std::vector<std::string> FieldTexts(CInstCustom* editor) {
    std::vector<std::string> texts;
    for (CInstGuiEdit* field : Parts<CInstGuiEdit>(editor)) texts.emplace_back(field->GetText().GetString());
    return texts;
  }

  // Types text into field k as the edit control reports it.
  static void Type(CInstCustom* editor, size_t k, const char* text) {
    std::vector<CInstGuiEdit*> fields = Parts<CInstGuiEdit>(editor);
    ASSERT_LT(k, fields.size());
    fields[k]->OnEditChanged(text);
  }

  // A left press in the middle of the editor's first panel.
  static void PressPanel(CInstCustom* editor) {
    std::vector<CInstModuleGui*> panels = Parts<CInstModuleGui>(editor);
    ASSERT_FALSE(panels.empty());
    const Gdiplus::RectF view = panels[0]->GetPanelViewRect();
    CGuiMouseEvent press;
    press.kind = GMEK_LeftDown;
    press.position = Gdiplus::PointF(view.X + view.Width / 2, view.Y + view.Height / 2);
    panels[0]->OnMouseEvent(&press);
  }

  // The editor's first panel painted at 8 pixels per unit onto a white bitmap.
  std::unique_ptr<Gdiplus::Bitmap> PaintPanel(CInstCustom* editor) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(160, 120, Gdiplus::PixelFormat32bppARGB);
    std::vector<CInstModuleGui*> panels = Parts<CInstModuleGui>(editor);
    if (panels.empty()) return bitmap;
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(kOpaqueWhite));
    panels[0]->L2R_TriggerId4(NewId(), &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
    return bitmap;
  }
  // The pixels of a painting that are not white: their count and bounding box.
  struct Ink {
    int count = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
  };
  static Ink InkOf(Gdiplus::Bitmap& bitmap) {
    Ink ink;
    for (int y = 0; y < static_cast<int>(bitmap.GetHeight()); ++y)
      for (int x = 0; x < static_cast<int>(bitmap.GetWidth()); ++x) {
        Gdiplus::Color pixel;
        bitmap.GetPixel(x, y, &pixel);
        if (pixel.GetValue() == kOpaqueWhite) continue;
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
    return ink;
  }
  // The pixel at the middle of what the editor's first panel paints.
  uint32_t PanelMiddlePixel(CInstCustom* editor) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap = PaintPanel(editor);
    const Ink ink = InkOf(*bitmap);
    if (!ink.count) return kOpaqueWhite;
    Gdiplus::Color pixel;
    bitmap->GetPixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2, &pixel);
    return pixel.GetValue();
  }

  TestSchematicWindow window;
};

// Every editor module loads, is labelled as its component expects, and offers its panels through
// a "Properties" View wireless input: the items take one layout record per panel.
TEST_F(PropertyModulesTest, EveryEditorOffersItsPanelsThroughTheProperties) {
  struct Case {
    int typeId;
    const char* label;
    size_t panels;
  };
  const Case cases[] = {
      {CInstAllEdit::kFloatTypeId, "valuecontrol", 1}, {CInstAllEdit::kBoolTypeId, "booleancontrol", 1},
      {CPropertyItems::kColorTypeId, "colourcontrol", 5}, {215, "fontcontrol", 3},
      {214, "pencontrol", 6}, {CInstStringFormat::kTypeId, "formatcontrol", 3},
      {105, "bitmapcontrol", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CInst* owner = Make(c.typeId);
    CInstCustom* editor = OpenEditor(owner);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetLabel(), c.label);
    ASSERT_EQ(Parts<CInstWirelessIn>(editor).size(), 1u);
    EXPECT_EQ(Parts<CInstWirelessIn>(editor)[0]->GetLabel(), kWirelessPropertiesLabel);
    EXPECT_EQ(owner->GetPropertyItems()->GetRecords().size(), c.panels);
    EXPECT_EQ(owner->GetPropertyItems()->GetOrders().size(), 1u);
    ASSERT_EQ(editor->InputBoundaries().size(), 2u);
    ASSERT_EQ(editor->OutputBoundaries().size(), 1u);
    EXPECT_TRUE(editor->OutputBoundaries()[0]->IsPropertyBoundary());
  }
}

TEST_F(PropertyModulesTest, AMissingModuleIsReportedByNumber) {
  CInstCustom module(1, synth.get(), nullptr, 0, 0);
  try {
    module.LoadFromModuleResource(4010);
    ADD_FAILURE() << "loaded";
  } catch (const CTextException& e) {
    EXPECT_STREQ(e.what(), "Built-in module 4010 was not found");
  }
}

// --- Edit boxes ------------------------------------------------------------------------------------

// The value field of each kind of edit box: the value is read in as text, a typed text is read back
// as the box's kind, and the box's own changes reach the field without coming back out.
TEST_F(PropertyModulesTest, EditBoxFieldsCarryEveryKind) {
  struct Case {
    int typeId;
    const char* start;  // committed before the editor opens
    const char* shown;  // the field then
    const char* typed;
    const char* after;  // the box's text after the typed value
  };
  const Case cases[] = {
      {CInstAllEdit::kFloatTypeId, "2.5", "2.5", "-0.125", "-0.125"},
      {CInstAllEdit::kIntTypeId, "41+1", "42", "17", "17"},
      {CInstAllEdit::kStringTypeId, "a b", "a b", "x,y", "x,y"},
      {CInstAllEdit::kBoolTypeId, "True", "True", "no", "False"},
      {CInstAllEdit::kBoolTypeId, "False", "False", "On", "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    auto* box = Make<CInstAllEdit>(c.typeId);
    CEditStateData start{CString(c.start)};
    box->SetStateData(&start);
    OutputRecorder outputs(*this, box);
    CInstCustom* editor = OpenEditor(box);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(FieldTexts(editor), std::vector<std::string>{c.shown});
    EXPECT_TRUE(outputs.Take().empty());  // reading the value in sends nothing back

    Type(editor, 0, c.typed);
    EXPECT_EQ(box->GetText(), c.after);
    EXPECT_EQ(outputs.Take(), std::vector<int>{AllEditPins::Out::kValue});
    EXPECT_EQ(box->GetPropertyItems()->GetString(NewId(), 0), c.typed);

    // The box changed from elsewhere: the field follows, the box fires only its own output.
    CEditStateData changed{CString(c.start)};
    box->SetStateData(&changed);
    EXPECT_EQ(FieldTexts(editor), std::vector<std::string>{c.shown});
    EXPECT_EQ(outputs.Take(), std::vector<int>{AllEditPins::Out::kValue});
  }
}

// The field's text drawn on its panel: dark glyph pixels on the white ground.
TEST_F(PropertyModulesTest, ValueFieldIsDrawnOnItsPanel) {
  auto* box = Make<CInstAllEdit>(CInstAllEdit::kStringTypeId);
  CEditStateData text{CString("WWWWWWWWWWWWWWWWWWWW")};
  box->SetStateData(&text);
  CInstCustom* editor = OpenEditor(box);
  ASSERT_NE(editor, nullptr);
  std::unique_ptr<Gdiplus::Bitmap> bitmap = PaintPanel(editor);
  const Ink ink = InkOf(*bitmap);
  // Twenty capitals of a 2-unit line at 8 pixels per unit: a wide run of dark glyph pixels.
  EXPECT_GT(ink.count, 100);
  EXPECT_GT(ink.Width(), 40);
  EXPECT_LE(ink.Height(), 16);
}

// --- Colour ----------------------------------------------------------------------------------------

TEST_F(PropertyModulesTest, ColourPanelShowsTheColourAndItsFieldsSetIt) {
  auto* colour = Make<CInstColor>(CPropertyItems::kColorTypeId);
  colour->SetColor(0x80336699u);
  OutputRecorder outputs(*this, colour);
  CInstCustom* editor = OpenEditor(colour);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FieldTexts(editor), (std::vector<std::string>{"128", "51", "102", "153"}));
  EXPECT_TRUE(outputs.Take().empty());
  // The swatch is painted with the colour, half transparent over the white ground.
  EXPECT_TRUE(twtest::ColorNear(PanelMiddlePixel(editor), 0xFF99B2CCu, 2)) << twtest::ColorText(PanelMiddlePixel(editor));

  Type(editor, 1, "255");
  EXPECT_EQ(colour->GetColor(), 0x80FF6699u);
  EXPECT_EQ(outputs.Take(), std::vector<int>{ColorPins::Out::kColour});
  Type(editor, 0, "255");
  EXPECT_EQ(colour->GetColor(), 0xFFFF6699u);
  EXPECT_EQ(PanelMiddlePixel(editor), 0xFFFF6699u);

  // An undoable change of the component (its own swatch or slider) reaches the fields; the
  // component fires once, for its own change.
  outputs.Take();
  CColorEditStateData dragged(0x20102030u);
  colour->SetStateData(&dragged);
  EXPECT_EQ(FieldTexts(editor), (std::vector<std::string>{"32", "16", "32", "48"}));
  EXPECT_EQ(outputs.Take(), std::vector<int>{ColorPins::Out::kColour});
  EXPECT_EQ(*colour->GetPropertyItems()->GetColor(NewId(), 0), 0x20102030u);
}

// --- Font ------------------------------------------------------------------------------------------

TEST_F(PropertyModulesTest, FontFieldsReadAndBuildTheFont) {
  auto* font = Make<CInstFont>(215);
  font->SetFontSpec(CFontSpec{"Arial", 2.5f, 1});
  OutputRecorder outputs(*this, font);
  CInstCustom* editor = OpenEditor(font);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FieldTexts(editor), (std::vector<std::string>{"Arial", "2.5", "bold"}));
  EXPECT_TRUE(outputs.Take().empty());

  Type(editor, 1, "4");
  EXPECT_EQ(font->GetFontSpec(), (CFontSpec{"Arial", 4.0f, 1}));
  EXPECT_EQ(outputs.Take(), std::vector<int>{FontPins::Out::kFont});
  Type(editor, 2, "italic, underline");
  EXPECT_EQ(font->GetFontSpec(), (CFontSpec{"Arial", 4.0f, 6}));

  // Changed elsewhere and re-read: the fields follow, nothing comes back.
  outputs.Take();
  font->SetFontSpec(CFontSpec{"Arial", 1.5f, 0});
  font->GetPropertyItems()->L2R_TriggerId(NewId(), 1);
  EXPECT_EQ(FieldTexts(editor), (std::vector<std::string>{"Arial", "1.5", ""}));
  EXPECT_TRUE(outputs.Take().empty());
  EXPECT_EQ(font->GetFontSpec(), (CFontSpec{"Arial", 1.5f, 0}));
}

// --- Pen -------------------------------------------------------------------------------------------

TEST_F(PropertyModulesTest, PenFieldsReadAndBuildThePen) {
  auto* pen = Make<CInstPen>(214);
  pen->SetPenSpec(CPenSpec{0.5f, 0x80FF0000u, 2});
  OutputRecorder outputs(*this, pen);
  CInstCustom* editor = OpenEditor(pen);
  ASSERT_NE(editor, nullptr);
  const std::vector<std::string> shown = FieldTexts(editor);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], "0.5");
  EXPECT_EQ(shown[1], DashText(2).GetString());
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.end()), (std::vector<std::string>{"128", "255", "0", "0"}));
  EXPECT_TRUE(outputs.Take().empty());

  Type(editor, 5, "255");  // blue
  EXPECT_EQ(pen->GetPenSpec(), (CPenSpec{0.5f, 0x80FF00FFu, 2}));
  EXPECT_EQ(outputs.Take(), std::vector<int>{PenPins::Out::kPen});
  Type(editor, 0, "1.25");
  Type(editor, 1, "");
  EXPECT_EQ(pen->GetPenSpec(), (CPenSpec{1.25f, 0x80FF00FFu, 0}));

  // Changed elsewhere and re-read: every field follows, nothing comes back.
  outputs.Take();
  pen->SetPenSpec(CPenSpec{3.0f, 0xFF00FF00u, 1});
  pen->TriggerPropertyItems();
  EXPECT_EQ(FieldTexts(editor)[0], "3");
  EXPECT_EQ(FieldTexts(editor)[3], "0");
  EXPECT_EQ(FieldTexts(editor)[4], "255");
  EXPECT_TRUE(outputs.Take().empty());
}

// The editor is thrown away when the front panel is shown again and built anew for the properties
// panel: the new one reads the pen as it is then, so an edit keeps the other settings.
TEST_F(PropertyModulesTest, RebuiltPenEditorReadsThePenAgain) {
  auto* properties = new CInstModuleGui(CInstModuleGui::kPropertiesPanelTypeId, synth.get(), module, 2, 6);
  module->GetContents()->AddChild(properties);
  auto* pen = Make<CInstPen>(214);
  OpenEditor(pen);
  module->ToggleProperties();  // the properties panel: the editor stays
  module->ToggleProperties();  // the front panel: the editor goes
  ASSERT_EQ(pen->GetPropertyItems()->GetModule(), nullptr);

  pen->SetPenSpec(CPenSpec{2.0f, 0xFF0000FFu, 3});
  module->ToggleProperties();
  CInstCustom* editor = pen->GetPropertyItems()->GetModule();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FieldTexts(editor)[0], "2");
  Type(editor, 2, "64");  // alpha
  EXPECT_EQ(pen->GetPenSpec(), (CPenSpec{2.0f, 0x400000FFu, 3}));
}

// --- String format ---------------------------------------------------------------------------------

TEST_F(PropertyModulesTest, StringFormatFieldsReadAndBuildTheFormat) {
  auto* format = Make<CInstStringFormat>(CInstStringFormat::kTypeId);
  FeedString(format, StringFormatPins::In::kFlags, "vertical, nowrap");
  FeedString(format, StringFormatPins::In::kAlignment, "center");
  ViewProbe* line = FeedString(format, StringFormatPins::In::kLineAlignment, "bottom");
  format->L2R_TriggerId(NewId(), StringFormatPins::In::kFlags);
  OutputRecorder outputs(*this, format);
  CInstCustom* editor = OpenEditor(format);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FieldTexts(editor), (std::vector<std::string>{"vertical, nowrap", "center", "bottom"}));
  EXPECT_TRUE(outputs.Take().empty());

  Type(editor, 1, "right");
  Gdiplus::StringFormat* built = format->R2L_GetStringFormat(NewId(), StringFormatPins::Out::kFormat);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetAlignment(), Gdiplus::StringAlignmentFar);
  EXPECT_EQ(built->GetLineAlignment(), Gdiplus::StringAlignmentFar);
  EXPECT_EQ(built->GetFormatFlags(), Gdiplus::StringFormatFlagsDirectionVertical | Gdiplus::StringFormatFlagsNoWrap);
  EXPECT_EQ(outputs.Take(), std::vector<int>{StringFormatPins::Out::kFormat});

  // The component's input changes: it tells the editor, the field follows.
  line->text = "top";
  format->L2R_TriggerId(NewId(), StringFormatPins::In::kLineAlignment);
  EXPECT_EQ(FieldTexts(editor)[2], "top");
  EXPECT_EQ(outputs.Take(), std::vector<int>{StringFormatPins::Out::kFormat});
}

// --- Bitmap file -----------------------------------------------------------------------------------

TEST_F(PropertyModulesTest, BitmapPanelLoadsTheChosenPictureAndShowsIt) {
  FileDialogRecorder dialogs;
  auto* file = Make<CInstBitmapFile>(105);
  OutputRecorder outputs(*this, file);
  CInstCustom* editor = OpenEditor(file);
  ASSERT_NE(editor, nullptr);
  outputs.Take();

  dialogs.QueueAnswer(twtest::FixturePath("images/quad.png"));
  PressPanel(editor);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  ASSERT_NE(file->GetEntry(), nullptr);
  EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kWidth), 4);
  EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kHeight), 2);
  EXPECT_EQ(outputs.Take(), (std::vector<int>{BitmapFilePins::Out::kBitmap, BitmapFilePins::Out::kWidth,
                                               BitmapFilePins::Out::kHeight}));
  // The panel shows the component's picture stretched over it: red at the middle of its top-left
  // quarter (smoothing blends in a little of the green neighbour).
  std::unique_ptr<Gdiplus::Bitmap> painted = PaintPanel(editor);
  const Ink ink = InkOf(*painted);
  ASSERT_GT(ink.count, 0);
  Gdiplus::Color pixel;
  painted->GetPixel(ink.left + ink.Width() / 8, ink.top + ink.Height() / 4, &pixel);
  EXPECT_TRUE(twtest::ColorNear(pixel.GetValue(), 0xFFFF0000u, 32)) << twtest::ColorText(pixel.GetValue());

  // A file that is no picture sends nothing: the component keeps its picture.
  const std::string text = twtest::MakeTempSubdir("property_modules") + "/not_a_picture.png";
  twtest::WriteFileBytes(text, std::vector<uint8_t>{'n', 'o'});
  dialogs.QueueAnswer(text);
  PressPanel(editor);
  EXPECT_TRUE(outputs.Take().empty());
  ASSERT_NE(file->GetEntry(), nullptr);
  EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kWidth), 4);
}

// --- Index selector ---------------------------------------------------------------------------------

// The index selector's editor: the items and the chosen one reach its drop list, the panel shows
// the chosen item, a choice in the list becomes the selector's choice (both outputs fire), and a
// new choice on the selector reaches the list without coming back out.
TEST_F(PropertyModulesTest, IndexSelectorEditorShowsTheChoiceAndTakesANewOne) {
  auto* selector = Make<CInstIndexSelector>(CInstIndexSelector::kTypeId);
  ViewProbe* items = FeedString(selector, IndexSelectorPins::In::kItems, "north, east ,south,west");
  selector->L2R_TriggerId(NewId(), IndexSelectorPins::In::kItems);
  selector->Select(2, 0);
  OutputRecorder outputs(*this, selector);
  CInstCustom* editor = OpenEditor(selector);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetLabel(), "indexcontrol");
  ASSERT_EQ(Parts<CInstWirelessIn>(editor).size(), 1u);
  EXPECT_EQ(selector->GetPropertyItems()->GetRecords().size(), 1u);
  EXPECT_EQ(editor->InputBoundaries().size(), 4u);
  ASSERT_EQ(editor->OutputBoundaries().size(), 1u);
  EXPECT_TRUE(editor->OutputBoundaries()[0]->IsPropertyBoundary());
  EXPECT_TRUE(outputs.Take().empty());  // opening sends nothing back

  std::vector<CInstGuiDropList*> lists = Parts<CInstGuiDropList>(editor);
  ASSERT_EQ(lists.size(), 1u);
  CInstGuiDropList* list = lists[0];
  ASSERT_NE(list->GetItems(), nullptr);
  EXPECT_EQ(list->GetItems()->Items().size(), 4u);
  EXPECT_EQ(list->GetSelected(), 2);
  // The panel, painted on black: the white box right of the label's place, from 6 units on.
  {
    Gdiplus::Bitmap bitmap(160, 24, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(0xFF000000u));
    Parts<CInstModuleGui>(editor).at(0)->L2R_TriggerId4(NewId(), &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
    Gdiplus::Color pixel;
    bitmap.GetPixel(100, 3, &pixel);
    EXPECT_EQ(pixel.GetValue(), kOpaqueWhite);
    bitmap.GetPixel(20, 3, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFF000000u);
  }

  // A choice in the list (as its menu ends) is the selector's new choice.
  list->SelectItem(3);
  EXPECT_EQ(selector->GetSelectedIndex(), 3);
  EXPECT_EQ(selector->R2L_GetString(NewId(), IndexSelectorPins::Out::kText), "west");
  std::vector<int> fired = outputs.Take();
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired, (std::vector<int>{IndexSelectorPins::Out::kIndex, IndexSelectorPins::Out::kText}));

  // The selector's own changes reach the list: a click on item 0, then new items.
  selector->Select(0, 1);
  EXPECT_EQ(list->GetSelected(), 0);
  items->text = "up,down";
  selector->L2R_TriggerId(NewId(), IndexSelectorPins::In::kItems);
  EXPECT_EQ(list->GetItems()->Items().size(), 2u);
  outputs.Take();
  list->SelectItem(1);
  EXPECT_EQ(selector->R2L_GetString(NewId(), IndexSelectorPins::Out::kText), "down");
  // A choice that is no item changes nothing.
  outputs.Take();
  list->SelectItem(7);
  EXPECT_EQ(selector->GetSelectedIndex(), 1);
  EXPECT_TRUE(outputs.Take().empty());
}

}  // namespace

