#pragma once
// The file and folder dialog service, shaped like the message-box one. One backend answers every
// dialog: a scripted recorder in tests; with a display and the zenity program, its file or
// directory selection run while the UI loop keeps turning. Where it cannot open (no display, no
// zenity, the program failed) a message box says why and the dialog answers as cancelled. Texts in requests and answers are ANSI (Windows-1252); the zenity backend converts them
// to UTF-8 and back at its edge. A chosen path is only handed back, never opened or run.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Flags of the platform's file dialogs that the service honours.
enum : unsigned {
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_ENABLESIZING = 0x800000,
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string title;
  // Description and pattern pairs, each followed by '|' ("Text|*.txt|All|*.*|"); patterns of a
  // pair are separated by ';'. Unused for folders.
  std::string filter;
  std::string fileName;          // proposed name (open and save)
  std::string initialFolder;     // empty: the backend's choice
  std::string defaultExtension;  // without a dot; added to a saved name that has none
  unsigned flags = 0;
};

class IFileDialogBackend {
 public:
  virtual ~IFileDialogBackend() = default;
  // The chosen path; nullopt when the dialog was cancelled.
  virtual std::optional<std::string> Show(const FileDialogRequest& request) = 0;
};

// Installs a backend (null restores the default) and returns the previous one.
IFileDialogBackend* SetFileDialogBackend(IFileDialogBackend* backend);

// Runs the modal dialog; nullopt on Cancel.
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);

// The zenity arguments for a request (UTF-8): file selection with title, proposed name in the
// initial folder, one filter per pair and, when saving, the overwrite question; or the directory
// selection.
std::vector<std::string> ZenityFileDialogArgs(const FileDialogRequest& request);
// A saved name without an extension gets the default one (as the platform's dialog adds it).
std::string ApplyDefaultExtension(const std::string& path, const FileDialogRequest& request);

// Test backend: records every request and answers from a script (then Cancel).
class FileDialogRecorder : public IFileDialogBackend {
 public:
  FileDialogRecorder();
  ~FileDialogRecorder() override;
  std::optional<std::string> Show(const FileDialogRequest& request) override;
  // A path to answer with (OK), or nullopt for Cancel.
  void QueueAnswer(std::optional<std::string> path);
  std::vector<FileDialogRequest> Requests() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<FileDialogRequest> m_requests;
  std::deque<std::optional<std::string>> m_answers;
  IFileDialogBackend* m_previous;
};
