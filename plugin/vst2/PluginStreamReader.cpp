/*
 * Each section must consume exactly its own bytes, because the next one starts wherever the
 * archive then stands; nothing seeks or resynchronises between them.
 */
#include "plugin/vst2/PluginStreamReader.h"

#include "platform/base/ProcessValues.h"

void ReadPluginStream(CArchive& ar, CPluginHeader& header, IPluginStreamSections& sections) {
  header.Read(ar);
  const int version = GetFileFormatVersion();
  ar.SetFileVersion(version);
  sections.HeaderRead(header);
  sections.LoadBitmapPool(ar, version);
  sections.LoadRootModule(ar, version);
  sections.PresetManagerPath(ReadIndexPath(ar));
  sections.DelayCompensationPath(ReadIndexPath(ar));
}
