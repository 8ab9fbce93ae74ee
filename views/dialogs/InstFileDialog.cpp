/*
 * Runs the file and folder dialogs from their input texts and passes the chosen path on as a state
 * record. Each open trigger gathers its settings into a FileDialogRequest, shows the dialog and
 * ends in Finish, which records the path or reports a cancel. The path member changes in
 * SetStateData, when a record comes back, and not in the trigger handler. The helpers at the top
 * normalise the filter text, derive a default extension from it and resolve relative folders.
 */
#include "views/dialogs/InstFileDialog.h"

#include <cstring>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/PathParts.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/FileDialogs.h"

namespace {

constexpr const char* kAllFilesFilter = "All files (*.*)|*.*|";
constexpr unsigned kDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;  // 0x800006

// The trimmed field before the first '|'; the rest stays in text.
CString TakeField(CString& text) {
  const int bar = text.Find('|');
  CString field = bar < 0 ? text : text.Left(bar);
  // Without a bar the whole text is the field and the rest becomes empty, which is what ends the
  // loops of the callers.
  text = bar < 0 ? CString() : text.Mid(bar + 1);
  field.Trim();
  return field;
}

bool Begins(const CString& text, const char* prefix) {
  return std::strncmp(text.GetString(), prefix, std::strlen(prefix)) == 0;
}

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':';  // a drive letter, as stored on Windows
}

