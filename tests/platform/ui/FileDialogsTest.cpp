// The file and folder dialog service: the recorder, the zenity arguments of each request kind,
// the default extension of saved names, and a real run through a stand-in zenity program that
// writes down the arguments it got and answers a path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ZenityRunner.h"
#include "tests/support/TestSupport.h"

namespace {

FileDialogRequest SaveRequest() {
  FileDialogRequest r;
  r.kind = FileDialogKind::Save;
  r.title = "Export \xE9t\xE9";  // Windows-1252 text
  r.filter = "Wave files|*.wav|Pictures|*.png; *.jpg|";
  r.fileName = "filename.wav";
  r.initialFolder = "/home/user/songs";
  r.defaultExtension = "wav";
  r.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
  return r;
}

TEST(FileDialogs, ZenityArguments) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(ZenityFileDialogArgs(SaveRequest()),
            (Args{"--file-selection", "--title=Export \xC3\xA9t\xC3\xA9", "--filename=/home/user/songs/filename.wav", "--save",
                  "--confirm-overwrite", "--file-filter=Wave files | *.wav", "--file-filter=Pictures | *.png *.jpg"}));

  FileDialogRequest open;
  open.title = "Choose File";
  open.filter = "All files (*.*)|*.*|";
  EXPECT_EQ(ZenityFileDialogArgs(open), (Args{"--file-selection", "--title=Choose File", "--file-filter=All files (*.*) | *.*"}));

  FileDialogRequest folder;
  folder.kind = FileDialogKind::Folder;
  folder.title = "Choose Folder";
  folder.initialFolder = "/data";
  folder.filter = "ignored|*.x|";
  EXPECT_EQ(ZenityFileDialogArgs(folder), (Args{"--file-selection", "--title=Choose Folder", "--directory", "--filename=/data/"}));
}

TEST(FileDialogs, DefaultExtensionOnlyForSavedNamesWithoutOne) {
  const FileDialogRequest save = SaveRequest();
  EXPECT_EQ(ApplyDefaultExtension("/a/take", save), "/a/take.wav");
  EXPECT_EQ(ApplyDefaultExtension("/a/take.aif", save), "/a/take.aif");
  EXPECT_EQ(ApplyDefaultExtension("/a.b/take", save), "/a.b/take.wav");
  FileDialogRequest open = save;
  open.kind = FileDialogKind::Open;
  EXPECT_EQ(ApplyDefaultExtension("/a/take", open), "/a/take");
}

TEST(FileDialogs, RecorderAnswersInOrderThenCancels) {
  FileDialogRecorder recorder;
  recorder.QueueAnswer(std::string("/x.wav"));
  recorder.QueueAnswer(std::nullopt);
  EXPECT_EQ(ShowFileDialog(SaveRequest()), std::optional<std::string>("/x.wav"));
  EXPECT_EQ(ShowFileDialog(SaveRequest()), std::nullopt);
  EXPECT_EQ(ShowFileDialog(SaveRequest()), std::nullopt);
  ASSERT_EQ(recorder.Requests().size(), 3u);
  EXPECT_EQ(recorder.Requests()[0].fileName, "filename.wav");
}

// The default backend runs the program with the arguments as they are (no shell) and converts
// the answer back to Windows-1252; without a display it cancels without running anything.
TEST(FileDialogs, ZenityBackendRunsTheProgram) {
  const std::string dir = twtest::MakeTempSubdir("filedialogs");
  const std::string log = dir + "/args.txt";
  const std::string program = dir + "/zenity";
  {
    std::ofstream script(program);
    script << "#!/usr/bin/python3\nimport sys\nopen('" << log << "', 'w').write('\\n'.join(sys.argv[1:]))\n"
           << "sys.stdout.write('/home/user/caf\\u00e9/take\\n')\n";
  }
  ::chmod(program.c_str(), 0755);
  SetZenityProgram(program);
  const char* savedDisplay = std::getenv("DISPLAY");
  const std::string saved = savedDisplay ? savedDisplay : "";

  MessageBoxRecorder boxes;  // the missing display is told there
  ::unsetenv("DISPLAY");
  EXPECT_EQ(ShowFileDialog(SaveRequest()), std::nullopt);
  EXPECT_FALSE(std::ifstream(log).good());

  ::setenv("DISPLAY", ":77", 1);
  EXPECT_EQ(ShowFileDialog(SaveRequest()), std::optional<std::string>("/home/user/caf\xE9/take.wav"));
  std::stringstream args;
  args << std::ifstream(log).rdbuf();
  EXPECT_EQ(args.str(), "--file-selection\n--title=Export \xC3\xA9t\xC3\xA9\n--filename=/home/user/songs/filename.wav\n"
                        "--save\n--confirm-overwrite\n--file-filter=Wave files | *.wav\n--file-filter=Pictures | *.png *.jpg");

  if (savedDisplay) {
    ::setenv("DISPLAY", saved.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  SetZenityProgram("");
}

// A dialog that cannot open says why in a message box; the user's Cancel (status 1) says nothing.
TEST(FileDialogs, ZenityBackendSaysWhyItCannotOpen) {
  const std::string dir = twtest::MakeTempSubdir("filedialogs-fail");
  const std::string program = dir + "/zenity";
  {
    // Exits with the status its title names.
    std::ofstream script(program);
    script << "#!/usr/bin/python3\nimport sys\nt = [a for a in sys.argv if a.startswith('--title=')][0]\n"
           << "sys.exit(int(t.split()[-1]))\n";
  }
  ::chmod(program.c_str(), 0755);
  const char* savedDisplay = std::getenv("DISPLAY");
  const std::string saved = savedDisplay ? savedDisplay : "";
  struct Case {
    const char* display;  // null: unset
    std::string program;
    const char* title;
    const char* said;  // part of the message; null: no message
  };
  const Case cases[] = {
      {nullptr, program, "exit 0", "DISPLAY is not set"},
      {":77", program + "-missing", "exit 0", "is not installed: install the Debian package zenity"},
      {":77", program, "exit 3", "failed (exit status 3)"},
      {":77", program, "exit 1", nullptr},
  };
  for (const Case& c : cases) {
    SetZenityProgram(c.program);
    if (c.display) ::setenv("DISPLAY", c.display, 1); else ::unsetenv("DISPLAY");
    MessageBoxRecorder boxes;
    FileDialogRequest request;
    request.title = c.title;
    EXPECT_EQ(ShowFileDialog(request), std::nullopt) << c.title;
    if (!c.said) {
      EXPECT_TRUE(boxes.Texts().empty()) << c.title;
      continue;
    }
    ASSERT_EQ(boxes.Texts().size(), 1u) << c.said;
    EXPECT_NE(boxes.Texts()[0].find(c.said), std::string::npos) << boxes.Texts()[0];
  }
  if (savedDisplay) ::setenv("DISPLAY", saved.c_str(), 1); else ::unsetenv("DISPLAY");
  SetZenityProgram("");
}

}  // namespace
