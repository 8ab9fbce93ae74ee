// Pictures: the input is an encoded picture as stored in a schematic or read from a file, decoded
// with the size check in front of the decoder, then encoded again as PNG as the components store it.
#include "fuzz/FuzzDrawingLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "views/pictures/BitmapFormats.h"

#if defined(TW_FUZZ_LIBFUZZER)
extern "C" const char* __lsan_default_suppressions() { return TW_DRAWING_LEAK_SUPPRESSIONS; }
extern "C" const char* __asan_default_options() { return TW_DRAWING_LEAK_OPTIONS; }
#endif

TW_FUZZ_TARGET(bitmap) {
  static const bool started = (Gdiplus::GdiplusStartupOnce(), true);
  (void)started;
#if defined(TW_PLANT_LEAK)
  {
    // Lost on purpose inside the drawing library (see TW_PLANT_LEAK in fuzz/CMakeLists.txt).
    Gdiplus::GpBitmap* lost = nullptr;
    Gdiplus::GdipCreateBitmapFromScan0(2, 2, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &lost);
  }
#endif
  int64_t width = 0, height = 0;
  ReadImageHeaderSize(data, size, &width, &height);
  std::unique_ptr<Gdiplus::Bitmap> bitmap = DecodeImage(data, size, "fuzz input");
  if (!bitmap) return;
  EncodeImage(bitmap.get(), CString("png"));
}
