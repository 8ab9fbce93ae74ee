/*
 * Checks how vendor libraries are found and how a failed family check warns. The search tests
 * plant copies of a real library under made-up names, load them by bare name and ask the dynamic
 * loader which copy is resident. The warning test replaces family loaders with fixed results and
 * counts message boxes. Environment, loaded libraries and warned flags belong to the whole
 * process, hence the guard objects, the resets and the separate file names per test.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/base/DllChecks.h"
#include "io/base/VendorLibrary.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

// A real shared library under a name of our own, in a folder of our own.
std::string PlantLibrary(const std::string& folder, const std::string& name) {
  // An existing folder is accepted, so several libraries can be planted in one folder.
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", path,
                             std::filesystem::copy_options::overwrite_existing);
  return path;
}

bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD yields a handle only if the library is already resident, so asking never loads it.
  // The handle still adds a reference, which dlclose gives back.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

class VendorPath {
 public:
  explicit VendorPath(const std::string& value) { ::setenv("TW_VENDOR_LIB_PATH", value.c_str(), 1); }
  ~VendorPath() { ::unsetenv("TW_VENDOR_LIB_PATH"); }
};

}  // namespace

TEST(VendorLibrary, OnlyAbsoluteFoldersAreSearchedInOrder) {
  const std::string base = twtest::MakeTempSubdir("vendor_libs");
  const std::string first = PlantLibrary(base + "/first", "libtwvendor_a.so");
  PlantLibrary(base + "/second", "libtwvendor_a.so");
  const std::string onlySecond = PlantLibrary(base + "/second", "libtwvendor_b.so");
  // A relative entry and the current folder are never searched.
  PlantLibrary(base + "/rel", "libtwvendor_c.so");
  const std::string cwd = std::filesystem::current_path();
  // From here "rel" names a real folder that holds libtwvendor_c.so, so the null result below
  // means the entry was refused, not that the file was absent.
  ASSERT_EQ(::chdir(base.c_str()), 0);
  // Splits into "rel", base/first, an empty entry and base/second. The relative and the empty one
  // drop out, leaving two folders ahead of three system ones, five in all.
  VendorPath path("rel:" + base + "/first::" + base + "/second");

  const auto folders = VendorLibraryFolders();
  ASSERT_EQ(folders.size(), 5u);
  EXPECT_EQ(folders[0], base + "/first");
  EXPECT_EQ(folders[1], base + "/second");
  EXPECT_EQ(folders[2], "/usr/local/lib");
  EXPECT_EQ(folders[4], "/usr/lib");

  EXPECT_NE(LoadVendorLibrary("libtwvendor_a.so"), nullptr);
  EXPECT_TRUE(IsLoaded(first));
  EXPECT_NE(LoadVendorLibrary("libtwvendor_b.so"), nullptr);
  EXPECT_TRUE(IsLoaded(onlySecond));
  EXPECT_EQ(LoadVendorLibrary("libtwvendor_c.so"), nullptr);
  // The last name is a file that exists and loads, so its refusal comes from the path in the name.
  for (const char* refused : {"", ".", "..", "rel/libtwvendor_c.so", "/usr/lib/x86_64-linux-gnu/libz.so.1"}) {
    EXPECT_EQ(LoadVendorLibrary(refused), nullptr) << refused;
  }
  EXPECT_EQ(LoadVendorLibrary(nullptr), nullptr);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST(VendorLibrary, ALibraryListStopsAtTheFirstMissing) {
  const std::string base = twtest::MakeTempSubdir("vendor_list");
  const std::string later = PlantLibrary(base, "libtwvendor_later.so");
  VendorPath path(base);
  EXPECT_FALSE(LoadVendorLibraries({"libtwvendor_missing.so", "libtwvendor_later.so"}));
  // Must be asked before the next call, which loads this same file and so proves that only the
  // missing name ahead of it had stopped the list.
  EXPECT_FALSE(IsLoaded(later));
  EXPECT_TRUE(LoadVendorLibraries({"libtwvendor_later.so"}));
  EXPECT_TRUE(IsLoaded(later));
}

namespace {

int g_loads = 0;
bool FailingLoader() { return ++g_loads, false; }
bool PassingLoader() { return ++g_loads, true; }

class LoaderSwap {
 public:
  // Installing the new loader returns the old one, which the destructor puts back.
  LoaderSwap(DllCheck check, DllFamilyLoader loader) : m_check(check), m_previous(SetDllFamilyLoader(check, loader)) {}
  ~LoaderSwap() { SetDllFamilyLoader(m_check, m_previous); }

 private:
  DllCheck m_check;
  DllFamilyLoader m_previous;
};

}  // namespace

TEST(DllChecks, WarnOnceAndSilentChecks) {
  MessageBoxRecorder boxes;
  // Clears warnings left by earlier tests in the process, which would otherwise silence the first
  // one expected here.
  ResetDllCheckWarnings();
  LoaderSwap openCv(DllCheck::OpenCV, &FailingLoader);
  LoaderSwap phidgets(DllCheck::Phidgets, &FailingLoader);
  LoaderSwap owl(DllCheck::Owl, &PassingLoader);
  struct Case {
    bool (*check)(bool, bool);
    bool warn, once, result;
    size_t boxesAfter;
    const char* what;
  };
  // Rows depend on their order: boxesAfter is a running total and each row inherits the warned
  // flags of those before it. OpenCV goes 0, 1, 1, then Phidgets makes it 2 and the repeat without
  // once makes it 3.
  const Case cases[] = {
      {&CheckOpenCVDlls, false, true, false, 0, "without warn a failed check is silent"},
      {&CheckOpenCVDlls, true, true, false, 1, "and it left the warned flag unset: the first warning shows"},
      {&CheckOpenCVDlls, true, true, false, 1, "with once the second failure shows nothing"},
      {&CheckPhidgetsDll, true, true, false, 2, "another family still warns once"},
      {&CheckOpenCVDlls, true, false, false, 3, "without once it warns again"},
      {&CheckOwlDlls, true, true, true, 3, "a family that loads passes without a box"},
      {&CheckFtdiDll, true, true, true, 3, "the DMX family is linked in"},
      {&CheckLabJackDlls, false, true, false, 3, "a family not built fails"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.check(c.warn, c.once), c.result) << c.what;
    EXPECT_EQ(boxes.Boxes().size(), c.boxesAfter) << c.what;
  }
  const auto texts = boxes.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], LoadResString(19213));
  EXPECT_EQ(texts[1], LoadResString(19215));
  EXPECT_FALSE(texts[0].empty());
  // Asked for directly, because the Ftdi check passed above and so showed no box to compare.
  EXPECT_EQ(DllCheckMessageId(DllCheck::Ftdi), 19210u);
  ResetDllCheckWarnings();
}
