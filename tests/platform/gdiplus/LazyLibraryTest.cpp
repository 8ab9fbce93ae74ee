// libgdiplus is opened by the first flat call of a process, not when the process loads: that call
// reaches the library with every argument intact, and a library that cannot be bound is reported
// once while every flat call answers GdiplusNotInitialized.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"
#include "tests/support/ChildTest.h"

using namespace Gdiplus;

namespace {

bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

void RunWithLibraryPath(const char* path, const char* name) {
  const char* old = std::getenv("LD_LIBRARY_PATH");
  const std::string saved = old ? old : "";
  if (path) setenv("LD_LIBRARY_PATH", path, 1);
  twtest::RunChildTest("LazyGdiplusChild", name);
  if (old) {
    setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  } else {
    unsetenv("LD_LIBRARY_PATH");
  }
}

}  // namespace

// The first call binds the table on its way and reaches the library with its three pointers; later
// calls go straight through (six floats in vector registers and a pointer).
TW_CHILD_TEST(LazyGdiplusChild, FirstCallPassesItsArguments) {
  ASSERT_FALSE(Mapped("libgdiplus.so")) << "the drawing library was mapped before its first call";
  uintptr_t token = 0;
  GdiplusStartupInput input;
  GdiplusStartupOutput output;
  ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
  EXPECT_NE(token, 0u);
  EXPECT_TRUE(Mapped("libgdiplus.so"));
  GpMatrix* matrix = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(1.5f, -2.25f, 3.0f, 4.75f, -5.5f, 6.125f, &matrix), Ok);
  float elements[6] = {};
  ASSERT_EQ(GdipGetMatrixElements(matrix, elements), Ok);
  const float expected[6] = {1.5f, -2.25f, 3.0f, 4.75f, -5.5f, 6.125f};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(elements[k], expected[k]) << k;
  EXPECT_EQ(GdipDeleteMatrix(matrix), Ok);
}

TEST(LazyGdiplus, FirstCallPassesItsArguments) { RunWithLibraryPath(nullptr, "FirstCallPassesItsArguments"); }

TW_CHILD_TEST(LazyGdiplusChild, UnboundLibraryAnswersNotInitialized) {
  std::mutex lock;
  std::vector<std::string> lines;
  SetDebugSink([&](const std::string& text) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(text);
  });
  EXPECT_NE(GdiplusStartupOnce(), Ok);
  GpMatrix* matrix = nullptr;
  EXPECT_EQ(GdipCreateMatrix(&matrix), GdiplusNotInitialized);
  EXPECT_EQ(matrix, nullptr);
  SetDebugSink(nullptr);
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Library libgdiplus.so.0 lacks the function Gdip"), std::string::npos) << lines[0];
  int refusals = 0;
  for (const std::string& line : lines) refusals += line.find("Library libgdiplus.so.0") != std::string::npos;
  EXPECT_EQ(refusals, 1);
}

TEST(LazyGdiplus, UnboundLibraryAnswersNotInitialized) {
  RunWithLibraryPath(TW_STUB_GDIPLUS_DIR, "UnboundLibraryAnswersNotInitialized");
}
