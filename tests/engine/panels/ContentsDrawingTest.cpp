// A module's contents drawn: which children are painted whole or by their connectors, which links
// are drawn and whether links lie below or above the children, in the editor and outside it.
#include <string>
#include <vector>

#include "engine/core/RunMode.h"
#include "tests/engine/panels/PanelTestKit.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

using namespace Gdiplus;

// Also the expected colour wherever no wire was drawn, so a sampled pixel that differs from it
// counts as a wire.
constexpr ARGB kContentsCanvas = 0xFFFFFFFF;

// A child that notes how it was painted; with cover set it paints the whole canvas grey.
class PaintRecorder : public ViewProbe {
 public:
  // The log is borrowed and shared by all the recorders of a test, so it holds their calls in
  // paint order and must outlive every draw.
  PaintRecorder(CInstCustom* parent, std::vector<std::string>* log, std::string name, uint16_t x, uint16_t y)
      : ViewProbe(parent), m_log(log), m_name(std::move(name)) {
    SetPosition(x, y);
  }
  void PaintBody(Graphics* g, float, const RectF*) override {
    m_log->push_back("body " + m_name);
    // The fill is as large as the test bitmap: it hides wires drawn before this child, while wires
    // drawn after it stay visible.
    if (cover) {
      SolidBrush grey{Color(0xFF808080)};
      g->FillRectangle(&grey, 0.0f, 0.0f, 400.0f, 200.0f);
    }
  }
  void PaintConnectors(Graphics*, float, const RectF*) override { m_log->push_back("pins " + m_name); }
  bool cover = false;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// A child that is itself a module, so the cases can show where it is treated differently from the
// plain components: outside the editor its body is painted and theirs are not.
class ModuleRecorder : public CInstCustom {
 public:
  ModuleRecorder(CInstCustom* parent, std::vector<std::string>* log)
      : CInstCustom(1, parent->GetSynth(), parent, 40, 0), m_log(log) {}
  void PaintBody(Graphics*, float, const RectF*) override { m_log->push_back("body m"); }
  void PaintConnectors(Graphics*, float, const RectF*) override { m_log->push_back("pins m"); }

 private:
  std::vector<std::string>* m_log;
};

using ContentsDrawingTest = PanelTest;

TEST_F(ContentsDrawingTest, ChildrenAndLinksByListsAndSwitches) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  std::vector<std::string> log;
  CInstCustom* host = AddModule(root, 0, 0);
  auto* a = Add(host, new PaintRecorder(host, &log, "a", 0, 0));
  auto* b = Add(host, new PaintRecorder(host, &log, "b", 20, 0));
  auto* c = Add(host, new PaintRecorder(host, &log, "c", 0, 10));
  auto* d = Add(host, new PaintRecorder(host, &log, "d", 20, 10));
  auto* m = Add(host, new ModuleRecorder(host, &log));
  Connect(host, a->AddOut(CT_Float), b->AddIn(CT_Float));  // wire at y 2 (pixel 16)
  Connect(host, c->AddOut(CT_Float), d->AddIn(CT_Float));  // wire at y 12 (pixel 96)

  // An empty only list sets no limit. Both lists choose children; they touch links only when
  // filter is set. Then one listed end is enough to draw a link (c alone keeps c to d) and one
  // excepted end is enough to drop it (without a, the link a to b goes although b is painted).
  struct Case {
    const char* name;
    InstList only, except;
    bool filter, panelsAsPins, onTop, noLinks, cover;
    ERunMode mode;
    std::vector<std::string> painted;
    bool wire1, wire2;
  } cases[] = {
      {"all", {}, {}, false, false, false, false, false, ERunMode::Editor,
       {"body a", "body b", "body c", "body d", "body m"}, true, true},
      {"only", {c}, {}, false, false, false, false, false, ERunMode::Editor, {"body c"}, true, true},
      {"only-filtered", {c}, {}, true, false, false, false, false, ERunMode::Editor, {"body c"}, false, true},
      {"except-filtered", {}, {a, m}, true, false, false, false, false, ERunMode::Editor,
       {"body b", "body c", "body d"}, false, true},
      {"pins", {}, {a, b, c, d}, false, true, false, true, false, ERunMode::Editor, {"pins m"}, false, false},
      {"below", {b}, {}, false, false, false, false, true, ERunMode::Editor, {"body b"}, false, false},
      {"on-top", {b}, {}, false, false, true, false, true, ERunMode::Editor, {"body b"}, true, true},
      {"plugin", {}, {}, false, true, true, false, false, ERunMode::Vst2Plugin, {"body m"}, false, false},
  };
  for (const Case& k : cases) {
    log.clear();
    // The children serve all cases, so the flag is written each time; otherwise the grey of one
    // case would leak into the next.
    b->cover = k.cover;
    Bitmap* bitmap = drawing.NewBitmap(k.name, 400, 200, kContentsCanvas);
    SetRunMode(k.mode);
    {
      Graphics g(bitmap);
      host->GetContents()->Draw(&g, 8, k.only, k.except, k.filter, nullptr, k.panelsAsPins, k.onTop, k.noLinks);
    }
    // The mode outlasts the draw call, so it is put back before the next case and before any other
    // test runs.
    SetRunMode(ERunMode::Editor);
    EXPECT_EQ(log, k.painted) << k.name;
    // At 8 pixels per unit the wires run between children at x 0 and x 20, so pixel 100 (12.5
    // units) lies between them.
    const ARGB mid1 = bitmap->GetPixel(100, 16).GetValue(), mid2 = bitmap->GetPixel(100, 96).GetValue();
    // With a cover, a hidden wire leaves grey, not white; comparing with white would report a wire
    // in the "below" case.
    const ARGB ground = k.cover ? 0xFF808080 : kContentsCanvas;
    EXPECT_EQ(mid1 != ground, k.wire1) << k.name;
    EXPECT_EQ(mid2 != ground, k.wire2) << k.name;
  }
}

}  // namespace
