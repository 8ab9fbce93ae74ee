/*
 * Works out where the recovery copy of a file's work lies and writes, finds or removes it there.
 * The path is fixed by the constructor or Rebind and used by the other methods; with no settings
 * store it is empty, and then nothing exists, is saved or is removed.
 */
#include "tools/twedit/RecoveryCopy.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/registry/Registry.h"

namespace {

// One name for each file: its own name (letters, digits, '.', '-', '_' kept) and a hash of its
// absolute path, so that two files of one name do not share a copy.
std::string CopyName(const std::string& file) {
  if (file.empty()) return "new module.rec";
  std::error_code error;
  // Normalised, so "a/../b.rec" and "b.rec" share one copy.
  std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
  if (error) absolute = file;
  std::string name;
  for (char c : std::filesystem::path(absolute).filename().string())
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
  char hash[24];
  // Sixteen hex digits and the end mark fit the 24 characters; "my file.rec" becomes
  // "my_file.rec-", the digits and ".rec".
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(absolute));
  return name + "-" + hash + ".rec";
}

}  // namespace

RecoveryCopy::RecoveryCopy(const std::string& file, std::function<void(const std::string&)> write)
    : m_write(std::move(write)) {
  Rebind(file);
}

std::string RecoveryCopy::Folder() {
  const std::string store = GetRegistryStorePath();
  if (store.empty()) return std::string();
  return std::filesystem::path(store).parent_path().append("Recovery").string();
}

// Changes the path only; a copy under the old name stays unless it is discarded first.
void RecoveryCopy::Rebind(const std::string& file) {
  const std::string folder = Folder();
  m_path = folder.empty() ? std::string() : folder + "/" + CopyName(file);
}

bool RecoveryCopy::Exists() const {
  std::error_code error;
  return !m_path.empty() && std::filesystem::is_regular_file(m_path, error);
}

bool RecoveryCopy::SaveRecoveryCopy() {
  if (m_path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), error);
  if (error) return false;
  // A failed write is answered with false, so the exception does not reach the caller.
  try {
    m_write(m_path);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void RecoveryCopy::DiscardRecoveryCopy() {
  std::error_code error;
  if (!m_path.empty()) std::filesystem::remove(m_path, error);
}
