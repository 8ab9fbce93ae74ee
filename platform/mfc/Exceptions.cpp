/*
 * Builds the message texts for file and archive failures and throws the text exception for
 * corrupted data.
 */
#include "platform/mfc/Exceptions.h"

#include <cstring>

CFileException::CFileException(int cause, int osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
  // Composed here because what() is noexcept and returns a pointer into m_text. Cause 2 with
  // ENOENT and name a.txt gives "file error 2 (No such file or directory): a.txt".
  m_text = "file error " + std::to_string(cause);
  if (osError) m_text += std::string(" (") + std::strerror(osError) + ")";
  if (!m_strFileName.empty()) m_text += ": " + m_strFileName;
}

CArchiveException::CArchiveException(int cause) : m_cause(cause) {}

const char* CArchiveException::what() const noexcept {
  switch (m_cause) {
    case readOnly: return "archive: write to a loading archive";
    case endOfFile: return "archive: unexpected end of file";
    case writeOnly: return "archive: read from a storing archive";
    case badIndex: return "archive: bad index";
    case badClass: return "archive: bad class";
    case badSchema: return "archive: bad schema";
    default: return "archive: error";
  }
}

void ThrowFileCorrupted() { throw CTextException("File corrupted!"); }
