// Pictures: the input is an encoded picture as stored in a schematic or read from a file, decoded
// with the size check in front of the decoder, then encoded again as PNG as the components store it.
#include "fuzz/FuzzTarget.h"
#include "platform/gdiplus/Gdiplus.h"
#include "views/pictures/BitmapFormats.h"

#if defined(TW_FUZZ_LIBFUZZER)
// The drawing library leaks the JPEG decoder's memory pools when the decoder gives up on a
// corrupt header (about 18 KB per refused file), and a few bytes of its own when it refuses a
// damaged PNG; nothing of ours holds either. The font configuration it loads at start-up stays for
// the life of the process. The leak checker is told to ignore those; every other leak is a finding.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjpeg.so\nleak:libfontconfig.so\nleak:libgdiplus.so\n";
}
#endif

TW_FUZZ_TARGET(bitmap) {
  static const bool started = (Gdiplus::GdiplusStartupOnce(), true);
  (void)started;
  int64_t width = 0, height = 0;
  ReadImageHeaderSize(data, size, &width, &height);
  std::unique_ptr<Gdiplus::Bitmap> bitmap = DecodeImage(data, size, "fuzz input");
  if (!bitmap) return;
  EncodeImage(bitmap.get(), CString("png"));
}
