/*
 * Pulls a text when triggered and hands it to the opener set through SetUrlOpener, or to the
 * desktop's when none is set. The opener is shared by the whole process, so a mutex guards it.
 */
#include "values/text/InstWebURL.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/base/StringTable.h"
#include "values/support/StringListSupport.h"

extern char** environ;

namespace {

std::mutex g_urlOpenerLock;
UrlOpener g_urlOpener;

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
  std::lock_guard<std::mutex> guard(g_urlOpenerLock);
  // After the swap the parameter holds the former opener, which the caller can put back later.
  std::swap(g_urlOpener, opener);
  return opener;
}

bool OpenWithDesktop(const CString& text) {
  std::string program = "xdg-open";
  std::string argument = Cp1252ToUtf8(text.str());
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Without a wait the ended child would stay a zombie. The pid is captured by value because this
  // function returns first.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

CInstWebURL::CInstWebURL(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

bool CInstWebURL::TriggerOnLinkChange(int) { return false; }

void CInstWebURL::L2R_TriggerId(TriggerId id, int i) {
  if (i != WebUrlPins::In::kOpen) return;
  const CString text = InputString(this, WebUrlPins::In::kText, id);
  if (text.IsEmpty() || text[0] == '-') return;
  UrlOpener opener;
  {
    // Copied under the lock but called outside it, so an opener may itself call SetUrlOpener
    // without deadlocking.
    std::lock_guard<std::mutex> guard(g_urlOpenerLock);
    opener = g_urlOpener;
  }
  // The result is not reported: a text that names nothing is handed over all the same.
  if (opener)
    opener(text);
  else
    OpenWithDesktop(text);
}
