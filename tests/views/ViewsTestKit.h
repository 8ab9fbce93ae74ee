/*
 * Gives each test a small live engine, so that view components run over real links and real
 * trigger ids. The fixture's constructor makes the engine, a module and a panel; Make adds a
 * component to that module, and the linking helpers join it to the panel, to another component or
 * to probes. Draw and mouse calls then run down the links from the panel or an upper probe, while
 * values are pulled and repaint requests sent the other way. Probes answer from public fields and
 * log into vectors, so a test sets the fields, starts a call and reads the logs afterwards.
 */
#pragma once
// The view test rig: a real engine with a module and its front panel (40 x 30 grid units at the
// panel's origin) in which view components are made through the factory and linked as the editor
// links; a probe that answers every value kind a view component pulls, records what reaches it
// along a View chain (draw calls, mouse events, hit queries, repaint and capture requests) and can
// stand above a component in place of the panel; and painting helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/support/GuiItemList.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "tests/support/DrawingTestSupport.h"

inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// One draw call as a probe received it. A null clip and an empty one would look alike in repaint,
// which is default-made when no clip came, so hasRepaint tells them apart.
struct ProbeDraw {
  int32_t stamp;
  float x, y, scale;
  int inputIndex;
  bool hasRepaint;
  Gdiplus::RectF repaint;
};

class ViewProbe : public CInst {
 public:
  // A new probe has no pins; AddIn and AddOut give it those a test needs, so the same class can
  // stand at either end of a link.
  explicit ViewProbe(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {}

  // The index is taken from the count before the push, so it matches the pin's place in the list:
  // the first pin gets index 0 and last argument 1, the second 1 and 3.
  CConnectorIn* AddIn(int type = CT_View) {
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 1));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  CConnectorOut* AddOut(int type = CT_View) {
    auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 1));
    out->SetDataType(type);
    Outputs().push_back(out);
    return out;
  }
  bool TriggerOnLinkChange(int) override { return false; }

  // Values answered on every output.
  float R2L_GetFloat(TriggerId id, int) override { return Pulled(id), value; }
  // The comma operator logs the id first and then yields the field. A pull is therefore counted
  // even when the answer is null.
  int32_t R2L_GetInt(TriggerId id, int) override { return Pulled(id), number; }
  bool R2L_GetBoolean(TriggerId id, int) override { return Pulled(id), flag; }
  CString R2L_GetString(TriggerId id, int) override { return Pulled(id), text; }
  // The pointer leads to the probe's own field, so a test that changes colour after linking
  // changes what the next pull reads. Clearing hasColour makes the answer null, as from a source
  // with no value.
  ARGBValue* R2L_GetColor(TriggerId id, int) override { return Pulled(id), hasColour ? &colour : nullptr; }
  AreaValue* R2L_GetArea(TriggerId id, int) override { return Pulled(id), hasArea ? &area : nullptr; }
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float, int) override { return Pulled(id), pen.get(); }
  Gdiplus::Font* R2L_GetFont(TriggerId id, float, int) override { return Pulled(id), font.get(); }
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int) override { return Pulled(id), format.get(); }
  FloatArray* R2L_GetFloatArray(TriggerId id, int) override { return Pulled(id), hasArray ? &floats : nullptr; }
  PointArray* R2L_GetPointArray(TriggerId id, int) override { return Pulled(id), hasArray ? &points : nullptr; }
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int) override { return Pulled(id), bitmap.get(); }
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int) override {
    return Pulled(id), hasMatrix ? &matrix : nullptr;
  }

  // Along a View chain: below a component (records) or above it (answers).
  void L2R_TriggerId(TriggerId id, int i) override { triggers.push_back({i, id}); }
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override {
    // The clip is copied because the caller's rectangle may be gone when the test looks. The call
    // is logged before onDraw runs, so the hook already finds it in draws.
    draws.push_back({stamp, x, y, scale, i, clip != nullptr, clip ? *clip : Gdiplus::RectF()});
    if (onDraw) onDraw(g, x, y, scale);
  }
  // The position is logged whatever the flags say. The two flags are independent and are only ever
  // set here, so an event that a test sends twice keeps what the first pass left in it.
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) override {
    mousePositions.push_back(event->position);
    if (stopMouse) event->stop = true;
    if (takeMouse) event->handled = true;
  }
  // The pointer is handed back without being read, so a test may use a made-up address just to see
  // that it comes through unchanged.
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF point, int) override {
    hitPoints.push_back(point);
    return hit;
  }
  void L2R_GetGuiItems(TriggerId, CGuiItemList* items, int) override {
    if (guiItem) items->Add(guiItem, guiItem->GetViewRect());
  }
  void L2R_ViewAreaChanged(TriggerId, int) override { ++areaChanges; }
  Gdiplus::RectF* R2L_GetViewArea(TriggerId, int) override { return hasViewArea ? &viewArea : nullptr; }
  CInstModuleGui* R2L_GetView(TriggerId, int) override { return view; }
  void R2L_RedrawView(TriggerId, int) override { ++wholeRedraws; }
  // The area is read without a check, so a component under test has to pass a real rectangle here.
  void R2L_RedrawViewArea(TriggerId, Gdiplus::RectF* area, int) override { redraws.push_back(*area); }
  // The rectangle and its scale share the same index in the two vectors. The answer is null, so a
  // component above which a probe stands gets no window area.
  CWndArea* R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float scale, int) override {
    wndRects.push_back(*rect);
    wndScales.push_back(scale);
    return nullptr;
  }
  void R2L_CaptureMouse(TriggerId, CLink*, int) override { ++captures; }
  // Answers the running count, so the first release gives 1 and a test can tell that the reply
  // came from this probe.
  int32_t R2L_ReleaseMouse(TriggerId, int) override { return ++releases; }

  float value = 0.0f;
  int32_t number = 0;
  bool flag = false;
  CString text;
  ARGBValue colour = 0xFF000000u;
  bool hasColour = true;
  AreaValue area{};
  bool hasArea = true;
  // The pen, font, format and bitmap start null, and null is what a pull gets until the test makes
  // one.
  std::unique_ptr<Gdiplus::Pen> pen;
  std::unique_ptr<Gdiplus::Font> font;
  std::unique_ptr<Gdiplus::StringFormat> format;
  FloatArray floats;
  PointArray points;
  bool hasArray = true;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  Gdiplus::ColorMatrix matrix{};
  // Off by default, unlike the colour, area and array flags: a matrix is answered only when a test
  // asks for it.
  bool hasMatrix = false;
  std::vector<TriggerId> pulls;

  std::vector<std::pair<int, TriggerId>> triggers;
  std::vector<ProbeDraw> draws;
  std::function<void(Gdiplus::Graphics*, float, float, float)> onDraw;
  std::vector<Gdiplus::PointF> mousePositions;
  bool stopMouse = false;
  bool takeMouse = false;
  std::vector<Gdiplus::PointF> hitPoints;
  CMousePositionInfo* hit = nullptr;
  CInstModuleGui* guiItem = nullptr;
  int areaChanges = 0;
  Gdiplus::RectF viewArea{0.0f, 0.0f, 40.0f, 30.0f};
  bool hasViewArea = true;
  CInstModuleGui* view = nullptr;
  int wholeRedraws = 0;
  std::vector<Gdiplus::RectF> redraws;
  std::vector<Gdiplus::RectF> wndRects;
  std::vector<float> wndScales;
  int captures = 0;
  int releases = 0;

 private:
  void Pulled(TriggerId id) { pulls.push_back(id); }
};

