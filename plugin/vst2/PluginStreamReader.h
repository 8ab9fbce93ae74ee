#pragma once
// The schematic stream of an exported plug-in, walked in stream order: the plug-in header, the
// bitmap pool, the root module's component record and the index paths to the preset manager and
// to the delay-compensation component. The plug-in instance and the tools that read exported
// plug-ins share this walk; what each section builds is the caller's.
#include <cstdint>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "plugin/vst2/PluginHeader.h"

class IPluginStreamSections {
 public:
  virtual ~IPluginStreamSections() = default;
  // The header's fixed fields are read; the bitmap pool comes next.
  virtual void HeaderRead(const CPluginHeader& header) = 0;
  virtual void LoadBitmapPool(CArchive& ar, int version) = 0;
  virtual void LoadRootModule(CArchive& ar, int version) = 0;
  // Each path as stored (empty: none), handed on as soon as it is read.
  virtual void PresetManagerPath(const std::vector<int32_t>& path) = 0;
  virtual void DelayCompensationPath(const std::vector<int32_t>& path) = 0;
};

// Reads the stream from the archive's position: the header into header, then every section
// through sections. Everything after the header is read at the current file version, which the
// archive is given; the header's stored file version is not consulted here. Failures of the
// archive and of the sections propagate; bytes after the last path are not looked at.
void ReadPluginStream(CArchive& ar, CPluginHeader& header, IPluginStreamSections& sections);
