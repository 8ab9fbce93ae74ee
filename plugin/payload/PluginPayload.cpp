/*
 * Collects items and writes them behind a copy of a template library. AddItem and AddFileItem only
 * record the source and its size; WriteToFile reads the contents, notes each offset, and then
 * appends the directory, count and magic. The work happens in a temporary file that takes the
 * target's name only after all writes, the sync and the close have succeeded. Writing also updates
 * the recorded sizes and offsets and moves the streams' read positions, so streams must be rewound
 * before another write.
 */
#include "plugin/payload/PluginPayload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "plugin/payload/FileCopyOperation.h"
#include "plugin/payload/PayloadScramble.h"

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The bytes are split by hand, lowest first, so the file format does not depend on the machine's
// byte order.
bool WriteInt32(int fd, int32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  return WriteAll(fd, b, 4);
}

// Gives "." for a bare file name and "/" for a file in the root, so that a slash and a name can be
// appended in either case.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

CPluginPayload::CPluginPayload(const CString& templatePath, const CString& workingFolder)
    : m_templatePath(templatePath), m_workingFolder(workingFolder) {}

bool CPluginPayload::AddItem(CMemFile* stream, const CString& name) {
  if (!stream) return false;
  uint64_t length = stream->GetLength();
  if (length > INT32_MAX) return false;
  PayloadItem item;
  item.name = name;
  item.size = static_cast<int32_t>(length);
  item.stream = stream;
  m_items.push_back(item);
  return true;
}

bool CPluginPayload::AddFileItem(const CString& path, const CString& name) {
  // The file is opened here only to test it and take its length; WriteToFile opens it again by
  // path, so it must still exist then.
  CFile file;
  if (!file.Open(path.str(), CFile::modeRead | CFile::shareDenyNone)) return false;
  uint64_t length = file.GetLength();
  if (length > INT32_MAX) return false;
  PayloadItem item;
  item.name = name.IsEmpty() ? path : name;
  item.file = path;
  item.size = static_cast<int32_t>(length);
  m_items.push_back(item);
  return true;
}

int CPluginPayload::WriteToFile(const CString& targetPath) {
  if (m_items.empty()) return kNoItems;
  std::string target = targetPath.str();
  // The temporary file sits in the target's folder because rename cannot move a file across file
  // systems.
  std::string temporary = FolderOf(target) + "/.tw-payload-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return kWriteFailed;

  // The template is written from memory, or copied over the temporary file (same file: the
  // descriptor stays valid and the items are appended at its end), which takes the template's
  // permissions.
  int result = kWritten;
  if (m_templateBytes) {
    if (!WriteAll(fd, m_templateBytes->data(), m_templateBytes->size()) || fchmod(fd, m_templateMode) != 0)
      result = kWriteFailed;
  } else {
    CFileCopyOperation copy;
    copy.m_flags = CFileCopyOperation::FOF_FILESONLY | CFileCopyOperation::FOF_NOCONFIRMATION;
    copy.AddPath(CFileCopyOperation::kSources, m_templatePath);
    copy.AddPath(CFileCopyOperation::kTargets, CString(temporary.c_str()));
    if (copy.Run() != 0) result = kCopyFailed;
  }

  std::vector<uint8_t> buffer;
  for (PayloadItem& item : m_items) {
    if (result != kWritten) break;
    // The template may have been copied through another descriptor, which leaves this one at
    // position 0. Without the seek to the end the first item would overwrite the template.
    off_t position = lseek(fd, 0, SEEK_END);
    if (position < 0 || position > INT32_MAX) {
      result = kWriteFailed;  // the format holds 32-bit offsets only
      break;
    }
    item.offset = static_cast<int32_t>(position);
    try {
      buffer.resize(static_cast<size_t>(item.size));
      unsigned got = 0;
      if (item.stream) {
        got = item.stream->Read(buffer.data(), static_cast<unsigned>(item.size));
        // Scrambling depends on the item having a stream, while CPluginPayloadReader unscrambles
        // by the ending ".twq"; a stream item therefore needs such a name to be restored there.
        payload::ScrambleBytes(buffer.data(), got);
      } else {
        CFile file;
        if (!file.Open(item.file.str(), CFile::modeRead | CFile::shareDenyNone)) {
          result = kItemFileFailed;
          break;
        }
        got = file.Read(buffer.data(), static_cast<unsigned>(item.size));
      }
      // The directory records the bytes really written, should a source have shrunk meanwhile.
      item.size = static_cast<int32_t>(got);
      if (!WriteAll(fd, buffer.data(), got)) result = kWriteFailed;
    } catch (const std::exception&) {
      result = kWriteFailed;
    }
  }
  if (result == kWritten) {
    for (const PayloadItem& item : m_items) {
      const std::string& name = item.name.str();
      // The name's length follows the name because the directory is read backwards from the end of
      // the file. With a 1000-byte template and one 10-byte item named "mod.twq", the item is at
      // 1000, its entry takes 1010 to 1028, the count is at 1029 and the magic at 1033.
      if (name.size() > INT32_MAX || !WriteInt32(fd, item.offset) || !WriteInt32(fd, item.size) ||
          !WriteAll(fd, name.data(), name.size()) || !WriteInt32(fd, static_cast<int32_t>(name.size()))) {
        result = kWriteFailed;
        break;
      }
    }
  }
  if (result == kWritten &&
      (!WriteInt32(fd, static_cast<int32_t>(m_items.size())) || !WriteAll(fd, kPayloadMagic, 4) || fsync(fd) != 0))
    result = kWriteFailed;
  if (close(fd) != 0 && result == kWritten) result = kWriteFailed;
  // Rename replaces the target in one step, so other processes see either the old file or the
  // complete new one.
  if (result == kWritten && rename(temporary.c_str(), target.c_str()) != 0) result = kCopyFailed;
  if (result != kWritten) unlink(temporary.c_str());
  return result;
}
