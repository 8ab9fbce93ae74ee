// Local file paths from text/uri-list: which URIs count as local files, percent-decoding, and
// what is skipped (comments, other schemes and hosts, bad escapes, NUL bytes, relative paths).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/transfer/UriList.h"

namespace {

TEST(UriListTest, OnlyLocalFileUrisBecomeDecodedPaths) {
  // (URI, path; nullptr: skipped)
  const std::pair<const char*, const char*> cases[] = {
      {"file:///tmp/a.wav", "/tmp/a.wav"},
      {"file://localhost/tmp/a.wav", "/tmp/a.wav"},
      {"FILE://LocalHost/tmp/a.wav", "/tmp/a.wav"},
      {"file://studio/home/x", "/home/x"},  // this machine's own name
      {"file://STUDIO/home/x", "/home/x"},
      {"file:/home/x", "/home/x"},
      {"file:///tmp/a%20b%25c%c3%a9.wav", "/tmp/a b%c\xc3\xa9.wav"},
      {"file:///tmp/%2e%2E/etc", "/tmp/../etc"},  // handed on as a path, never resolved here
      {"file:///tmp/q%3F.wav?query#frag", "/tmp/q?.wav"},
      {"file://otherhost/tmp/a.wav", nullptr},
      {"file://studio.example/tmp/a.wav", nullptr},
      {"http://localhost/tmp/a.wav", nullptr},
      {"smb://server/share/a.wav", nullptr},
      {"file:relative/a.wav", nullptr},
      {"file://localhost", nullptr},
      {"file:///tmp/a%2", nullptr},
      {"file:///tmp/a%zz", nullptr},
      {"file:///tmp/a%00b", nullptr},
      {"/tmp/a.wav", nullptr},
      {"", nullptr},
  };
  for (auto [uri, expected] : cases) {
    std::string path = "unchanged";
    const bool local = LocalPathFromFileUri(uri, "studio", &path);
    EXPECT_EQ(local, expected != nullptr) << uri;
    if (expected) {
      EXPECT_EQ(path, expected) << uri;
    }
  }
  std::string path;
  EXPECT_FALSE(LocalPathFromFileUri(std::string_view("file:///a\0b", 11), "studio", &path));
  EXPECT_FALSE(LocalPathFromFileUri("file://x/a", "", &path));  // no host name known: only localhost
}

TEST(UriListTest, ListsSplitOnLineEndsAndSkipCommentsAndForeignEntries) {
  const std::string list =
      "# dragged from a file manager\r\n"
      "file:///tmp/one.wav\r\n"
      "http://example.com/two.wav\r\n"
      "\r\n"
      "  file:///tmp/three%20.wav  \n"
      "file://elsewhere/tmp/four.wav\n"
      "file:///tmp/five.wav";  // the last line needs no line end
  EXPECT_EQ(LocalPathsFromUriList(list, "studio"),
            (std::vector<std::string>{"/tmp/one.wav", "/tmp/three .wav", "/tmp/five.wav"}));
  EXPECT_TRUE(LocalPathsFromUriList("", "studio").empty());
  EXPECT_TRUE(LocalPathsFromUriList("#file:///tmp/x\r\n", "studio").empty());
}

}  // namespace
