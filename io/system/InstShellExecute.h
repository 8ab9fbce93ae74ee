#pragma once
// The program launcher, never through a shell: input 0 names the program (a bare name is looked up
// along PATH), input 1 holds its arguments (split at blanks outside quotes: '...' literal, "..."
// with \" and \\); "open" opens input 1 with its default handler, "runas NAME" runs NAME through
// pkexec. The launcher waits for the program's output to close unless input 3 is true.
#include <string>
#include <vector>

#include "engine/component/Inst.h"

namespace ShellExecutePins {
namespace In { enum : int { kFile, kParameters, kRun, kNoWait }; }
namespace Out { enum : int { kDone }; }
}  // namespace ShellExecutePins

// The arguments of a parameter text; false when a quote is left open.
bool SplitArguments(const std::string& text, std::vector<std::string>* arguments);
// The program file of a name: a name with '/' as it is, a bare name the first executable along PATH
// (absolute folders only), else "".
std::string FindProgram(const std::string& name);

class CInstShellExecute : public CInst {
 public:
  static constexpr size_t kMaxCommand = 1023;
  CInstShellExecute(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void Launch(const std::string& file, const std::string& parameters, bool noWait);
};
