// twmkplugin OUT.so: builds the demo schematic in code and exports it as a VST 2 plug-in: a copy
// of the template library with the schematic stream appended as its payload.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/RunMode.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/base/Folders.h"
#include "plugin/export/Vst2Export.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "tools/twmkplugin/DspDemo.h"
#include "tools/twmkplugin/OscDemo.h"
#include "tools/twmkplugin/PanelDemo.h"
#include "tools/twmkplugin/PolyDemo.h"
#include "tools/twmkplugin/RubyDemo.h"
#include "tools/twmkplugin/SampleDemo.h"
#include "tools/twmkplugin/ViewsDemo.h"
#include "tools/twmkplugin/WavetableDemo.h"

#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "plugin/export/ModuleExportSource.h"
#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/EngineSettingsBinding.h"

#ifndef TW_TEMPLATE_LIBRARY
#define TW_TEMPLATE_LIBRARY ""
#endif

namespace {

int Usage(FILE* out, int status) {
  std::fprintf(out,
               "usage: twmkplugin OUT.so [--template LIB.so] [--name NAME] [--vendor NAME] [--id ABCD]\n"
               "                  [--version N] [--instrument] [--dsp FILE]\n"
               "Exports the demo schematic as a VST 2 plug-in: a module with 2 audio inputs and outputs,\n"
               "MIDI in and out linked through, a preset manager with 3 programs and 3 parameters, and a\n"
               "delay compensation. With --dsp FILE: a module holding one DSP code component with FILE's\n"
               "code, one audio input per declared stream input and one audio output per stream output,\n"
               "and MIDI in and out linked through.\n"
               "With --demo panel: the module gets a front panel of 48 x 36 grid units at editor zoom 8.\n"
               "With --demo views: the panel demo with a light grey background colour.\n"
               "With --demo osc: a sine on Out L and a low-passed sawtooth on Out R, both at 440 Hz.\n"
               "With --demo hosttime: the host's play position and bar start on Out L and Out R.\n"
               "With --demo ruby: parameter 0 drives a Ruby script that sends its value as a Frame to\n"
               "a stream bridge on Out L and Out R.\n"
               "With --demo sample --sample FILE: FILE's samples stored in the schematic and played once\n"
               "from the first frame, left on Out L and right on Out R.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") return Usage(stdout, 0);
  if (argc < 2) return Usage(stderr, 2);
  std::string target;
  std::string templatePath = TW_TEMPLATE_LIBRARY;
  DemoOptions options;
  std::string dspFile;
  std::string sampleFile;
  std::vector<std::string> demos;  // --demo NAME, applied in the order given
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--template" && hasValue) templatePath = argv[++i];
    else if (a == "--name" && hasValue) options.name = argv[++i];
    else if (a == "--vendor" && hasValue) options.vendor = argv[++i];
    else if (a == "--id" && hasValue) options.id = argv[++i];
    else if (a == "--version" && hasValue) options.version = std::atoi(argv[++i]);
    else if (a == "--instrument") options.instrument = true;
    else if (a == "--dsp" && hasValue) dspFile = argv[++i];
    else if (a == "--demo" && hasValue) demos.push_back(argv[++i]);
    else if (a == "--sample" && hasValue) sampleFile = argv[++i];
    else if (!a.empty() && a[0] != '-' && target.empty()) target = a;
    else return Usage(stderr, 2);
  }
  if (target.empty() || templatePath.empty()) return Usage(stderr, 2);
  // The poly demo is an instrument: it plays the notes it receives.
  if (std::find(demos.begin(), demos.end(), "poly") != demos.end()) options.instrument = true;
  target = std::filesystem::absolute(target).lexically_normal().string();
  SetRunMode(ERunMode::Editor);
  const CString folder = GetPathFolder(CString(target));
  const CVstExportSettings settings = MakeExportSettings(options, folder);
  RegisterComponentClasses();
  // The export is saved as the editor saves it, with the user's engine settings.
  BindEngineSettings();
  CSynth synth;
  CInstCustom* built = nullptr;
  if (!dspFile.empty()) {
    std::ifstream file(dspFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
      std::fprintf(stderr, "twmkplugin: cannot read %s\n", dspFile.c_str());
      return 1;
    }
    CString error;
    built = BuildDspModule(synth, options.name, CString(text.str().c_str()), &error);
    if (!built) {
      std::fprintf(stderr, "twmkplugin: %s: %s; nothing was written\n", dspFile.c_str(), error.GetString());
      return 1;
    }
  } else {
    built = BuildDemoModule(synth, options.name);
  }
  for (const std::string& demo : demos) {
    if (demo == "panel") {
      AddPanelDemo(synth, built);
    } else if (demo == "views") {
      AddViewsDemo(synth, built);
    } else if (demo == "poly") {
      built = BuildPolyDemo(synth, options.name);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the poly demo could not be built\n");
        return 1;
      }
    } else if (demo == "osc" || demo == "hosttime") {
      built = demo == "osc" ? BuildOscDemo(synth, options.name) : BuildHostTimeDemo(synth, options.name);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the %s demo could not be built\n", demo.c_str());
        return 1;
      }
    } else if (demo == "sample") {
      CString error;
      built = BuildSampleDemo(synth, options.name, CString(sampleFile.c_str()), &error);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the sample demo could not be built from '%s': %s\n", sampleFile.c_str(),
                     error.GetString());
        return 1;
      }
    } else if (demo == "ruby") {
      if (!AddRubyDemo(synth, built)) {
        std::fprintf(stderr, "twmkplugin: the ruby demo could not be built\n");
        return 1;
      }
    } else if (demo == "wavetable") {
      built = BuildWavetableDemo(synth, options.name);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the wavetable demo could not be built\n");
        return 1;
      }
    } else {
      std::fprintf(stderr, "twmkplugin: unknown demo %s\n", demo.c_str());
      return 2;
    }
  }
  CModuleExportSource module(&synth, built);
  ExportResult result;
  try {
    result = WriteVst2Plugin(CString(target), module, settings, CString(templatePath));
  } catch (const CTextException& e) {
    // A schematic that cannot be stored (a code block beyond what its record holds) is refused
    // while the stream is still in memory: the target is left untouched.
    std::fprintf(stderr, "twmkplugin: %s: %s; nothing was written\n", target.c_str(), e.what());
    return 1;
  }
  if (result != ExportResult::Written) {
    std::fprintf(stderr, "twmkplugin: the export to %s failed\n", target.c_str());
    return 1;
  }
  std::printf("twmkplugin: exported \"%s\" (id %s, %s) to %s\n", options.name.GetString(),
              options.id.GetString(), options.instrument ? "instrument" : "effect", target.c_str());
  return 0;
}
