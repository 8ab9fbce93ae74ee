// twmkplugin OUT.so: builds the demo schematic in code and exports it as a VST 2 plug-in: a copy
// of the template library with the schematic stream appended as its payload.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/RunMode.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/base/ExportSettings.h"
#include "plugin/base/Folders.h"
#include "plugin/export/Vst2Export.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "tools/twmkplugin/demos/DspDemo.h"
#include "tools/twmkplugin/demos/IoFamiliesDemo.h"
#include "tools/twmkplugin/demos/OscDemo.h"
#include "tools/twmkplugin/demos/PanelDemo.h"
#include "tools/twmkplugin/demos/PolyDemo.h"
#include "tools/twmkplugin/demos/RubyDemo.h"
#include "tools/twmkplugin/demos/SampleDemo.h"
#include "tools/twmkplugin/demos/ViewsDemo.h"
#include "tools/twmkplugin/demos/UserlibDemo.h"
#include "tools/twmkplugin/demos/WavetableDemo.h"

#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "plugin/export/ModuleExportSource.h"
#include "plugin/classes/SystemStart.h"
#include "plugin/export/Vst2TemplateLookup.h"



namespace {

// Prints the help text and hands `status` back, so a caller can leave main with `return
// Usage(...)`: stdout and 0 when help was asked for, stderr and 2 when the command line is wrong.
int Usage(FILE* out, int status) {
  std::fprintf(out,
               "usage: twmkplugin OUT.so [--template LIB.so] [--name NAME] [--vendor NAME] [--id ABCD]\n"
               "                  [--version N] [--instrument] [--dsp FILE] [--demo NAME]... [--sample FILE]\n"
               "                  [--lib PATH] [--embed] [--embed-dlls] [--locale]\n"
               "       twmkplugin --help\n"
               "Exports a schematic built in code as a VST 2 plug-in: a copy of the template library with\n"
               "the schematic appended as its payload.\n"
               "\n"
               "Options:\n"
               "  --template LIB.so  the template library to copy (default: beside the program, else the built\n"
               "                     one, else the installed one)\n"
               "  --name NAME        the plug-in's name (default: OUT's file name without its extension)\n"
               "  --vendor NAME      the vendor's name (default: the export's default vendor, Tarnwick)\n"
               "  --id ABCD          the four-character unique id (default: derived from the name, so that\n"
               "                     plug-ins exported to different files differ in a host)\n"
               "  --version N        the plug-in's version number (default: 1000)\n"
               "  --instrument       export as an instrument instead of an effect\n"
               "  --dsp FILE         a module holding one DSP code component with FILE's code, one audio\n"
               "                     input per declared stream input and one audio output per stream\n"
               "                     output, and MIDI in and out linked through; a stream input named\n"
               "                     samplerate gets the host's sample rate instead of an audio input\n"
               "  --demo NAME        add or build a demo (several may be given, applied in order)\n"
               "  --sample FILE      the sound file of --demo sample\n"
               "  --lib PATH         the user library of --demo userlib, stored as given\n"
               "  --embed            --demo userlib: the component embeds the library in its record\n"
               "  --embed-dlls       the export adds the libraries of components that do not embed\n"
               "                     theirs to the payload, each named by its path\n"
               "  --locale           export under the user's locale from the environment, as the editor\n"
               "                     inside a GUI host does (the plug-in is the same under any locale)\n"
               "  --help             print this text\n"
               "\n"
               "Without --dsp and --demo: the effect demo, a module whose 2 audio inputs reach its 2 audio\n"
               "outputs through an effect that its 3 parameters steer (Gain: (2 x value)^2 as a factor,\n"
               "0.5 for 0 dB; Cutoff: a one-pole low-pass, 1 for open; Mix: the filtered share against the\n"
               "dry sound), MIDI in and out linked through, a preset manager with 3 programs (Init passes\n"
               "the sound unchanged, Bright, Dark) and a delay compensation.\n"
               "\n"
               "Demos:\n"
               "  panel      the effect demo's module gets a front panel of 48 x 36 grid units at editor\n"
               "             zoom 8 with a labelled switch that a click turns on and off\n"
               "  views      the panel demo with a light grey background, pictures, colours and a bar\n"
               "             that a drag turns\n"
               "  iofamilies the effect demo with one component of each I/O family whose library is opened\n"
               "             on first use (VLC audio input, HTTP download, game controller list, HID\n"
               "             device, DMX output, Wii remote, web camera), each started by an after-load\n"
               "             trigger and linked to nothing else\n"
               "  osc        a sine on Out L and a low-passed sawtooth on Out R, both at 440 Hz\n"
               "  hosttime   the host's play position and bar start on Out L and Out R\n"
               "  poly       an instrument: each MIDI note plays a sine voice with a linear envelope,\n"
               "             summed on Out L and Out R\n"
               "  sample     FILE's samples (--sample FILE) stored in the schematic and played once from\n"
               "             the first frame, left on Out L and right on Out R\n"
               "  wavetable  a wave table built from one cycle (harmonics 1 to 8) played by two table\n"
               "             oscillators at fixed frequencies on Out L and Out R\n"
               "  ruby       parameter 0 drives a Ruby script that sends its value as a Frame to a\n"
               "             stream bridge on Out L and Out R\n"
               "  userlib    parameter 0 \"In\" sets the Float row \"x\" of an external library component\n"
               "             that calls \"process\" of --lib PATH at every change; the row's output\n"
               "             sets parameter 1 \"Out\"\n");
  return status;
}

}  // namespace