// Fixture: an engine, a module in its root with a front panel of 40 x 30 at (0, 0).
class ViewsTest : public ::testing::Test {
 public:
  // The process-wide options are copied before the body changes them, and tickThread is cleared
  // before the engine is made so that the engine starts with that setting.
  ViewsTest() : savedOptions(CTimedEventQueue::DefaultOptions()) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    twtest::UseTestFonts();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    module = new CInstCustom(1, synth.get(), root, 10, 10);
    root->GetContents()->AddChild(module);
    panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, synth.get(), module, 2, 2);
    module->GetContents()->AddChild(panel);
    panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, 40.0f, 30.0f));
  }
  ~ViewsTest() override {
    // The engine has to go while the test's options still hold. Left to the member's own
    // destructor, it would go after the options were put back.
    synth.reset();
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }

  // Makes a component by its type number. A null or a class other than T records a failure and
  // returns null, but the test runs on, so the caller must check before using the result.
  template <typename T = CInst>
  T* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), module, 20, 20);
    auto* typed = dynamic_cast<T*>(inst);
    EXPECT_NE(typed, nullptr) << "type " << typeId;
    if (!typed) {
      // The module has not taken the component yet, so it is deleted here; deleting null does
      // nothing.
      delete inst;
      return nullptr;
    }
    module->GetContents()->AddChild(typed);
    return typed;
  }
  ViewProbe* NewProbe() {
    auto* probe = new ViewProbe(module);
    module->GetContents()->AddChild(probe);
    return probe;
  }
  CLink* Connect(CConnectorOut* output, CConnectorIn* input) {
    // Both ends are told only once the link exists, so a component that looks at its links in
    // OnLinksChanged finds the new one.
    CLink* link = module->LinkConnectors(output, input);
    output->OnLinksChanged();
    input->OnLinksChanged();
    return link;
  }
  // A component hung below the panel's View output.
  template <typename T = CInst>
  T* Below(int typeId, CInst* above = nullptr) {
    T* inst = Make<T>(typeId);
    // Relies on pin 0 being the View pin on both sides. After a failed Make the linking is
    // skipped.
    if (inst) Connect((above ? above : panel)->GetOutputAt(0), inst->GetInput(0));
    return inst;
  }
  // A recording probe below a component's View output.
  ViewProbe* ProbeBelow(CInst* above) {
    ViewProbe* probe = NewProbe();
    Connect(above->GetOutputAt(0), probe->AddIn());
    return probe;
  }
  // A probe standing above a component (linked to its View input) in place of the panel.
  ViewProbe* ProbeAbove(CInst* below) {
    ViewProbe* probe = NewProbe();
    Connect(probe->AddOut(), below->GetInput(0));
    return probe;
  }
  // A value source linked to input i of a component.
  ViewProbe* Feed(CInst* target, int i, int type, const std::function<void(ViewProbe&)>& setup = {}) {
    ViewProbe* probe = NewProbe();
    CConnectorOut* out = probe->AddOut(type);
    // The value is set before the link is made, so a component that pulls while being linked
    // already sees it. The probe is returned so that the test can change the value later.
    if (setup) setup(*probe);
    Connect(out, target->GetInput(i));
    return probe;
  }
  ViewProbe* FeedArea(CInst* t, int i, Gdiplus::RectF r) { return Feed(t, i, CT_Area, [r](ViewProbe& p) { p.area = r; }); }
  ViewProbe* FeedColour(CInst* t, int i, uint32_t c) { return Feed(t, i, CT_Colour, [c](ViewProbe& p) { p.colour = c; }); }
  ViewProbe* FeedFloat(CInst* t, int i, float v) { return Feed(t, i, CT_Float, [v](ViewProbe& p) { p.value = v; }); }
  ViewProbe* FeedInt(CInst* t, int i, int32_t v) { return Feed(t, i, CT_Int, [v](ViewProbe& p) { p.number = v; }); }
  ViewProbe* FeedBool(CInst* t, int i, bool v) { return Feed(t, i, CT_Boolean, [v](ViewProbe& p) { p.flag = v; }); }
  ViewProbe* FeedString(CInst* t, int i, const char* v) { return Feed(t, i, CT_String, [v](ViewProbe& p) { p.text = v; }); }
  ViewProbe* FeedPen(CInst* t, int i, uint32_t c, float width) {
    return Feed(t, i, CT_Pen, [c, width](ViewProbe& p) { p.pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(c), width); });
  }

  // Paints the panel's chain into a new white bitmap of the panel at the scale (pixels per unit).
  Gdiplus::Bitmap* Paint(twtest::DrawingCase& drawing, const std::string& name, float scale, int width = 0, int height = 0) {
    // A width or height of 0 means the panel's own size: scale 8 gives 320 x 240 pixels. Fractions
    // are cut off.
    Gdiplus::Bitmap* bitmap = drawing.NewBitmap(name, width ? width : static_cast<int>(40 * scale),
                                                height ? height : static_cast<int>(30 * scale));
    Gdiplus::Graphics g(bitmap);
    // Each paint takes a fresh id, and the null clip asks for no partial repaint.
    panel->L2R_TriggerId4(synth->NextTriggerId(), &g, 0.0f, 0.0f, scale, 0, nullptr);
    return bitmap;
  }
  TriggerId NewId() { return synth->NextTriggerId(); }

  CTimedEventQueue::Options savedOptions;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
  CInstCustom* module = nullptr;
  CInstModuleGui* panel = nullptr;
};

inline ::testing::AssertionResult RectIs(const Gdiplus::RectF& a, float x, float y, float w, float h, float tol = 1e-4f) {
  // Each field is compared on its own with an absolute tolerance, limit included. A NaN fails
  // every comparison and so ends in the failure message.
  if (std::fabs(a.X - x) <= tol && std::fabs(a.Y - y) <= tol && std::fabs(a.Width - w) <= tol && std::fabs(a.Height - h) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ", " << a.Width << ", " << a.Height
                                       << ") instead of (" << x << ", " << y << ", " << w << ", " << h << ")";
}

inline ::testing::AssertionResult PointIs(const Gdiplus::PointF& p, float x, float y, float tol = 1e-4f) {
  if (std::fabs(p.X - x) <= tol && std::fabs(p.Y - y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.X << ", " << p.Y << ") instead of (" << x << ", " << y << ")";
}
