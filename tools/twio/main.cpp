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
#include "platform/ui/MessageBox.h"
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: twio SCRIPT|-\n");
    return 1;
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
