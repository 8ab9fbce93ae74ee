// The demo schematics twmkplugin builds, laid out with the symbols' measured sizes: in every
// module, nested ones too, no two components cover each other, and all stay on the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "tools/twmkplugin/demos/DspDemo.h"
#include "tools/twmkplugin/demos/IoFamiliesDemo.h"
#include "tools/twmkplugin/demos/OscDemo.h"
#include "tools/twmkplugin/demos/PanelDemo.h"
#include "tools/twmkplugin/demos/PolyDemo.h"
#include "tools/twmkplugin/demos/RubyDemo.h"
#include "tools/twmkplugin/demos/SampleDemo.h"
#include "tools/twmkplugin/demos/ViewsDemo.h"
#include "tools/twmkplugin/demos/WavetableDemo.h"

namespace {

constexpr float kGridLimit = 1020.0f;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

CInstCustom* WithEffect(CSynth& synth, bool passAudio, void (*add)(CSynth&, CInstCustom*)) {
  CInstCustom* module = BuildDemoModule(synth, "Demo", passAudio);
  if (module && add) add(synth, module);
  return module;
}

CInstCustom* Dsp(CSynth& synth, const std::string& code) {
  CString error;
  return BuildDspModule(synth, "Demo", CString(code.c_str()), &error);
}

// The demos as twmkplugin builds them for each command line the project uses.
struct DemoCase {
  const char* name;
  std::function<CInstCustom*(CSynth&)> build;
};

const std::vector<DemoCase>& Demos() {
  static const std::vector<DemoCase> demos = {
      {"effect", [](CSynth& s) { return WithEffect(s, true, nullptr); }},
      {"panel", [](CSynth& s) { return WithEffect(s, false, &AddPanelDemo); }},
      {"views", [](CSynth& s) { return WithEffect(s, false, &AddViewsDemo); }},
      {"ruby",
       [](CSynth& s) {
         CInstCustom* module = BuildDemoModule(s, "Demo");
         return AddRubyDemo(s, module) ? module : nullptr;
       }},
      {"iofamilies",
       [](CSynth& s) {
         CInstCustom* module = BuildDemoModule(s, "Demo", true);
         return AddIoFamiliesDemo(s, module) ? module : nullptr;
       }},
      {"poly", [](CSynth& s) { return BuildPolyDemo(s, "Demo"); }},
      {"osc", [](CSynth& s) { return BuildOscDemo(s, "Demo"); }},
      {"hosttime", [](CSynth& s) { return BuildHostTimeDemo(s, "Demo"); }},
      {"wavetable", [](CSynth& s) { return BuildWavetableDemo(s, "Demo"); }},
      {"sample",
       [](CSynth& s) {
         CString error;
         return BuildSampleDemo(s, "Demo", CString(twtest::FixturePath("audio/wavefile/stereo4.wav").c_str()), &error);
       }},
      {"dsp", [](CSynth& s) { return Dsp(s, ReadText(twtest::SourceDir() + "/scripts/demo.dsp")); }},
      // Many stream inputs and outputs: the boundary columns grow past the code box.
      {"dsp-wide",
       [](CSynth& s) {
         return Dsp(s, "streamin a, b, c, d, e, f;\nstreamout p, q, r, t, u, v, w;\n"
                       "p = a; q = b; r = c; t = d; u = e; v = f; w = a + b;\n");
       }},
      // A part added to a module whose MIDI runs under the rest.
      {"osc, panel",
       [](CSynth& s) {
         CInstCustom* module = BuildOscDemo(s, "Demo");
         if (module) AddPanelDemo(s, module);
         return module;
       }},
  };
  return demos;
}

std::string Describe(CInst* inst, const Gdiplus::RectF& r) {
  char text[160];
  std::snprintf(text, sizeof text, "type %d \"%s\" at (%g, %g) size %g x %g", inst->GetTypeId(),
                inst->GetLabel().GetString(), r.X, r.Y, r.Width, r.Height);
  return text;
}

// A component without a symbol answers (-999, -999, -999, -999) and draws nothing.
bool Drawn(const Gdiplus::RectF& r) { return r.Width > 0 && r.Height > 0; }

// Every pair of covering children and every child off the grid, in this module and those inside.
void CheckModule(CInstCustom* module, const std::string& path, std::vector<std::string>* faults) {
  const std::vector<CInst*>& children = module->GetContents()->GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    const Gdiplus::RectF a = children[i]->GetRect(1.0f);
    if (!Drawn(a)) continue;
    if (a.X < 0 || a.Y < 0 || a.GetRight() > kGridLimit || a.GetBottom() > kGridLimit)
      faults->push_back(path + ": off the grid: " + Describe(children[i], a));
    for (size_t k = i + 1; k < children.size(); ++k) {
      const Gdiplus::RectF b = children[k]->GetRect(1.0f);
      if (Drawn(b) && a.IntersectsWith(b))
        faults->push_back(path + ": " + Describe(children[i], a) + " covers " + Describe(children[k], b));
    }
  }
  for (CInst* child : children)
    if (child->IsModule())
      CheckModule(static_cast<CInstCustom*>(child), path + "/" + child->GetLabel().GetString(), faults);
}

class DemoLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As twmkplugin starts: the drawing layer measures the symbols' texts.
    SetRunMode(ERunMode::Editor);
    StartSystem(kSystemClasses | kSystemDrawing);
  }
};

TEST_F(DemoLayout, NoComponentCoversAnother) {
  for (const DemoCase& demo : Demos()) {
    CSynth synth;
    CInstCustom* module = demo.build(synth);
    ASSERT_NE(module, nullptr) << demo.name;
    std::vector<std::string> faults;
    CheckModule(module, demo.name, &faults);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
  }
}

}  // namespace