// Works in stages that depend on their order: parse the options, settle the defaults that depend
// on OUT, start the system, build one module in `synth`, apply the demos to it, then write the
// plug-in. Nothing is exported before the last stage, so an earlier return leaves OUT as it was.
// The exit status is 2 for a command line or locale that cannot be used, 1 when a template, a
// build or the export fails, and 0 after a written export.
int main(int argc, char** argv) {
  // Help is recognised only as the first argument; further along, `--help` falls through the
  // option chain below and ends in the usage text with status 2.
  if (argc >= 2 && std::string(argv[1]) == "--help") return Usage(stdout, 0);
  if (argc < 2) return Usage(stderr, 2);
  std::string target;
  std::string templatePath;  // --template LIB.so; else found as every export finds it
  DemoOptions options;
  std::string dspFile;
  std::string sampleFile;
  std::vector<std::string> demos;  // --demo NAME, applied in the order given
  std::string libraryPath;         // --lib PATH
  bool embedLibrary = false;       // --embed
  bool embedAllLibraries = false;  // --embed-dlls
  bool userLocale = false;         // --locale
  // These flags record that an option was present, not that its value has text: `--name ""` counts
  // as given and keeps the empty name instead of the default.
  bool nameGiven = false;
  bool vendorGiven = false;
  bool idGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but stands last fails its own test, and since it begins with
    // '-' it cannot be the target either, so it ends in the usage error. With `OUT.so --name`,
    // argc is 3 and `--name` is at i = 2, so hasValue is false. A value is taken whatever it looks
    // like: `--name --embed` sets the name to "--embed" and leaves embedding off.
    const bool hasValue = i + 1 < argc;
    if (a == "--template" && hasValue) templatePath = argv[++i];
    else if (a == "--name" && hasValue) options.name = argv[++i], nameGiven = true;
    else if (a == "--vendor" && hasValue) options.vendor = argv[++i], vendorGiven = true;
    else if (a == "--id" && hasValue) options.id = argv[++i], idGiven = true;
    else if (a == "--version" && hasValue) options.version = std::atoi(argv[++i]);
    else if (a == "--instrument") options.instrument = true;
    else if (a == "--dsp" && hasValue) dspFile = argv[++i];
    else if (a == "--demo" && hasValue) demos.push_back(argv[++i]);
    else if (a == "--sample" && hasValue) sampleFile = argv[++i];
    else if (a == "--lib" && hasValue) libraryPath = argv[++i];
    else if (a == "--embed") embedLibrary = true;
    else if (a == "--embed-dlls") embedAllLibraries = true;
    else if (a == "--locale") userLocale = true;
    else if (!a.empty() && a[0] != '-' && target.empty()) target = a;
    else return Usage(stderr, 2);
  }
  // The options may come before or after OUT, so its absence shows only once the loop is done.
  if (target.empty()) return Usage(stderr, 2);
  // A program starts in the "C" locale, and the empty string selects the one from the environment;
  // null means it could not be set. This comes before the schematic is built and written, so both
  // run under that locale.
  if (userLocale && !std::setlocale(LC_ALL, "")) {
    std::fprintf(stderr, "twmkplugin: the locale the environment names is not installed\n");
    return 2;
  }
  // The demos that are built from a file name the option that gives it.
  const auto wants = [&demos](const char* name) { return std::find(demos.begin(), demos.end(), name) != demos.end(); };
  // The table holds pointers to the option strings, so one loop can test both pairs. Only a
  // requested demo is checked: `--sample FILE` without `--demo sample` is accepted and the file is
  // not used.
  for (const auto& [demo, value, option] : {std::tuple{"sample", &sampleFile, "--sample FILE"},
                                            std::tuple{"userlib", &libraryPath, "--lib PATH"}})
    if (wants(demo) && value->empty()) {
      std::fprintf(stderr, "twmkplugin: --demo %s needs %s\n", demo, option);
      return 2;
    }
  // The poly demo is an instrument: it plays the notes it receives.
  if (wants("poly")) options.instrument = true;
  // The path is made absolute because the folder, the default name and the default id are all
  // taken from it below. In /tmp, `out/../demo.so` becomes `/tmp/demo.so`, while a bare `demo.so`
  // would have no folder part.
  target = std::filesystem::absolute(target).lexically_normal().string();
  // Without a name or id the export takes them from its file name: two exports side by side in a
  // host's folder never share an id. The schematic's module keeps the demo's own label.
  if (!nameGiven) options.name = DefaultPluginName(target);
  // The id is derived from the target path even when `--name` is given, so changing the name alone
  // does not change the id.
  if (!idGiven) options.id = DefaultPluginId(target);
  // A fresh DemoOptions supplies the label because `options.name` may already hold the name
  // derived from the file.
  const CString label = nameGiven ? options.name : DemoOptions().name;
  SetRunMode(ERunMode::Editor);
  if (templatePath.empty()) templatePath = FindVst2Template(true).GetString();
  // Only the VST 2 pair is read afterwards; the other two are here because SetExportDefaults takes
  // all three.
  if (!vendorGiven) {
    // The vendor every export starts with, as the editor's export dialog offers it.
    CExeExportPair exe;
    CVstExportPair vst;
    CVst3ExportPair vst3;
    SetExportDefaults(exe, vst, vst3);
    options.vendor = vst[1].m_vendorName;
  }
  // This is tested after the lookup, so it covers both an empty `--template` value and a search
  // that found nothing.
  if (templatePath.empty()) {
    std::fprintf(stderr, "twmkplugin: no template library was found; give --template\n");
    return 1;
  }
  const CString folder = GetPathFolder(CString(target));
  // `options` has to be complete here: name, id, vendor and the instrument flag, which `--demo
  // poly` also sets, go into the settings with this call.
  CVstExportSettings settings = MakeExportSettings(options, folder);
  settings.m_embedAllDlls = embedAllLibraries;
  // The export is saved as the editor saves it, with the user's engine settings; the drawing layer
  // measures the symbols, whose sizes the demos are laid out by.
  StartSystem(kSystemTool);
  // Declared before the export source further down, so it is destroyed after it. `built` points to
  // a module made with this synth and is not deleted here.
  CSynth synth;
  CInstCustom* built = nullptr;
  if (!dspFile.empty()) {
    // Binary mode hands the code's bytes on unchanged, line ends included.
    std::ifstream file(dspFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The test is on `file`, not on `text`: inserting an empty buffer sets the fail bit of `text`,
    // so an empty file still reaches BuildDspModule, as empty code, while one that cannot be
    // opened is reported here.
    if (!file) {
      std::fprintf(stderr, "twmkplugin: cannot read %s\n", dspFile.c_str());
      return 1;
    }
    CString error;
    built = BuildDspModule(synth, label, CString(text.str().c_str()), &error);
    if (!built) {
      std::fprintf(stderr, "twmkplugin: %s: %s; nothing was written\n", dspFile.c_str(), error.GetString());
      return 1;
    }
  } else {
    // The effect demo, alone or with a panel added, steers its audio through the effect; demos
    // that drive the outputs themselves (ruby) or build a module of their own leave it out.
    const bool effect = std::all_of(demos.begin(), demos.end(), [](const std::string& d) {
      // For an empty list all_of is true, which is how a call without demos gets the effect. One
      // other name switches it off for the whole list: `panel` with `ruby` builds the module
      // without it.
      return d == "panel" || d == "views" || d == "iofamilies";
    });
    built = BuildDemoModule(synth, label, effect);
  }
  // The Add functions extend the module in `built`, while the Build functions replace the pointer,
  // so order matters: `osc` then `panel` puts the panel on the oscillator module, but `panel` then
  // `osc` passes on an oscillator module without it. The loop also runs after `--dsp`, so a panel
  // can be added to a DSP module.
  for (const std::string& demo : demos) {
    if (demo == "panel") {
      AddPanelDemo(synth, built);
    } else if (demo == "views") {
      AddViewsDemo(synth, built);
    } else if (demo == "iofamilies") {
      // Returns success as a bool and leaves `built` pointing to the same module, unlike the Build
      // calls, which signal failure with null.
      if (!AddIoFamiliesDemo(synth, built)) {
        std::fprintf(stderr, "twmkplugin: the iofamilies demo could not be built\n");
        return 1;
      }
    } else if (demo == "poly") {
      built = BuildPolyDemo(synth, label);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the poly demo could not be built\n");
        return 1;
      }
    } else if (demo == "osc" || demo == "hosttime") {
      // Both demos have the same parameters and failure handling, so they share a branch and the
      // message takes its name from `demo`.
      built = demo == "osc" ? BuildOscDemo(synth, label) : BuildHostTimeDemo(synth, label);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the %s demo could not be built\n", demo.c_str());
        return 1;
      }
    } else if (demo == "sample") {
      CString error;
      built = BuildSampleDemo(synth, label, CString(sampleFile.c_str()), &error);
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
    } else if (demo == "userlib") {
      std::string error;
      // `--embed` takes effect only in this call, whereas `--embed-dlls` went into the export
      // settings above and applies whichever demo is built.
      built = libraryPath.empty() ? nullptr : BuildUserlibDemo(synth, label, libraryPath, embedLibrary, &error);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the userlib demo could not be built: %s\n",
                     libraryPath.empty() ? "it needs --lib PATH" : error.c_str());
        return 1;
      }
    } else if (demo == "wavetable") {
      built = BuildWavetableDemo(synth, label);
      if (!built) {
        std::fprintf(stderr, "twmkplugin: the wavetable demo could not be built\n");
        return 1;
      }
    } else {
      // Names are checked only when their turn comes, so demos before an unknown one have already
      // been built, but only in memory.
      std::fprintf(stderr, "twmkplugin: unknown demo %s\n", demo.c_str());
      return 2;
    }
  }
  // Takes the synth's address and the final value of `built`, so it has to follow the loop, after
  // the last demo that may replace the module.
  CModuleExportSource module(&synth, built);
  ExportResult result;
  try {
    // Failure arrives in two ways: a CTextException carries a text to print, while other outcomes
    // come back as an ExportResult and are tested after the block.
    result = WriteVst2Plugin(CString(target), module, settings, CString(templatePath));
  } catch (const CTextException& e) {
    // A schematic that cannot be stored (a code block beyond what its record holds) is refused
    // while the stream is still in memory: the target is left untouched.
    std::fprintf(stderr, "twmkplugin: %s: %s; nothing was written\n", target.c_str(), e.what());
    return 1;
  }
  // This message, unlike the one above, does not say that nothing was written.
  if (result != ExportResult::Written) {
    std::fprintf(stderr, "twmkplugin: the export to %s failed\n", target.c_str());
    return 1;
  }
  // Shows the values in use after defaults and demos: with `--demo poly` it says "instrument" even
  // without `--instrument`, and a derived id can be read here.
  std::printf("twmkplugin: exported \"%s\" (id %s, %s) to %s\n", options.name.GetString(),
              options.id.GetString(), options.instrument ? "instrument" : "effect", target.c_str());
  return 0;
}
