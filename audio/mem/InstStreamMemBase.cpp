#include "audio/mem/InstStreamMemBase.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "audio/mem/InstMemValueBase.h"
#include "audio/mem/MemRefInput.h"
#include "engine/component/ConnectorIn.h"
#include "platform/mfc/Locks.h"

CInstStreamMemBase::CInstStreamMemBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y) {}

CInstStreamMemBase::~CInstStreamMemBase() = default;

CString CInstStreamMemBase::GetTypeName() { return MemComponentTypeName(GetTypeId()); }

namespace {

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The words of a text (maximal runs of letters, digits and '_') in order, with what lies between.
template <typename OnWord, typename OnOther>
void ScanWords(std::string_view text, OnWord onWord, OnOther onOther) {
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    if (end > i) {
      onWord(text.substr(i, end - i), end);
    } else {
      onOther(text[i]);
      ++end;
    }
    i = end;
  }
}

bool IsWideRegister(std::string_view word) {
  static constexpr std::string_view kNames[] = {"rax", "rbx", "rcx", "rdx", "rsi", "rdi"};
  for (std::string_view name : kNames)
    if (word == name) return true;
  return false;
}

}  // namespace

CString CInstStreamMemBase::WithBothSections(const char* declarations, const char* body64) {
  const std::string_view body(body64);
  // The labels: the words right before a ':', in name order.
  std::vector<std::string_view> labels;
  ScanWords(
      body, [&](std::string_view word, size_t end) { if (end < body.size() && body[end] == ':') labels.push_back(word); },
      [](char) {});
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());

  // The x86_32 body: r?? registers become e??; then each label in name order gets "32" after it
  // wherever it stands as a word (so a label equal to another with "32" after it gets it twice).
  std::string body32;
  body32.reserve(body.size() + body.size() / 8);
  std::string word32;
  ScanWords(
      body,
      [&](std::string_view word, size_t) {
        word32.assign(word);
        if (IsWideRegister(word)) word32[0] = 'e';
        for (std::string_view label : labels)
          if (word32 == label) word32.append("32");
        body32 += word32;
      },
      [&](char c) { body32 += c; });

  std::string text(declarations);
  text.reserve(text.size() + body32.size() + body.size() + 20);
  text.append("x86_32;").append(body32).append("x86_64;").append(body).append("x86;");
  return CString(text.c_str());
}

void CInstStreamMemBase::SetMemCode(const CString& className, CString (*text)()) {
  if (!UseCachedCode(className)) SetCode(className, text());
  if (GetInputCount() > 0) m_memInput = std::make_unique<CMemRefInput>(GetInput(0));
  if (CAsmMem* code = GetCode()) {
    if (CVar* mem = code->FindVar("mem")) mem->BindConnector(m_memInput.get());
  }
}

void CInstStreamMemBase::RefreshMemRef(TriggerId id) {
  CAsmMem* code = GetCode();
  if (!code) return;
  // The audio thread sees the old reference or the new one, never a mix.
  CSingleLock lock(&AudioLock(), true);
  code->StoreVarInProcesses("mem", id);
}
