#pragma once
// Helpers of the panel tests: an engine stand-in with the panel and wireless services, a schematic
// window stand-in, a View component that records what reaches it, and a fixture with a root module
// and a module inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/modules/AutoPanelSets.h"
#include "engine/core/EngineSettings.h"
#include "engine/support/GuiItemList.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModulePropertyHooks.h"
#include "engine/moduletypes/PanelEngine.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/modules/WirelessEngine.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "tests/engine/modules/ModuleTestKit.h"

class PanelFakeEngine : public FakeEngine, public IWirelessEngine, public IPanelEngine {
 public:
  void AddWirelessOutput(CInstWirelessOut* output) override {
    // Registering the same output twice leaves one entry, and the order of first registration is
    // kept.
    if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
  }
  void RemoveWirelessOutput(CInstWirelessOut* output) override {
    // An output that is not in the list leaves the list unchanged.
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
  }
  CInstModuleGui* GetPanelUnderMouse() const override { return underMouse; }
  void SetPanelUnderMouse(CInstModuleGui* panel) override { underMouse = panel; }
  bool IsViewAreaNotificationOn() const override { return viewAreaNotification; }
  bool IsLivePanelRendering() const override { return liveRendering; }
  bool IsDirectDrawing() const override { return false; }
  int GetSuspendCount() const override { return suspend; }
  ISchematicWindow* GetSchematicView() override { return window; }
  void OnFrontPanelResized(CInstModuleGui* panel) override { resized.push_back(panel); }

  std::vector<CInstWirelessOut*> outputs;
  CInstModuleGui* underMouse = nullptr;
  bool viewAreaNotification = true;
  bool liveRendering = true;
  // Null until a test assigns one, so GetSchematicView answers null by default.
  ISchematicWindow* window = nullptr;
  // One entry per notification, repeats included, so a test can count resizes as well as see which
  // panel sent them.
  std::vector<CInstModuleGui*> resized;
};

class FakeWindow : public ISchematicWindow {
 public:
  ISchematicControlParent* GetControlParent() override { return controlParent; }
  CRect GetClientRect() override { return client; }
  void RedrawRect(const CRect& rect) override { redraws.push_back(rect); }

  // A made-up non-null address with no object behind it: it may be passed on and compared, but
  // never dereferenced.
  ISchematicControlParent* controlParent = reinterpret_cast<ISchematicControlParent*>(0x40);
  CRect client{0, 0, 400, 300};
  std::vector<CRect> redraws;
};

// One drawing request as it reached a ViewProbe.
struct DrawCall {
  int32_t stamp;
  float x, y, scale;
  bool hasClip;
  // An empty rectangle when hasClip is false; check hasClip to tell a missing clip from an empty
  // one.
  Gdiplus::RectF clip;
  Gdiplus::RectF graphicsClip;  // clip bounds of the graphics during the call
};

// A component with View connectors added by the test: it records the requests arriving from a
// panel above and answers the questions a panel asks its parent.
class ViewProbe : public CInst {
 public:
  explicit ViewProbe(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {}
  CConnectorIn* AddIn(int type = CT_View) {
    // The count is read before push_back, so it is the new connector's own index. The last
    // argument grows with it: 2 for the first input, 4 for the second.
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 2));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  CConnectorOut* AddOut(int type = CT_View) {
    auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 2));
    out->SetDataType(type);
    Outputs().push_back(out);
    return out;
  }

  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                      const Gdiplus::RectF* clip) override {
    // The clip is copied by value because the caller's rectangle may be gone when the test looks
    // at it.
    DrawCall call{stamp, x, y, scale, clip != nullptr, clip ? *clip : Gdiplus::RectF(), {}};
    // GDI+ reports clip bounds in the coordinates of the current transform, so the stored value
    // also depends on the transform set by the caller.
    g->GetClipBounds(&call.graphicsClip);
    draws.push_back(call);
    if (fill) {
      Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 0, 0));
      // Starts at the negated offset: with x = 5 and y = 3 the opaque red begins at (-5, -3). The
      // size is large so that the graphics clip, not this rectangle, limits small test pictures.
      g->FillRectangle(&brush, -x, -y, 1000.0f, 1000.0f);
    }
  }
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) override {
    // Kind and position are copied into two parallel vectors, so entry i of both describes the
    // same event, and the event need not outlive the call.
    mouse.push_back(event->kind);
    mousePositions.push_back(event->position);
  }
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF point, int) override {
    hitPoints.push_back(point);
    return hit;
  }
  void L2R_ViewAreaChanged(TriggerId, int) override { ++areaChanges; }
  bool R2L_GetBoolean(TriggerId, int) override { return flag; }
  // Hands out the address of the probe's own field: a change to viewArea shows through a pointer
  // fetched earlier, and writing through that pointer changes later answers.
  Gdiplus::RectF* R2L_GetViewArea(TriggerId, int) override { return hasViewArea ? &viewArea : nullptr; }
  // The area is dereferenced at once, so callers must pass a non-null rectangle.
  void R2L_RedrawViewArea(TriggerId, Gdiplus::RectF* area, int) override { redraws.push_back(*area); }
  CWndArea* R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float, int) override {
    wndRects.push_back(*rect);
    return wndArea;
  }
  void R2L_CaptureMouse(TriggerId, CLink*, int) override { ++captures; }

  std::vector<DrawCall> draws;
  bool fill = false;
  std::vector<int32_t> mouse;
  std::vector<Gdiplus::PointF> mousePositions;
  std::vector<Gdiplus::PointF> hitPoints;
  // Another made-up address, only good for checking that the panel returns the probe's answer
  // unchanged.
  CMousePositionInfo* hit = reinterpret_cast<CMousePositionInfo*>(0x10);
  int areaChanges = 0;
  bool flag = false;
  bool hasViewArea = true;
  Gdiplus::RectF viewArea{0.0f, 0.0f, 40.0f, 30.0f};
  std::vector<Gdiplus::RectF> redraws;
  std::vector<Gdiplus::RectF> wndRects;
  CWndArea* wndArea = nullptr;
  int captures = 0;
};

