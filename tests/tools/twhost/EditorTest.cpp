// twhost drives the front-panel editor of a plug-in exported with "--demo panel" as a real host
// does, under a private X server: its own top-level window passed to effEditOpen, snapshots read
// back with XGetImage, input sent through XTest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a program with its output in files; returns the exit status and standard output.
int Spawn(const std::vector<std::string>& args, const std::string& dir, std::string* out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> copy(args);
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  posix_spawn_file_actions_destroy(&actions);
  *out = ReadAll(dir + "/out") + ReadAll(dir + "/err");
  return status;
}

std::string Oracle(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::SourceDir() + "/tests/tools/twhost/png_oracle.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(Spawn(argv, dir, &out), 0) << out;
  return out.substr(0, out.find('\n'));
}

TEST(TwhostEditorTest, DrivesThePanelDemoUnderAPrivateXServer) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("twhost-editor");
  std::string out;
  ASSERT_EQ(Spawn({TW_TWMKPLUGIN, dir + "/panel.so", "--demo", "panel"}, dir, &out), 0) << out;

  // The demo's switch covers grid (4, 8) to (16, 14): pixels 32..127 across, 64..111 down.
  std::ofstream(dir + "/script.twh") << "open " << dir << "/panel.so\n"
                                     << "editor rect\n"
                                     << "editor open\n"
                                     << "editor snapshot " << dir << "/first.png\n"
                                     << "editor mouse down 20 20\n"
                                     << "editor mouse up 20 20\n"
                                     << "editor mouse wheel 20 20 -2\n"
                                     << "editor mouse rdown 30 40\n"
                                     << "editor mouse rup 30 40\n"
                                     << "editor mouse dbl 30 40\n"
                                     << "editor mouse wheel 30 40 3\n"
                                     << "editor mouse rdown 80 100\n"
                                     << "editor mouse rup 80 100\n"
                                     << "editor snapshot " << dir << "/after-input.png\n"
                                     << "editor key down a\n"
                                     << "editor key up a\n"
                                     << "editor type Hello\n"
                                     << "editor mouse down 80 100\n"
                                     << "editor mouse up 80 100\n"
                                     << "editor snapshot " << dir << "/on.png\n"
                                     << "editor close\n"
                                     << "editor open\n"
                                     << "editor snapshot " << dir << "/second.png\n"
                                     << "editor mouse down 80 100\n"
                                     << "editor mouse up 80 100\n"
                                     << "editor snapshot " << dir << "/off.png\n"
                                     << "editor close\n"
                                     << "close\n";
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  const int status = Spawn({TW_TWHOST, dir + "/script.twh"}, dir, &out);
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1); else unsetenv("DISPLAY");
  ASSERT_EQ(status, 0) << out;

  EXPECT_NE(out.find("editor: answer 1, top 0 left 0 bottom 288 right 384"), std::string::npos) << out;
  EXPECT_NE(out.find("editor: 384x288"), std::string::npos) << out;
  // The panel holds a drawn switch: grey with its state's name while off, its label above it on
  // the white panel.
  const std::string grey = "FF808080", green = "FF1E963C", white = "FFFFFFFF";
  const std::vector<std::string> points = {"44,72", "116,104", "200,200", "140,80"};
  std::map<std::string, std::string> first = twtest::ReadPngPixels(dir + "/first.png", points);
  EXPECT_EQ(first["44,72"], grey);
  EXPECT_EQ(first["116,104"], grey);
  EXPECT_EQ(first["200,200"], white);
  EXPECT_EQ(first["140,80"], white);
  EXPECT_NE(Oracle({"info", dir + "/first.png"}, dir), "384x288 colours 1 opaque 1 white 1");
  // Clicks beside the switch, right clicks, the wheel and keys change nothing.
  EXPECT_EQ(Oracle({"same", dir + "/first.png", dir + "/after-input.png"}, dir), "same");
  // A left click on the switch turns it on; reopening shows it on; the next click turns it off.
  std::map<std::string, std::string> on = twtest::ReadPngPixels(dir + "/on.png", points);
  EXPECT_EQ(on["44,72"], green);
  EXPECT_EQ(on["116,104"], green);
  EXPECT_EQ(on["140,80"], white);
  EXPECT_EQ(Oracle({"same", dir + "/on.png", dir + "/second.png"}, dir), "same");
  EXPECT_EQ(Oracle({"same", dir + "/first.png", dir + "/off.png"}, dir), "same");
}

// The lines of an "editor tree" answer that name the schematic window.
std::vector<std::string> SchematicWindows(const std::string& answer) {
  std::vector<std::string> found;
  std::stringstream parts(answer);
  std::string part;
  while (std::getline(parts, part, ';'))
    if (part.find("\"Window name\"") != std::string::npos) found.push_back(part.substr(part.find_first_not_of(' ')));
  return found;
}

