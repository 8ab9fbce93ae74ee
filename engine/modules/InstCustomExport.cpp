#include <atomic>

#include "engine/modules/InstCustom.h"

namespace {

std::atomic<CInstCustom::VstExportHandler> s_vstExportHandler{nullptr};

}  // namespace

CInstCustom::VstExportHandler CInstCustom::SetVstExportHandler(VstExportHandler handler) {
  return s_vstExportHandler.exchange(handler);
}

bool CInstCustom::ExportVstPlugin(Window* parent) {
  const VstExportHandler handler = s_vstExportHandler.load();
  return handler && handler(this, parent);
}
