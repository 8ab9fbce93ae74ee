// Module files read from python3-written fixtures of every version branch, refused when damaged,
// written through a temporary file and read back byte for byte; placing and previews.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/modulefile/Module.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "plugin/base/Folders.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Join(const std::vector<int32_t>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text;
}

std::string Join(const std::vector<CString>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i].str();
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

std::string Script() { return twtest::SourceDir() + "/tests/editor/modulefile/module_files.py"; }

// The fixtures are written once; each test writes files of names of its own beside them.
class ModuleFileTest : public EditorTest {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("ModuleFileTest");
    ASSERT_EQ(twtest::RunCommand({"python3", Script(), dir}, &expected), 0);
  }
  static CString Path(const std::string& name) { return CString(dir + "/" + name); }
  static std::string dir;
  static std::string expected;
};
std::string ModuleFileTest::dir;
std::string ModuleFileTest::expected;

// Every field that comes or goes with the version, read from both sides of each boundary. The
// first read takes the header and then the module's own information (it has no boundaries, help
// or panel); a second read shows the header alone, since the information stays valid once taken.
TEST_F(ModuleFileTest, ReadsEveryVersionBranch) {
  int files = 0;
  for (const std::string& line : Split(expected, '\n')) {
    if (line.empty()) continue;
    const std::vector<std::string> f = Split(line, '|');
    ASSERT_EQ(f.size(), 7u) << line;
    SCOPED_TRACE(line);
    CModule m;
    ASSERT_TRUE(m.Load(Path(f[0])));
    ASSERT_NE(m.GetInstance(), nullptr);
    EXPECT_TRUE(m.GetConnectorTypes().empty());
    EXPECT_EQ(Join(m.Tags()), f[6]);
    const Gdiplus::RectF box = m.GetInstance()->GetRect(1.0f);
    ASSERT_TRUE(m.Load(Path(f[0])));
    EXPECT_EQ(m.GetName().str(), f[1]);
    EXPECT_EQ(Join(m.GetConnectorTypes()), f[2]);
    EXPECT_EQ(m.GetHelpText().str(), f[3]);
    EXPECT_EQ(m.HasFrontPanel(), f[4] == "1");
    char size[64];
    std::snprintf(size, sizeof size, "%g,%g", m.GetWidth(1.0f), m.GetHeight(1.0f));
    if (f[5] == "-") {
      EXPECT_EQ(m.GetWidth(1.0f), box.Width);
      EXPECT_EQ(m.GetHeight(2.0f), 2.0f * box.Height);
    } else {
      EXPECT_EQ(size, f[5]);
    }
    EXPECT_EQ(Join(m.Tags()), f[6]) << "a second read adds no tags";
    EXPECT_EQ(m.GetInstance()->GetContents()->GetChildCount(), 1);
    ++files;
  }
  EXPECT_EQ(files, 20);
}

// Versions outside 78..161 and damaged files are refused, and the object then refuses every
// later read, also of a good file. A file that cannot be opened does not mark it.
TEST_F(ModuleFileTest, RefusesAndThenStaysFailed) {
  for (const char* name : {"v77.dav", "v162.dav", "vneg.dav", "huge_extra.dav", "neg_extra.dav", "huge_types.dav",
                           "neg_types.dav", "huge_tags.dav", "neg_tags.dav", "huge_name.dav", "not_module.dav",
                           "unknown_type.dav", "raw_as_dav.dav"}) {
    SCOPED_TRACE(name);
    CModule m;
    EXPECT_FALSE(m.Load(Path(name)));
    EXPECT_TRUE(m.HasLoadFailed());
    EXPECT_EQ(m.GetInstance(), nullptr);
    EXPECT_TRUE(m.GetName().IsEmpty());
    EXPECT_FALSE(m.Load(Path("v161.dav")));
    EXPECT_EQ(m.GetInstance(), nullptr);
  }
  CModule missing;
  EXPECT_FALSE(missing.Load(Path("nothing-here.dav")));
  EXPECT_FALSE(missing.Load(CString()));
  EXPECT_FALSE(missing.HasLoadFailed());
  EXPECT_TRUE(missing.Load(Path("v161.dav")));
}

