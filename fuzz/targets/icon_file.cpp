// Icon files: the input is an .ico file as the program export dialog reads it, its directory
// walked and the preferred readable entry decoded (PNG entries through the picture decoder, bitmap
// entries with their masks by hand) into a bitmap.
#include "fuzz/FuzzDrawingLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/gdiplus/classes/IconFile.h"

#if defined(TW_FUZZ_LIBFUZZER)
extern "C" const char* __lsan_default_suppressions() { return TW_DRAWING_LEAK_SUPPRESSIONS; }
extern "C" const char* __asan_default_options() { return TW_DRAWING_LEAK_OPTIONS; }
#endif

TW_FUZZ_TARGET(icon_file) {
  static const bool started = (Gdiplus::GdiplusStartupOnce(), true);
  (void)started;
  std::unique_ptr<Gdiplus::Bitmap> bitmap = LoadIconBitmap(data, size);
  if (bitmap) bitmap->GetWidth();
}
