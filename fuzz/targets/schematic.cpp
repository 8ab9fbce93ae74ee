// A plug-in's schematic stream (plug-in header, bitmap pool, root module record with everything
// inside it, index paths), plain or in its zip container, read into a plug-in engine the way the
// plug-in instance reads it. Bad streams are refused by the archive's end-of-file exception,
// "File corrupted!", "Schematic Load: Type (N) not found" or the failing component's own message.
#include <stdexcept>
#include <vector>

#include "fuzz/FuzzEngineSetup.h"
#include "fuzz/FuzzDrawingLeaks.h"
#define TW_FUZZ_OTHER_LEAK_RULES TW_DRAWING_LEAK_SUPPRESSIONS
// Ruby components' code texts are compiled (and run).
#define TW_FUZZ_RUBY_CODE_COMPILED
#include "fuzz/FuzzRubyLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CFile.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/payload/SchematicArchive.h"
#include "plugin/vst2/PluginStreamReader.h"
#include "plugin/vst2/SynthEngine.h"

namespace {

class Sections : public IPluginStreamSections {
 public:
  explicit Sections(CSynthVst2Engine& engine) : m_engine(engine) {}
  void HeaderRead(const CPluginHeader& header) override {
    m_engine.BeginLoad(nullptr, header, EmbeddedDllMap(), CString());
  }
  void LoadBitmapPool(CArchive& ar, int version) override { m_engine.LoadBitmapPool(ar, version); }
  void LoadRootModule(CArchive& ar, int version) override { m_engine.LoadRootModule(ar, version); }
  void PresetManagerPath(const std::vector<int32_t>& path) override {
    if (!path.empty()) m_engine.UsePresetManagerPath(path);
  }
  void DelayCompensationPath(const std::vector<int32_t>& path) override {
    int32_t delay = 0;
    if (!path.empty()) m_engine.ReadDelayCompensationPath(path, &delay);
  }

 private:
  CSynthVst2Engine& m_engine;
};

void ReadStream(CArchive& ar) {
  CSynthVst2Engine engine;
  Sections sections(engine);
  CPluginHeader header;
  ReadPluginStream(ar, header, sections);
  engine.ResolveWirelessPaths();
}

}  // namespace

TW_FUZZ_TARGET(schematic) {
  tw::fuzz::StartEngineOnce();
#if defined(TW_PLANT_LEAK)
  {
    // Lost on purpose inside the drawing library (see TW_PLANT_LEAK in fuzz/CMakeLists.txt).
    Gdiplus::GpBitmap* lost = nullptr;
    Gdiplus::GdipCreateBitmapFromScan0(2, 2, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &lost);
  }
#endif
  CMemFile stream(data, size);
  try {
    if (IsZipFile(&stream)) {
      CSchematicArchive container(&stream, true, false);
      if (container.LoadFailed()) return;
      ReadStream(container.GetArchive());
    } else {
      CArchive ar(&stream, CArchive::load);
      ReadStream(ar);
    }
  } catch (const CException&) {
  } catch (const std::runtime_error&) {
  }
  // A Ruby component's record starts the script interpreter.
  tw::fuzz::HandRubyHeapToLeakCheck();
}