// Every shorter prefix of a good file is refused without reading past its end.
TEST_F(ModuleFileTest, RefusesEveryTruncation) {
  const std::vector<uint8_t> whole = twtest::ReadFileBytes(dir + "/truncated.dav");
  for (size_t n = 0; n < whole.size(); ++n) {
    twtest::WriteFileBytes(dir + "/cut.dav", std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    CModule m;
    EXPECT_FALSE(m.Load(Path("cut.dav"))) << n;
  }
  CModule m;
  EXPECT_TRUE(m.Load(Path("truncated.dav")));
}

// ".rmo" in any letter case is the raw form: no header, the version goes to the record as it is.
TEST_F(ModuleFileTest, ReadsTheRawFormInAnyCase) {
  for (const char* name : {"raw.RMO", "raw.rmo", "raw_v120.Rmo"}) {
    SCOPED_TRACE(name);
    CModule m;
    ASSERT_TRUE(m.Load(Path(name)));
    EXPECT_TRUE(m.GetName().IsEmpty());
    EXPECT_TRUE(m.Tags().empty());
    EXPECT_EQ(m.GetPath(), Path(name));
    EXPECT_EQ(m.GetInstance()->GetLabel().str(), std::string(name).find("120") != std::string::npos ? "Raw120" : "Raw");
    EXPECT_TRUE(m.IsInfoValid());
    EXPECT_EQ(m.GetWidth(1.0f), m.GetInstance()->GetRect(1.0f).Width);
  }
  // Odd versions read as the record's readers take them, within the bytes there are.
  for (const char* name : {"raw_neg.rmo", "raw_big.rmo"}) {
    CModule m;
    if (m.Load(Path(name))) {
      EXPECT_NE(m.GetInstance(), nullptr) << name;
    }
  }
}

// A file in the form this build writes comes back byte for byte; the rewrite went through a
// temporary file that is gone.
TEST_F(ModuleFileTest, RewritesTheCurrentFormByteForByte) {
  CModule m;
  ASSERT_TRUE(m.Load(Path("canonical.dav")));
  ASSERT_TRUE(m.SaveAs(Path("sub/folder/again.dav")));
  EXPECT_EQ(m.GetPath(), Path("sub/folder/again.dav"));
  EXPECT_EQ(twtest::RunCommand({"cmp", dir + "/canonical.dav", dir + "/sub/folder/again.dav"}), 0);
  std::string listing;
  twtest::RunCommand({"ls", "-A", dir + "/sub/folder"}, &listing);
  EXPECT_EQ(listing, "again.dav\n");
}

// A module made from a schematic's module: written, read by python3's own parser, read back and
// written again to the same bytes.
TEST_F(ModuleFileTest, WritesAModuleOfASchematic) {
  CInstCustom* sub = Module(root);
  auto* in = new CInstAllIn(138, engine.get(), sub, 1, 2);
  sub->GetContents()->AddChild(in);
  auto* out = new CInstAllOut(139, engine.get(), sub, 20, 2);
  sub->GetContents()->AddChild(out);
  sub->SortBoundaryPrimitives();
  in->SetOutputDataType(0, CT_Float);
  sub->SyncInputTypes();
  out->SetInputDataType(0, CT_Int);
  sub->SyncOutputTypes();
  sub->SetLabel("Sub");

  CModule made("Made", sub);
  ASSERT_NE(made.GetInstance(), nullptr);
  EXPECT_EQ(made.GetInstance()->GetParent(), nullptr);
  EXPECT_EQ(made.GetInstance()->GetX(), 0);
  made.Tags() = {CString("t1"), CString("t2")};
  ASSERT_TRUE(made.SaveAs(Path("made.dav")));
  std::string header;
  ASSERT_EQ(twtest::RunCommand({"python3", Script(), "--parse", dir + "/made.dav"}, &header), 0);
  const Gdiplus::RectF r = sub->GetRect(1.0f);
  char size[64];
  std::snprintf(size, sizeof size, "%g,%g", r.Width, r.Height);
  EXPECT_EQ(header.substr(0, header.find("|record")),
            "161|Made|" + std::to_string(CT_Float) + "," + std::to_string(CT_Int) + "|||0|" + size + "|t1,t2");

  CModule back;
  ASSERT_TRUE(back.Load(Path("made.dav")));
  EXPECT_EQ(back.GetName(), CString("Made"));
  EXPECT_EQ(Join(back.Tags()), "t1,t2");
  EXPECT_EQ(Join(back.GetConnectorTypes()), Join(made.GetConnectorTypes()));
  EXPECT_EQ(back.GetWidth(1.0f), r.Width);
  EXPECT_EQ(back.GetInstance()->GetLabel(), CString("Sub"));
  ASSERT_TRUE(back.SaveAs(Path("made2.dav")));
  EXPECT_EQ(twtest::RunCommand({"cmp", dir + "/made.dav", dir + "/made2.dav"}), 0);
  EXPECT_TRUE(back.HasConnectorType(CT_Int));
  EXPECT_FALSE(back.HasConnectorType(CT_String));
}

// Nothing to write refuses before the file is touched; a failed write keeps the old file.
TEST_F(ModuleFileTest, FailedSavesKeepTheOldFile) {
  twtest::WriteFileBytes(dir + "/old.dav", {1, 2, 3});
  CModule empty;
  EXPECT_FALSE(empty.SaveAs(Path("old.dav")));
  EXPECT_FALSE(empty.SaveAs(Path("new.dav")));
  CModule failed;
  EXPECT_FALSE(failed.Load(Path("v77.dav")));
  EXPECT_FALSE(failed.SaveAs(Path("old.dav")));
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/old.dav"), (std::vector<uint8_t>{1, 2, 3}));
  struct stat st {};
  EXPECT_NE(stat((dir + "/new.dav").c_str(), &st), 0);

  CModule good;
  ASSERT_TRUE(good.Load(Path("v161.dav")));
  ASSERT_EQ(mkdir((dir + "/adir.dav").c_str(), 0755), 0);
  EXPECT_FALSE(good.SaveAs(Path("adir.dav")));
  EXPECT_FALSE(good.SaveAs(Path("old.dav/inside.dav")));
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/old.dav"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(good.GetPath(), Path("v161.dav"));
  std::string listing;
  twtest::RunCommand({"sh", "-c", "ls -A " + dir + " | grep tw-module"}, &listing);
  EXPECT_EQ(listing, "");
  // A released module comes back from its file when it is written.
  good.ReleaseInstance();
  EXPECT_EQ(good.GetInstance(), nullptr);
  ASSERT_TRUE(good.SaveAs(Path("old.dav")));
  CModule reread;
  EXPECT_TRUE(reread.Load(Path("old.dav")));
  EXPECT_EQ(reread.GetName(), CString("Mod 161"));
}

TEST_F(ModuleFileTest, KeepInstanceHoldsTheModule) {
  CModule m;
  ASSERT_TRUE(m.Load(Path("v130.dav")));
  m.SetKeepInstance(true);
  m.ReleaseInstance();
  EXPECT_NE(m.GetInstance(), nullptr);
  m.SetKeepInstance(false);
  m.ReleaseInstance();
  EXPECT_EQ(m.GetInstance(), nullptr);
  EXPECT_EQ(m.GetHeight(1.0f), 7.25f);
  EXPECT_EQ(m.GetInstance(), nullptr) << "a stored size needs no read";
}

// A module of the system library lies below the modules folder's "System".
TEST_F(ModuleFileTest, ToldAsSystemModuleByItsFolder) {
  SetApplicationFolder(CString(dir));
  ASSERT_EQ(twtest::RunCommand({"mkdir", "-p", dir + "/Modules/System/Filters", dir + "/Modules/User"}), 0);
  ASSERT_EQ(twtest::RunCommand({"cp", dir + "/v161.dav", dir + "/Modules/System/Filters/a.dav"}), 0);
  ASSERT_EQ(twtest::RunCommand({"cp", dir + "/v161.dav", dir + "/Modules/User/a.dav"}), 0);
  CModule system;
  ASSERT_TRUE(system.Load(Path("Modules/System/Filters/a.dav")));
  EXPECT_TRUE(system.IsSystemModule());
  CModule user;
  ASSERT_TRUE(user.Load(Path("Modules/User/a.dav")));
  EXPECT_FALSE(user.IsSystemModule());
  EXPECT_FALSE(CModule().IsSystemModule());
  SetApplicationFolder(CString());
}

// A copy lands at x / g and y / g rounded; its tree is the module's.
TEST_F(ModuleFileTest, PlacesACopyAtTheDropPoint) {
  CModule m;
  ASSERT_TRUE(m.Load(Path("v161.dav")));
  CInstCustom* target = Module(root);
  CInst* copy = m.CreateInstanceAt(target, 100, 52, 8.0f);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), target);
  EXPECT_TRUE(target->ContainsChild(copy));
  EXPECT_EQ(copy->GetX(), 13);
  EXPECT_EQ(copy->GetY(), 7);
  EXPECT_EQ(static_cast<CInstCustom*>(copy)->GetContents()->GetChildCount(), 1);
  EXPECT_EQ(engine->GetSuspendCount(), 0);
  EXPECT_EQ(m.CreateInstanceAt(nullptr, 0, 0, 8.0f), nullptr);
  EXPECT_EQ(m.CreateInstanceAt(target, 0, 0, 0.0f), nullptr);
  CModule none;
  EXPECT_EQ(none.CreateInstanceAt(target, 0, 0, 8.0f), nullptr);
}

