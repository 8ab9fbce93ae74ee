#pragma once
// Writer of the payload of an exported plug-in: a copy of the template library followed by the
// items, a directory of (offset, size, name, name length) per item, the item count and the
// magic "TWVK" as the file's last four bytes. All integers are 32-bit little-endian.
// Items added from memory streams are scrambled (see PayloadScramble.h); file items are plain.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"

constexpr char kPayloadMagic[4] = {'T', 'W', 'V', 'K'};

struct PayloadItem {
  CString name;            // directory name
  CString file;            // the path a file item is read from
  int32_t size = 0;        // bytes of the item
  int32_t offset = 0;      // file position of its first byte, set while writing
  CMemFile* stream = nullptr;  // source of a stream item (not owned); null for a file item
};

class CPluginPayload {
 public:
  enum Result : int {
    kWritten = 0,
    kNoItems = 1,
    kCopyFailed = 2,      // the template could not be copied, or the finished file not put in place
    kWriteFailed = 3,     // the temporary file could not be made or written
    kItemFileFailed = 4,  // the file of a file item could not be opened
  };

  // The working folder is kept for callers; the temporary file is made beside the target.
  CPluginPayload(const CString& templatePath, const CString& workingFolder);

  // A stream item: its size is the stream's length now; its bytes are read when writing, from
  // the stream's position then (callers rewind it first). False when the stream is null.
  bool AddItem(CMemFile* stream, const CString& name);
  // A file item read from path and named name (by default its path); false when the file cannot
  // be opened or is 2 GB or larger.
  bool AddFileItem(const CString& path, const CString& name = CString());

  // Builds the target: the template and the payload go into a private temporary file in the
  // target's folder (mkstemp), which then replaces the target by rename. On failure the
  // temporary file is removed and the target is left as it was.
  int WriteToFile(const CString& targetPath);
  // The template from memory instead of the template path (a plug-in read back and written again):
  // the bytes go first as they are, and the file gets `mode`. The bytes must outlive the writing.
  void SetTemplateBytes(const std::vector<uint8_t>* bytes, mode_t mode) {
    m_templateBytes = bytes;
    m_templateMode = mode;
  }

  const std::vector<PayloadItem>& Items() const { return m_items; }
  const CString& GetTemplatePath() const { return m_templatePath; }
  const CString& GetWorkingFolder() const { return m_workingFolder; }

 private:
  CString m_templatePath;
  CString m_workingFolder;
  std::vector<PayloadItem> m_items;
  const std::vector<uint8_t>* m_templateBytes = nullptr;
  mode_t m_templateMode = 0;
};
