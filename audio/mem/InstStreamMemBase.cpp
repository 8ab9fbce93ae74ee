#include "audio/mem/InstStreamMemBase.h"

#include <regex>
#include <set>
#include <string>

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

CString CInstStreamMemBase::WithBothSections(const char* declarations, const char* body64) {
  const std::string body(body64);
  std::string body32 = std::regex_replace(body, std::regex("\\br(ax|bx|cx|dx|si|di)\\b"), "e$1");
  std::set<std::string> labels;
  const std::regex label("(\\w+):");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), label); it != std::sregex_iterator(); ++it)
    labels.insert((*it)[1].str());
  for (const std::string& name : labels)
    body32 = std::regex_replace(body32, std::regex("\\b" + name + "\\b"), name + "32");
  return CString((std::string(declarations) + "x86_32;" + body32 + "x86_64;" + body + "x86;").c_str());
}

void CInstStreamMemBase::SetMemCode(const CString& className, const CString& text) {
  if (!UseCachedCode(className)) SetCode(className, text);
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