// base + '/' + relative with "." dropped and ".." removing the part before it; empty when ".."
// climbs above the base's root or the base is empty (a relative path is never rooted at '/').
std::string AbsoluteAgainst(const std::string& base, const std::string& relative) {
  if (base.empty()) return std::string();
  std::vector<std::string> parts;
  // A base without a leading '/' gets none in the result either, so that a drive letter stays in
  // front.
  const bool rooted = base[0] == '/';
  for (const std::string* source : {&base, &relative}) {
    for (const std::string& part : SplitPathParts(*source)) {
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (parts.empty()) return std::string();
        parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}

// The folder part of a path (up to its last separator); empty when it has none.
std::string FolderPart(const std::string& path) {
  // The separator is kept: "a/b.wav" gives "a/", while "b.wav" gives an empty text.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CString BuildDialogFilter(const CString& text) {
  CString rest = text;
  CString result;
  // Each pass takes one or two fields. ".wav|Text|txt" first yields "*.wav|*.wav|", as a
  // description that is itself a pattern serves as both, and then "Text|*.txt|".
  while (!rest.IsEmpty()) {
    CString description = TakeField(rest);
    if (Begins(description, ".")) description = "*" + description;
    CString pattern;
    if (Begins(description, "*.")) {
      pattern = description;
    } else {
      pattern = TakeField(rest);
      // A description left without a pattern is dropped but the pairs before it are kept, so
      // "Text" alone gives an empty filter.
      if (pattern.IsEmpty()) return result;
      if (Begins(pattern, ".")) pattern = "*" + pattern;
      // Bare extensions gain their prefix here; a lone "*" becomes "*.*".
      if (!Begins(pattern, "*.")) pattern = "*." + pattern;
    }
    result += description + "|" + pattern + "|";
  }
  return result;
}

CString DialogFilterDefaultExtension(const CString& filter) {
  CString rest = filter;
  while (!rest.IsEmpty()) {
    TakeField(rest);  // description
    const CString pattern = TakeField(rest);
    // An all-files pair names no extension, so the search goes on to the next pair.
    if (!Begins(pattern, "*.") || Begins(pattern, "*.*")) continue;
    const int semicolon = pattern.Find(';');
    CString first = semicolon < 0 ? pattern : pattern.Left(semicolon);
    first.Trim();
    return first.GetLength() > 2 ? first.Mid(2) : CString();
  }
  return CString();
}

// --- Shared ----------------------------------------------------------------------------------

CInstPathDialogBase::CInstPathDialogBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

bool CInstPathDialogBase::TriggerOnLinkChange(int) { return false; }

void CInstPathDialogBase::SetStateData(CStateData* state) {
  // The cast is to the shared base record, so file and folder records both pass; null or another
  // kind of state changes nothing and fires nothing.
  const auto* record = dynamic_cast<const CPathStateData*>(state);
  if (!record) return;
  m_path = record->GetPath();
  GetOutputAt(FileDialogPins::Out::kPath)->Trigger(NewTriggerId());
}

CString CInstPathDialogBase::R2L_GetString(TriggerId, int) { return m_path; }

CString CInstPathDialogBase::LinkedText(int input, TriggerId id, const char* fallback) {
  CConnectorIn* in = GetInput(input);
  if (in && in->HasLinks()) return in->GetString(id);
  return fallback;
}

CString CInstPathDialogBase::InitialFolder(int input, TriggerId id) {
  CConnectorIn* in = GetInput(input);
  const bool linked = in && in->HasLinks();
  std::string path = linked ? in->GetString(id).GetString() : std::string();
  IEngineServices* engine = GetEngine();
  if (!engine) return path.c_str();
  const std::string schematicFolder = engine->GetSchematicFolder().GetString();
  if (!path.empty() && !IsAbsolutePath(path)) path = AbsoluteAgainst(schematicFolder, path);
  // This also catches a relative path that climbed too far and came back empty. With schematic
  // folder "/home/me", a linked "samples" becomes "/home/me/samples" and stays, a linked empty
  // text becomes "/home/me", and an unlinked input stays empty.
  if (FolderPart(path).empty() && linked) path = schematicFolder;
  return path.c_str();
}

// Both callers pass null as the record on cancel, where the delete does nothing; on OK the record
// is handed over and must not be used afterwards. The FileDialogPins output numbers serve the
// folder dialog too, so the two Out enums have to stay in step.
void CInstPathDialogBase::Finish(bool ok, CStateData* record) {
  if (ok) {
    RecordStateForUndo(record);
    GetOutputAt(FileDialogPins::Out::kOk)->Trigger(NewTriggerId());
  } else {
    delete record;
    GetOutputAt(FileDialogPins::Out::kCancel)->Trigger(NewTriggerId());
  }
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
}

// --- File dialog -----------------------------------------------------------------------------

CInstFileDialog::CInstFileDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPathDialogBase(typeId, synth, parent, x, y) {}
CStateData* CInstFileDialog::GetStateData() { return new CFileDialogStateData(m_path); }

void CInstFileDialog::L2R_TriggerId(TriggerId id, int i) {
  namespace In = FileDialogPins::In;
  if (i != In::kOpen) return;
  // The order matters: the filter supplies the missing extension, and the extension the missing
  // file name. With only the filter "Text|txt" linked, the extension is "txt" and the name
  // "filename.txt".
  CString filter = BuildDialogFilter(LinkedText(In::kFilter, id, ""));
  if (filter.IsEmpty()) filter = kAllFilesFilter;
  CString extension = LinkedText(In::kExtension, id, "");
  if (extension.IsEmpty()) extension = DialogFilterDefaultExtension(filter);
  // Drops a leading pattern or dot, so "*.wav" and ".wav" both give "wav".
  extension.TrimLeft("|.*?");
  // The temporary text behind the fallback pointer lives until the call has returned, and
  // LinkedText answers with its own CString.
  const CString fileName = LinkedText(In::kFileName, id, ("filename." + extension).GetString());
  CConnectorIn* mode = GetInput(In::kOpenMode);
  // An unlinked mode input means an open dialog; a linked 0 asks for a save dialog.
  const bool open = !mode->HasLinks() || mode->GetInt(id) != 0;
  CString title = LinkedText(In::kTitle, id, "");
  if (title.IsEmpty()) title = "Choose File";

  FileDialogRequest request;
  request.kind = open ? FileDialogKind::Open : FileDialogKind::Save;
  request.title = title.GetString();
  request.filter = filter.GetString();
  request.fileName = fileName.GetString();
  request.initialFolder = InitialFolder(In::kFolder, id).GetString();
  request.defaultExtension = extension.GetString();
  request.flags = kDialogFlags;
  const std::optional<std::string> chosen = ShowFileDialog(request);
  Finish(chosen.has_value(), chosen ? new CFileDialogStateData(chosen->c_str()) : nullptr);
}

// --- Folder dialog ---------------------------------------------------------------------------

CInstFolderDialog::CInstFolderDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPathDialogBase(typeId, synth, parent, x, y) {}
CStateData* CInstFolderDialog::GetStateData() { return new CFolderDialogStateData(m_path); }

// Takes the same path as the file dialog with fewer settings: a folder has no filter, file name or
// extension.
void CInstFolderDialog::L2R_TriggerId(TriggerId id, int i) {
  namespace In = FolderDialogPins::In;
  if (i != In::kOpen) return;
  CString title = LinkedText(In::kTitle, id, "");
  if (title.IsEmpty()) title = "Choose Folder";
  FileDialogRequest request;
  request.kind = FileDialogKind::Folder;
  request.title = title.GetString();
  request.initialFolder = InitialFolder(In::kFolder, id).GetString();
  request.flags = kDialogFlags;
  const std::optional<std::string> chosen = ShowFileDialog(request);
  Finish(chosen.has_value(), chosen ? new CFolderDialogStateData(chosen->c_str()) : nullptr);
}
