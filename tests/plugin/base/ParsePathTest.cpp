/*
 * Table-driven checks of CParsePath, which splits a path text into drive, folder, title and
 * extension and joins them back. Backslashes come out as forward slashes, and the folder keeps its
 * drive and closing slash. The later tests build on that split: GetAbsolutePath resolves a
 * relative folder against a base, GetFolderPart picks single folder names, and the argument calls
 * read what follows the program path.
 */
#include <gtest/gtest.h>

#include "plugin/base/ParsePath.h"

TEST(ParsePath, SplitsPaths) {
  struct Case {
    const char* text;
    bool folderMode;
    const char *drive, *folder, *title, *ext, *path;
    // True only when a folder is present and has no root: "sub/x.wav" is relative, the bare
    // "name.wav" is not.
    bool relative;
  };
  // Edge rows: a lone "C:" gets no slash added, folder mode turns "C:\dir" into "C:/dir/", only
  // the last dot of "a.b.c" starts the extension, and ".cfg" yields nothing at all.
  const Case cases[] = {
      {"", false, "", "", "", "", "", false},
      {"C:", false, "C:", "C:", "", "", "C:", false},
      {"C:\\a\\b.txt", false, "C:", "C:/a/", "b", "txt", "C:/a/b.txt", false},
      {"/home/u/dir/", false, "", "/home/u/dir/", "", "", "/home/u/dir/", false},
      {"/home/u/dir/", true, "", "/home/u/dir/", "", "", "/home/u/dir/", false},
      {"C:\\dir", true, "C:", "C:/dir/", "", "", "C:/dir/", false},
      {"name.wav", false, "", "", "name", "wav", "name.wav", false},
      {"sub/x.wav", false, "", "sub/", "x", "wav", "sub/x.wav", true},
      {"a/b\\c.d", false, "", "a/b/", "c", "d", "a/b/c.d", true},
      {"\"/x y/f.txt\"", false, "", "/x y/", "f", "txt", "/x y/f.txt", false},
      {"a.b.c", false, "", "", "a.b", "c", "a.b.c", false},
      {".cfg", false, "", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    CParsePath p(c.text, c.folderMode, false);
    EXPECT_EQ(p.GetDrive(), c.drive) << c.text;
    EXPECT_EQ(p.GetFolder(), c.folder) << c.text;
    EXPECT_EQ(p.GetTitle(), c.title) << c.text;
    EXPECT_EQ(p.GetExtension(), c.ext) << c.text;
    EXPECT_EQ(p.GetPath(false, false), c.path) << c.text;
    EXPECT_EQ(p.IsRelative(), c.relative) << c.text;
  }
  // The quotes are dropped on parsing; the second GetPath flag puts them back around a path with a
  // space.
  CParsePath quoted("\"/x y/f.txt\"");
  EXPECT_EQ(quoted.GetPath(false, true), "\"/x y/f.txt\"");
}

TEST(ParsePath, AbsolutePaths) {
  CParsePath rel("sub/x.wav");
  EXPECT_EQ(rel.GetAbsolutePath("/base/dir"), "/base/dir/sub/x.wav");
  EXPECT_EQ(rel.GetAbsolutePath(""), "");
  CParsePath up("../x.wav");
  EXPECT_EQ(up.GetAbsolutePath("/base/dir/"), "/base/x.wav");
  // Single dots vanish and ".." removes the part before it, so "a" goes and "/base/b/y.txt"
  // remains.
  CParsePath dots("./a/./../b/y.txt");
  EXPECT_EQ(dots.GetAbsolutePath("/base"), "/base/b/y.txt");
  CParsePath bare("x.wav");
  EXPECT_EQ(bare.GetAbsolutePath("/base"), "");  // not relative: callers prefix the folder themselves
  CParsePath abs("/a/b.txt");
  EXPECT_EQ(abs.GetAbsolutePath("/base"), "");
  CParsePath win("sub\\x.wav");
  EXPECT_EQ(win.GetAbsolutePath("C:\\base"), "C:/base/sub/x.wav");
}

TEST(ParsePath, FolderParts) {
  CParsePath p("/home/user/music/a.wav");
  EXPECT_EQ(p.GetFolderPart(0), "home");
  EXPECT_EQ(p.GetFolderPart(2), "music");
  EXPECT_EQ(p.GetFolderPart(3), "");
  // Index -1 asks for the whole folder, while an index past the last part gives an empty text.
  EXPECT_EQ(p.GetFolderPart(-1), "/home/user/music/");
  CParsePath d("C:\\x\\y\\f");
  EXPECT_EQ(d.GetFolderPart(0), "x");
  EXPECT_EQ(d.GetFolderPart(1), "y");
  CParsePath r("rel/dir/f");
  EXPECT_EQ(r.GetFolderPart(0), "rel");
}

TEST(ParsePath, Arguments) {
  CParsePath p("/usr/bin/tool -name \"a value\" plain /flag", false, true);
  EXPECT_EQ(p.GetPath(false, false), "/usr/bin/tool");
  EXPECT_EQ(p.GetArgumentText(), "-name \"a value\" plain /flag");
  // The flag chooses between switch name and value. Argument 0 pairs "-name" with the quoted text
  // after it, so "plain" is already argument 1.
  EXPECT_EQ(p.GetArgument(0, true), "name");
  EXPECT_EQ(p.GetArgument(0, false), "a value");
  EXPECT_EQ(p.GetArgument(1, false), "plain");
  EXPECT_EQ(p.GetArgument(2, true), "flag");
  EXPECT_EQ(p.GetArgument(3, true), "");
  CParsePath::CArgument a;
  a.m_switch = '-';
  a.m_name = "name";
  a.m_value = "a value";
  // The text starts with a space so that it can be appended straight to a path.
  EXPECT_EQ(a.GetText(), " -name \"a value\"");
  EXPECT_EQ(p.GetPath(true, false), "/usr/bin/tool -name \"a value\" plain /flag");
}
