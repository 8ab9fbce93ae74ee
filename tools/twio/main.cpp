// twio SCRIPT|-: tries one component from a script, one command a line:
//   new TYPE | set IN VALUE | send IN VALUE | trigger IN | run MS | wait OUT VALUE [MS]
//   (a Bitmap input takes @FILE, a picture file)
//   print OUT | pixel OUT X Y | save OUT FILE.png
//   audio SECONDS FILE.wav [FRAMES]: each Mono output to a host output channel, host blocks of FRAMES
//   (512) paced to the real clock, the sound written as a float WAV, one channel per Mono output
// Exit status: 0 done, 1 a failed line ("twio: line N: REASON"), 2 a type that is not built.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/core/RunMode.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tools/twio/IoScript.h"

namespace {

// Message boxes of the components go to standard error.
class CStderrBoxes : public IMessageBoxBackend {
 public:
  int Show(const MessageBoxRequest& request) override {
    std::fprintf(stderr, "message box: %s\n", request.text.c_str());
    return DefaultMessageBoxAnswer(request.type);
  }
};

}  // namespace

const char kUsage[] =
    "usage: twio SCRIPT|-\n"
    "Tries one component from a script (a file, or - for standard input), one command a line:\n"
    "  new TYPE                 make the component of type number TYPE\n"
    "  set IN VALUE             set input number IN without a trigger; send IN VALUE sets and\n"
    "                           triggers it\n"
    "                           (a Bitmap input takes @FILE, a picture file)\n"
    "  trigger IN               trigger an input\n"
    "  run MS                   run the UI loop for MS milliseconds\n"
    "  wait OUT VALUE [MS]      run until output number OUT shows VALUE (at most MS ms, 10000)\n"
    "  print OUT                print an output's value as OUT = VALUE\n"
    "  pixel OUT X Y            print a pixel of a Bitmap output\n"
    "  save OUT FILE.png        write a Bitmap output as a PNG file\n"
    "  audio SECONDS FILE.wav [FRAMES]\n"
    "                           run each Mono output into a host output, host blocks of FRAMES\n"
    "                           (512) paced to the real clock, written as a float WAV\n"
    "Every firing of an output is printed. Exit status: 0 done, 1 a failed line\n"
    "(\"twio: line N: REASON\"), 2 a usage error or a type that is not built.\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  SetRunMode(ERunMode::Vst2Plugin);
  StartSystem(kSystemTool);
  CStderrBoxes boxes;
  SetMessageBoxBackend(&boxes);
  const std::string path = argv[1];
  int status;
  {
    CIoScript script;
    if (path == "-") {
      status = script.Run(std::cin);
    } else {
      std::ifstream file(path);
      if (!file) {
        std::fprintf(stderr, "twio: cannot read %s\n", path.c_str());
        return 1;
      }
      status = script.Run(file);
    }
  }
  SetMessageBoxBackend(nullptr);
  return status;
}