// Records the steps of the properties machinery that panel switching calls.
class RecordingPropertyHooks : public IModulePropertyHooks {
 public:
  // Installing returns the hooks that were active, which the destructor puts back. Nested
  // instances must therefore end in reverse order of creation, as local variables do.
  RecordingPropertyHooks() { m_previous = SetModulePropertyHooks(this); }
  ~RecordingPropertyHooks() override { SetModulePropertyHooks(m_previous); }
  // The three hooks only log their name, so no editor module is built or deleted while this object
  // is installed.
  void CreatePropertyModules(CInstCustom*) override { calls.push_back("create"); }
  void DeletePropertyModules(CInstCustom*) override { calls.push_back("delete"); }
  void RefreshPropertiesWirelessOuts(CInstCustom*) override { calls.push_back("wireless"); }
  std::vector<std::string> calls;

 private:
  IModulePropertyHooks* m_previous;
};

// Answers the animation settings; the other settings keep their defaults.
class AnimationSettings : public IEngineSettings {
 public:
  AnimationSettings(bool animate, int speed) : m_animate(animate), m_speed(speed) {
    // Takes effect for code that reads the settings from here until the destructor, so create it
    // before the action under test.
    m_previous = SetEngineSettings(this);
  }
  ~AnimationSettings() override { SetEngineSettings(m_previous); }
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }
  bool GetAnimateModules() const override { return m_animate; }
  int32_t GetModuleAnimationSpeed() const override { return m_speed; }

 private:
  bool m_animate;
  int m_speed;
  IEngineSettings* m_previous;
};

// Fixture whose tree is rebuilt for each test; derived fixtures that override SetUp must call this
// one first, since module is null before it.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CInstCustom(0, engine.AsSynth(), nullptr, 0, 0);
    engine.root = root;
    engine.currentModule = root;
    module = AddModule(root, 20, 10);
  }
  void TearDown() override {
    // Runs after the test body's local variables are gone but while the engine member still
    // exists, so components can still reach the engine as they are destroyed.
    delete root;
    engine.root = nullptr;
  }

  CInstModuleGui* AddPanel(CInstCustom* m, int typeId = CInstModuleGui::kFrontPanelTypeId) {
    return Add(m, new CInstModuleGui(typeId, m->GetSynth(), m, 2, 2));
  }
  // A probe below the panel (linked to its View output).
  ViewProbe* AddBelow(CInstModuleGui* panel) {
    auto* probe = Add(panel->GetParent(), new ViewProbe(panel->GetParent()));
    // The probe sits in the same module as the panel, and AddIn creates a fresh View input to
    // receive the link.
    Connect(panel->GetParent(), panel->GetOutputAt(0), probe->AddIn());
    return probe;
  }
  // A probe above the panel (linked to its View input 0), standing for the parent's panel.
  ViewProbe* AddAbove(CInstModuleGui* panel) {
    auto* probe = Add(panel->GetParent(), new ViewProbe(panel->GetParent()));
    Connect(panel->GetParent(), probe->AddOut(), panel->GetInput(0));
    return probe;
  }
  // A Boolean source linked to input i of the panel.
  ViewProbe* AddBoolean(CInstModuleGui* panel, int i, bool value) {
    auto* probe = Add(panel->GetParent(), new ViewProbe(panel->GetParent()));
    // Set before linking, so a read made during the linking would already see the value.
    probe->flag = value;
    Connect(panel->GetParent(), probe->AddOut(CT_Boolean), panel->GetInput(i));
    return probe;
  }

  // Declared as a member, so it outlives the tree deleted in TearDown.
  PanelFakeEngine engine;
  CInstCustom* root = nullptr;
  CInstCustom* module = nullptr;
};

// Little-endian record bytes written by hand, as python's struct.pack would.
class Bytes {
 public:
  template <typename T>
  Bytes& Put(T value) {
    // Copies the value in the machine's own byte order, so the result is little-endian only on a
    // little-endian machine. T must be trivially copyable, and its size decides the bytes added.
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    data.insert(data.end(), raw, raw + sizeof(T));
    return *this;
  }
  // Converts to float first: F(3) appends 00 00 40 40, while I(3) appends 03 00 00 00. Choosing
  // the wrong letter changes the record even where the width matches.
  Bytes& F(float v) { return Put(v); }
  Bytes& B(uint8_t v) { return Put(v); }
  Bytes& I(int32_t v) { return Put(v); }
  Bytes& H(int16_t v) { return Put(v); }
  std::vector<uint8_t> data;
};

inline bool SameRect(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  // Exact comparison without tolerance; a NaN in any field makes the rectangles differ, even from
  // themselves.
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

// Returns an AssertionResult rather than a bool so that a failing EXPECT_TRUE prints both the
// actual and the expected numbers.
inline ::testing::AssertionResult RectIs(const Gdiplus::RectF& actual, float x, float y, float w, float h) {
  if (SameRect(actual, Gdiplus::RectF(x, y, w, h))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ", " << actual.Width << ", "
                                       << actual.Height << ") instead of (" << x << ", " << y << ", " << w << ", " << h
                                       << ")";
}
