/*
 * Gives drawing tests a fixed font setup, keeps their bitmaps for inspection and compares pixels.
 * A DrawingCase owns the bitmaps a test draws into, and its destructor passes them to
 * KeepBitmapIfFailed, which asks GoogleTest about the running test, so the object must go while
 * that test is still current. CompareWithGolden loads a fixture PNG and checks it pixel by pixel
 * through ColorNear, reporting through its result instead of failing the test itself.
 */
#include "tests/support/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace twtest {

void UseTestFonts() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a missing fixture is reported once, by the first caller.
  done = true;
  if (!Gdiplus::UseFontConfigFile(FixturePath("fonts/fonts.conf"))) {
    ADD_FAILURE() << "missing fixture fonts/fonts.conf";
  }
  Gdiplus::GdiplusStartupOnce();
}

std::string DrawingFailureDir() {
  std::filesystem::path dir = std::filesystem::path(twtest::BinaryDir()) / "Testing" / "Temporary" / "drawing-failures";
  std::error_code ec;
  // The error code keeps a folder that cannot be made from throwing here, since DrawingCase's
  // destructor comes through this call.
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}

std::string KeepBitmapIfFailed(const Gdiplus::Bitmap& bitmap, const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info || !::testing::Test::HasFailure()) return std::string();
  std::string file = std::string(info->test_suite_name()) + "." + info->name() + "-" + name + ".png";
  // Parameterised tests have slashes in their names, which would otherwise point into subfolders.
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  std::string path = DrawingFailureDir() + "/" + file;
  if (bitmap.SavePng(path) != Gdiplus::Ok) return std::string();
  std::fprintf(stderr, "drawing of the failing case written to %s\n", path.c_str());
  return path;
}

DrawingCase::~DrawingCase() {
  for (auto& [name, bitmap] : m_bitmaps) KeepBitmapIfFailed(*bitmap, name);
}

Gdiplus::Bitmap* DrawingCase::Add(const std::string& name, std::unique_ptr<Gdiplus::Bitmap> bitmap) {
  m_bitmaps.emplace_back(name, std::move(bitmap));
  // The bitmap lives on the heap, so the pointer stays valid when later additions move the
  // vector's elements.
  return m_bitmaps.back().second.get();
}

Gdiplus::Bitmap* DrawingCase::NewBitmap(const std::string& name, int width, int height, Gdiplus::ARGB background) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(background));
  }
  return Add(name, std::move(bitmap));
}

Gdiplus::ARGB SourceOver(Gdiplus::ARGB top, Gdiplus::ARGB bottom) {
  const unsigned a = top >> 24;
  Gdiplus::ARGB out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const unsigned t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value. Half-transparent red 0x80FF0000 over white has a =
    // 128: green is (0 + 255 * 127 + 127) / 255 = 127 and red stays 255, giving 0xFFFF7F7F.
    out |= ((t * a + b * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

bool ColorNear(Gdiplus::ARGB a, Gdiplus::ARGB b, int tolerance) {
  // Alpha, at shift 24, is compared as well.
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

std::string ColorText(Gdiplus::ARGB c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%08X", c);
  return buf;
}

GoldenResult CompareWithGolden(const Gdiplus::Bitmap& bitmap, const std::string& fixtureName, int tolerance,
                               int maxBadPixels) {
  GoldenResult result;
  std::string path = FixturePath(fixtureName);
  // No comparison happens in this mode: ok tells only whether the PNG was saved.
  if (std::getenv("TW_UPDATE_GOLDEN")) {
    result.ok = bitmap.SavePng(path) == Gdiplus::Ok;
    result.message = "golden rewritten: " + path;
    return result;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  auto golden = Gdiplus::Bitmap::FromMemory(bytes.data(), bytes.size());
  if (!golden->IsValid()) {
    result.message = "cannot decode " + path;
    return result;
  }
  if (golden->GetWidth() != bitmap.GetWidth() || golden->GetHeight() != bitmap.GetHeight()) {
    result.message = "size differs from " + path;
    return result;
  }
  int bad = 0;
  std::string first;
  for (int y = 0; y < static_cast<int>(bitmap.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(bitmap.GetWidth()); ++x) {
      Gdiplus::ARGB a = bitmap.GetPixel(x, y).GetValue();
      Gdiplus::ARGB b = golden->GetPixel(x, y).GetValue();
      if (!ColorNear(a, b, tolerance)) {
        if (bad == 0) {
          first = "first at (" + std::to_string(x) + "," + std::to_string(y) + "): " + ColorText(a) + " vs " + ColorText(b);
        }
        ++bad;
      }
    }
  }
  // With maxBadPixels 5, five differing pixels pass and six fail.
  result.ok = bad <= maxBadPixels;
  result.message = std::to_string(bad) + " pixels differ from " + fixtureName + (bad ? "; " + first : "");
  return result;
}

}  // namespace twtest
