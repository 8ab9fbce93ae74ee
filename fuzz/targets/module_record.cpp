// A bare component record, as module files store one module: the type id and the component's
// own record, read at the file version chosen by the first byte (1 to 161) without an engine, as
// the schematic tool reads such a file; then the module's help text is asked for. Bad records are
// refused by the archive's end-of-file exception, "File corrupted!", "Schematic Load: Type (N)
// not found" or the failing component's own message; an unknown type id gives no component.
#include <memory>
#include <stdexcept>

#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "fuzz/FuzzEngineSetup.h"
#include "fuzz/FuzzRubyLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

TW_FUZZ_TARGET(module_record) {
  tw::fuzz::StartEngineOnce();
  if (size < 1) return;
  const int version = 1 + data[0] % GetFileFormatVersion();
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  try {
    std::unique_ptr<CInst> record(LoadInst(ar, version, nullptr, nullptr));
    if (auto* module = dynamic_cast<CInstCustom*>(record.get())) module->GetModuleHelpText();
  } catch (const CException&) {
  } catch (const std::runtime_error&) {
  }
  // A Ruby component's record starts the script interpreter.
  tw::fuzz::HandRubyHeapToLeakCheck();
}
