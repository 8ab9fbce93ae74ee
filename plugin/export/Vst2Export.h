#pragma once
// Export of a module as a VST 2 plug-in: the schematic stream (plug-in header, bitmap pool, the
// module's record, index paths) is written into memory, then a copy of the template library
// with the stream as payload item "mod.twq" and, when asked, the user libraries the module calls.
#include <cstdint>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CString.h"
#include "plugin/base/ExportSettings.h"
#include "plugin/payload/PluginPayload.h"

// What the export needs of the module being exported; the module subsystem implements it.
class IExportModule {
 public:
  virtual ~IExportModule() = default;
  // Program and parameter counts of the module's preset manager (0 and 0 without one).
  virtual void GetPresetCounts(uint16_t* programs, uint16_t* parameters) = 0;
  // The zoom of the module's parent (pixels per grid unit).
  virtual float GetGridSize() = 0;
  virtual int32_t GetTriggerLimitMode() = 0;
  // Whether the module has a current front panel.
  virtual bool HasCurrentPanel() = 0;
  // The bitmap pool section (the pool's save begins here).
  virtual void WriteBitmapPool(CArchive& ar) = 0;
  // The module's record, with purge-on-save and the exported-stream flag set and code written
  // for the given architecture (2: x86_64) while it runs; false when the user cancelled.
  virtual bool WriteModule(CArchive& ar, int codeArchitecture) = 0;
  // Index paths from the module to its preset manager and its delay-compensation component,
  // computed with purge-on-save set; empty when there is none.
  virtual std::vector<int32_t> GetPresetManagerPath() = 0;
  virtual std::vector<int32_t> GetDelayCompensationPath() = 0;
  // Ends the bitmap pool's save.
  virtual void EndBitmapPoolSave() = 0;
  // Paths of the user libraries called by the module's external-library components that do not
  // embed theirs, in component order, as the components hold them.
  virtual std::vector<CString> GetUserLibraryPaths() = 0;
  // The folder that relative library paths are taken from (empty: none).
  virtual CString GetSchematicFolder() { return CString(); }
};

enum class ExportResult { Written, Cancelled, NoPanel, PayloadFailed };

// Writes the VST 2 schematic stream of the module into stream; false when cancelled.
bool WriteVst2Stream(CMemFile& stream, IExportModule& module, const CVstExportSettings& settings, bool compress);

// Adds the user libraries to the payload, each as an item named by its path as given and read
// from the file that path resolves to (against schematicFolder, as the run-time context resolves
// it); each file is checked by reading it (a loadable x86_64 shared object), never by loading or
// running it. Returns the file names that were not added.
std::vector<CString> AddUserLibrariesToPayload(CPluginPayload& payload, const std::vector<CString>& paths,
                                               const CString& schematicFolder = CString());

// The whole export of one target: stream, payload on the template, target file. A cancelled
// stream writes nothing. Failures show their message box; libraries that could not be embedded
// are listed in one box.
ExportResult WriteVst2Plugin(const CString& targetPath, IExportModule& module, const CVstExportSettings& settings,
                             const CString& templatePath);

// The check made before an executable export dialog: its window size comes from the current
// panel, so a module without one is refused. (A VST 2 export needs no panel.)
bool CanExportExecutable(IExportModule& module);
