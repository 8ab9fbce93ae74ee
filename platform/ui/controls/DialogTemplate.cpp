/*
 * Keeps one table of dialog templates by resource id, guarded by a mutex, and finds the mnemonic
 * letter of a caption.
 */
#include "platform/ui/controls/DialogTemplate.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_templatesMutex;
std::map<UINT, DialogTemplate>& Templates() {
  // Built on first use and never deleted, so static setup and teardown elsewhere can still use it.
  static auto* templates = new std::map<UINT, DialogTemplate>;
  return *templates;
}
}  // namespace

void RegisterDialogTemplate(UINT resourceId, const DialogTemplate& dialogTemplate) {
  std::lock_guard<std::mutex> lock(g_templatesMutex);
  Templates()[resourceId] = dialogTemplate;
}

bool FindDialogTemplate(UINT resourceId, DialogTemplate* dialogTemplate) {
  std::lock_guard<std::mutex> lock(g_templatesMutex);
  auto it = Templates().find(resourceId);
  if (it == Templates().end()) return false;
  if (dialogTemplate) *dialogTemplate = it->second;
  return true;
}

char CaptionMnemonic(const std::string& caption) {
  // "Save && E&xit" skips the doubled mark and gives 'X'; a single "&" at the very end has nothing
  // after it and gives 0.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    const char c = caption[i + 1];
    if (c == '&') {
      ++i;  // "&&" is a plain ampersand
      continue;
    }
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return 0;
  }
  return 0;
}