// The answers of the script's lines in order ("editor: ..." without the prefix).
std::vector<std::string> EditorAnswers(const std::string& out) {
  std::vector<std::string> answers;
  std::stringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("editor: ", 0) == 0) answers.push_back(line.substr(8));
  return answers;
}

// The plug-in's schematic window lives from the instance's start, unmapped below the root; an
// open makes it a mapped child of the host's window at 0,0, a close unmaps it and takes it back
// to the root. A host window that is no window is refused, and the next open still works.
TEST(TwhostEditorTest, SchematicWindowMovesBetweenHostWindowAndRoot) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("twhost-editor-tree");
  std::string out;
  ASSERT_EQ(Spawn({TW_TWMKPLUGIN, dir + "/views.so", "--demo", "views"}, dir, &out), 0) << out;
  std::ofstream(dir + "/script.twh") << "open " << dir << "/views.so\n"
                                     << "editor tree root\n"
                                     << "editor tree\n"
                                     << "editor open\n"
                                     << "editor tree\n"
                                     << "editor close\n"
                                     << "editor tree root\n"
                                     << "editor open 123456789\n"
                                     << "editor tree root\n"
                                     << "editor open\n"
                                     << "editor tree\n"
                                     << "editor close\n"
                                     << "close\n";
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  const int status = Spawn({TW_TWHOST, dir + "/script.twh"}, dir, &out);
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1); else unsetenv("DISPLAY");
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> a = EditorAnswers(out);
  ASSERT_EQ(a.size(), 11u) << out;
  auto one = [](const std::string& answer, const std::string& state) {
    const std::vector<std::string> w = SchematicWindows(answer);
    ASSERT_EQ(w.size(), 1u) << answer;
    EXPECT_NE(w[0].rfind("0 0x", 0), std::string::npos) << w[0];  // a direct child
    EXPECT_NE(w[0].find("\"Window name\" 0,0 384x288 " + state), std::string::npos) << w[0];
  };
  one(a[0], "unmapped");
  EXPECT_EQ(a[1], "0");  // twhost has no editor window yet
  EXPECT_EQ(a[2], "answer 1");
  EXPECT_EQ(a[3].substr(0, 3), "1; ") << a[3];  // only the schematic window below the host's
  one(a[3], "mapped");
  one(a[5], "unmapped");
  EXPECT_EQ(a[6], "answer 0");
  one(a[7], "unmapped");
  EXPECT_EQ(a[8], "answer 1");
  one(a[9], "mapped");
}

// "fds N" of a resources line.
int Descriptors(const std::string& line) {
  const size_t at = line.find("fds ");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 4);
}

// Full cycles (load, audio on a second thread, MIDI, the editor opened in a new host window and
// clicked, closed, unload) leave no schematic window and no descriptor behind.
TEST(TwhostEditorTest, EditorCyclesLeaveNothingBehind) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("twhost-editor-cycles");
  std::string out;
  ASSERT_EQ(Spawn({TW_TWMKPLUGIN, dir + "/views.so", "--demo", "views"}, dir, &out), 0) << out;
  std::ofstream(dir + "/script.twh") << "thread on\n"
                                     << "cycles 1 " << dir << "/views.so --full\n"
                                     << "resources\n"
                                     << "cycles 200 " << dir << "/views.so --full\n"
                                     << "resources\n"
                                     << "editor tree root\n";
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  const int status = Spawn({TW_TWHOST, dir + "/script.twh"}, dir, &out);
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1); else unsetenv("DISPLAY");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("cycles: 200 full cycles, 200 with the editor"), std::string::npos) << out;
  std::vector<std::string> resources;
  std::stringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("resources: ", 0) == 0) resources.push_back(line);
  ASSERT_EQ(resources.size(), 2u) << out;
  EXPECT_EQ(Descriptors(resources[0]), Descriptors(resources[1])) << resources[0] << "\n" << resources[1];
  const std::vector<std::string> a = EditorAnswers(out);
  ASSERT_EQ(a.size(), 1u) << out;
  EXPECT_TRUE(SchematicWindows(a[0]).empty()) << a[0];
}

TEST(TwhostEditorTest, WindowCommandsNeedAnOpenEditorWindow) {
  const std::string dir = twtest::MakeTempSubdir("twhost-editor-closed");
  std::ofstream(dir + "/script.twh") << "open " << TW_TEST_GAIN_PLUGIN << "\neditor snapshot " << dir << "/x.png\n";
  std::string out;
  EXPECT_NE(Spawn({TW_TWHOST, dir + "/script.twh"}, dir, &out), 0);
  EXPECT_NE(out.find("no editor window of twhost is open"), std::string::npos) << out;
}

}  // namespace
