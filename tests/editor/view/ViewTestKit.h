#pragma once
// The schematic view's test fixture: a real engine shown through a view whose window records the
// repaints and zooms it is asked for.
#include <vector>

#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "tests/editor/EditorTestKit.h"

class RecordingWindow : public ISchematicViewWindow {
 public:
  void RedrawAll() override { ++redraws; }
  void ResetGuiEdit() override { ++guiResets; }
  void ZoomAboutCentre(float old) override { zooms.push_back(old); }
  Gdiplus::RectF GetClientRect() override { return Gdiplus::RectF(0, 0, 800, 600); }
  int redraws = 0;
  int guiResets = 0;
  std::vector<float> zooms;
};

class ViewTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    view.SetEngine(engine.get());
  }
  void Show(CInstCustom* m) { engine->SetCurrentModule(m); }
  RecordingWindow window;
  CSchematicView view{&window};
};
