/*
 * Keeps one process-wide handler for each of the two exports and forwards a module's request to
 * it, answering false while none is installed.
 */
#include <atomic>

#include "engine/modules/InstCustom.h"

namespace {

std::atomic<CInstCustom::VstExportHandler> s_vstExportHandler{nullptr};
std::atomic<CInstCustom::ExeExportHandler> s_exeExportHandler{nullptr};

}  // namespace

CInstCustom::VstExportHandler CInstCustom::SetVstExportHandler(VstExportHandler handler) {
  return s_vstExportHandler.exchange(handler);
}

bool CInstCustom::ExportVstPlugin(Window* parent) {
  // A single load serves both the null test and the call, so an exchange on another thread in
  // between cannot put a null here.
  const VstExportHandler handler = s_vstExportHandler.load();
  return handler && handler(this, parent);
}

CInstCustom::ExeExportHandler CInstCustom::SetExeExportHandler(ExeExportHandler handler) {
  return s_exeExportHandler.exchange(handler);
}

bool CInstCustom::ExportExecutable(Window* parent) {
  const ExeExportHandler handler = s_exeExportHandler.load();
  return handler && handler(this, parent);
}
