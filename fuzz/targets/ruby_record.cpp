// A Ruby component's own record (type 1110), read at the file version chosen by the first byte
// (115 to 161) into a component without an engine, saved again and released as a closing
// schematic releases it. Every component is halted (the setting that turns all of them off), so
// that the code text in the record is stored and parsed but never run, while the stored script
// state still goes through the interpreter's loader. Bad records are refused by the archive's
// end-of-file exception or "File corrupted!".
#include <stdexcept>

#include "catalogue/PrimitiveFactory.h"
#include "fuzz/FuzzEngineSetup.h"
// Every component is halted: its code text is compiled, never run.
#define TW_FUZZ_RUBY_CODE_COMPILED
#include "fuzz/FuzzRubyLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubySettings.h"

TW_FUZZ_TARGET(ruby_record) {
  tw::fuzz::StartEngineOnce();
  SRubySettings settings = RubySettings();
  if (!settings.forceOffAll) {
    settings.forceOffAll = true;
    settings.allowSaveIoWhenOff = true;
    SetRubySettings(settings);
  }
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  if (!host->IsStarted()) host->Start();
  if (size < 1) return;
  const int version = 115 + data[0] % (CInstRubyEdit::kFileVersion - 114);
  auto* ruby = dynamic_cast<CInstRubyEdit*>(CreatePrimitive(CInstRubyEdit::kTypeId, nullptr, nullptr, 0, 0));
  if (!ruby) return;
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  try {
    ruby->LoadState(ar, version);
    CMemFile saved;
    CArchive out(&saved, CArchive::store);
    ruby->SaveState(out);
    out.Close();
  } catch (const CException&) {
  } catch (const std::runtime_error&) {
  }
  ruby->Shutdown();
  tw::fuzz::HandRubyHeapToLeakCheck();
}
