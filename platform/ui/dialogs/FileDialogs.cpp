/*
 * Asks for a file or folder path through a replaceable backend, with zenity as the default when
 * none is set. The default backend turns the request into command-line arguments, runs the
 * program, converts its UTF-8 answer to code page 1252 and adds a default extension where one
 * applies. FileDialogRecorder puts itself in place for its lifetime, notes the requests and
 * replays queued answers in order. Recorders must be destroyed in the reverse order of their
 * creation, because each restores the backend it replaced.
 */
#include "platform/ui/dialogs/FileDialogs.h"

#include <atomic>

#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ZenityRunner.h"

namespace {

// Splits at a separator character, keeping empty pieces.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  // The result has at least one piece: "a|b|" gives "a", "b" and an empty third.
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t hit = text.find(separator, start);
    pieces.push_back(text.substr(start, hit == std::string::npos ? std::string::npos : hit - start));
    if (hit == std::string::npos) return pieces;
    start = hit + 1;
  }
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

class ZenityFileBackend : public IFileDialogBackend {
 public:
  std::optional<std::string> Show(const FileDialogRequest& request) override {
    // A dialog that cannot open says why, rather than answering as if the user had cancelled.
    std::string failure;
    std::optional<std::string> answer = RunZenity(ZenityFileDialogArgs(request), &failure);
    if (!failure.empty()) ShowMessageBox(CString(failure.c_str()), "File dialog", MB_OK | MB_ICONERROR);
    // An empty answer counts as no choice.
    if (!answer || answer->empty()) return std::nullopt;
    return ApplyDefaultExtension(Utf8ToCp1252(*answer), request);
  }
};

ZenityFileBackend g_zenityBackend;
// Null stands for the zenity backend. The pointer is not owned, so a backend must outlive its time
// here and any Show still running on it.
std::atomic<IFileDialogBackend*> g_fileDialogBackend{nullptr};

IFileDialogBackend* CurrentFileDialogBackend() {
  IFileDialogBackend* b = g_fileDialogBackend.load();
  return b ? b : &g_zenityBackend;
}

}  // namespace

IFileDialogBackend* SetFileDialogBackend(IFileDialogBackend* backend) { return g_fileDialogBackend.exchange(backend); }

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) { return CurrentFileDialogBackend()->Show(request); }

std::vector<std::string> ZenityFileDialogArgs(const FileDialogRequest& request) {
  std::vector<std::string> args{"--file-selection"};
  if (!request.title.empty()) args.push_back("--title=" + Cp1252ToUtf8(request.title));
  std::string start = request.initialFolder;
  // Without the slash, "/data" and "x.txt" would join as "/datax.txt".
  if (!start.empty() && start.back() != '/') start += '/';
  if (request.kind == FileDialogKind::Folder) {
    args.push_back("--directory");
    if (!start.empty()) args.push_back("--filename=" + Cp1252ToUtf8(start));
    return args;
  }
  // zenity takes a name after the folder; a bare folder (ending in '/') just opens there.
  if (!start.empty() || !request.fileName.empty()) args.push_back("--filename=" + Cp1252ToUtf8(start + request.fileName));
  if (request.kind == FileDialogKind::Save) {
    args.push_back("--save");
    if (request.flags & OFN_OVERWRITEPROMPT) args.push_back("--confirm-overwrite");
  }
  // "Desc|p1;p2|..." becomes one "--file-filter=Desc | p1 p2" per pair.
  const std::vector<std::string> fields = SplitAt(request.filter, '|');
  // Fields are taken in pairs and an unpaired last one is ignored: "Text|*.txt;*.log|" has three
  // fields and yields the single filter "Text | *.txt *.log". A pair without patterns is dropped;
  // one without a description shows its patterns instead.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string description = Trimmed(fields[i]);
    std::string patterns;
    for (const std::string& pattern : SplitAt(fields[i + 1], ';')) {
      const std::string p = Trimmed(pattern);
      if (p.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += p;
    }
    if (patterns.empty()) continue;
    args.push_back("--file-filter=" + Cp1252ToUtf8(description.empty() ? patterns : description) + " | " +
                   Cp1252ToUtf8(patterns));
  }
  return args;
}

std::string ApplyDefaultExtension(const std::string& path, const FileDialogRequest& request) {
  if (request.kind != FileDialogKind::Save || request.defaultExtension.empty()) return path;
  // Only the name after the last slash is searched for a dot, so "/v1.2/report" with extension
  // "txt" becomes "/v1.2/report.txt", while "report.old" stays as it is.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + request.defaultExtension;
}

FileDialogRecorder::FileDialogRecorder() : m_previous(SetFileDialogBackend(this)) {}
FileDialogRecorder::~FileDialogRecorder() { SetFileDialogBackend(m_previous); }

std::optional<std::string> FileDialogRecorder::Show(const FileDialogRequest& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.push_back(request);
  // An empty queue answers like a cancelled dialog.
  if (m_answers.empty()) return std::nullopt;
  std::optional<std::string> answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void FileDialogRecorder::QueueAnswer(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(std::move(path));
}

std::vector<FileDialogRequest> FileDialogRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy made under the lock, which later calls to Show do not change.
  return m_requests;
}
