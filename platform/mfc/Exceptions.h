#pragma once
// Exceptions of the platform's file and archive classes, and the plain text exception that the
// system throws for low-level failures such as "File corrupted!".
#include <stdexcept>
#include <string>

class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "CException"; }
};

class CFileException : public CException {
 public:
  enum Cause { none = 0, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
               invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
               lockViolation, diskFull, endOfFile };
  explicit CFileException(int cause = none, int osError = 0, std::string fileName = std::string());
  const char* what() const noexcept override { return m_text.c_str(); }
  int m_cause;
  int m_lOsError;
  std::string m_strFileName;
 private:
  std::string m_text;
};

class CArchiveException : public CException {
 public:
  enum Cause { none = 0, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none);
  const char* what() const noexcept override;
  int m_cause;
};

// A failure described by a text, thrown by value and caught by the caller that can recover.
class CTextException : public std::runtime_error {
 public:
  explicit CTextException(const std::string& text) : std::runtime_error(text) {}
};

// Throws CTextException("File corrupted!").
[[noreturn]] void ThrowFileCorrupted();