TEST_F(ModuleFileTest, PreviewIsDrawnOncePerSize) {
  CModule m;
  ASSERT_TRUE(m.Load(Path("v161.dav")));
  EXPECT_TRUE(m.UpdatePreview(100.4f, 50.5f));
  ASSERT_NE(m.GetPreview(), nullptr);
  EXPECT_EQ(m.GetPreview()->GetWidth(), 110u);
  EXPECT_EQ(m.GetPreview()->GetHeight(), 61u);
  Gdiplus::Bitmap* held = m.GetPreview();
  EXPECT_FALSE(m.UpdatePreview(100.4f, 50.5f));
  EXPECT_EQ(m.GetPreview(), held);
  EXPECT_TRUE(m.UpdatePreview(20.0f, 10.0f));
  EXPECT_EQ(m.GetPreview()->GetWidth(), 30u);
  m.DiscardPreview();
  EXPECT_EQ(m.GetPreview(), nullptr);

  Gdiplus::Bitmap canvas(60, 40, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&canvas);
  m.DrawPreview(&g, Gdiplus::RectF(10.0f, 10.0f, 40.0f, 20.0f));
  ASSERT_NE(m.GetPreview(), nullptr);
  EXPECT_EQ(m.GetPreview()->GetWidth(), 50u);

  // Without a module to be had, an old picture is dropped and no new one drawn.
  CModule failed;
  EXPECT_FALSE(failed.UpdatePreview(10.0f, 10.0f));
  EXPECT_EQ(failed.GetPreview(), nullptr);
}

}  // namespace
