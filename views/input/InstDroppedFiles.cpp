/*
 * Handles file-drag events for one area of a panel and answers pulls from the state they leave
 * behind. A drag that enters the area, or a drop inside it, has its paths filtered; if some pass,
 * the list is stored, and the position and the over state follow. Later moves within the area
 * update just the position. Fields are set before their outputs fire, so a receiver that pulls
 * during the trigger reads the new value. When the filter accepts nothing, the event is treated as
 * lying outside the area.
 */
#include "views/input/InstDroppedFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "views/input/InstMouseEvents.h"
#include "views/base/InstViewBase.h"

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimSpace(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Pieces separated by commas or CR LF pairs, each trimmed; empty pieces are dropped.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> pieces;
  std::string current;
  auto flush = [&] {
    std::string piece = TrimSpace(current);
    if (!piece.empty()) pieces.push_back(piece);
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',') {
      flush();
    } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      flush();
      ++i;
    } else {
      // A CR or LF outside a pair stays in the piece; trimming removes it at the ends only.
      current += text[i];
    }
  }
  // The last piece has no separator behind it to flush it.
  flush();
  return pieces;
}

// Tests only whether the path names an existing folder; nothing is opened.
bool IsExistingFolder(const CString& path) {
  // The overload with an error code does not throw, so a missing or unreadable path simply counts
  // as no folder.
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(std::string(path.GetString())), error);
}

// From the last full stop of the whole path to its end, lower-cased; empty without one.
std::string ExtensionOf(const CString& path) {
  const std::string s(path.GetString());
  const size_t dot = s.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(s.substr(dot));
}

}  // namespace

CInstMouseDropFiles::CInstMouseDropFiles(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstMouseDropFiles::~CInstMouseDropFiles() = default;

bool CInstMouseDropFiles::R2L_GetBoolean(TriggerId, int i) { return i == MouseDropFilesPins::Out::kOver && m_over; }
float CInstMouseDropFiles::R2L_GetFloat(TriggerId, int i) {
  if (i == MouseDropFilesPins::Out::kX) return m_x;
  if (i == MouseDropFilesPins::Out::kY) return m_y;
  return 0.0f;
}
StringArray* CInstMouseDropFiles::R2L_GetStringArray(TriggerId, int i) {
  return i == MouseDropFilesPins::Out::kFiles ? &m_files : nullptr;
}

CString CInstMouseDropFiles::NormalizeExtension(const CString& piece) {
  static const std::string kDeleted = " <>|\\/.*?\";,:";
  std::string s(piece.GetString());
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return kDeleted.find(c) != std::string::npos; }), s.end());
  return CString(("." + s).c_str());
}

// List and file extension are both lower-cased before the comparison: the list "*.WAV, .mp3"
// becomes ".wav" and ".mp3", and "Kick.WAV" is looked up as ".wav" and passes.
std::vector<CString> CInstMouseDropFiles::FilterFiles(TriggerId id, const CGuiMouseEvent& event) {
  namespace In = MouseDropFilesPins::In;
  std::vector<CString> result;
  if (event.droppedFiles.empty()) return result;
  CConnectorIn* foldersIn = GetInput(In::kAcceptFolders);
  CConnectorIn* listIn = GetInput(In::kExtensions);
  const bool acceptFolders = foldersIn && foldersIn->GetBoolean(id);
  const std::string list = Lower(TrimSpace(listIn ? std::string(listIn->GetString(id).GetString()) : std::string()));
  // An empty list lets every file through, but folders still need the accept input.
  if (list.empty()) {
    for (const CString& file : event.droppedFiles)
      if (acceptFolders || !IsExistingFolder(file)) result.push_back(file);
  } else {
    std::vector<std::string> extensions;
    for (const std::string& piece : SplitList(list))
      extensions.push_back(NormalizeExtension(CString(piece.c_str())).GetString());
    for (const CString& file : event.droppedFiles) {
      // An accepted folder passes whatever it is called; the extension list is not consulted for
      // it.
      if (acceptFolders && IsExistingFolder(file)) {
        result.push_back(file);
        continue;
      }
      const std::string extension = ExtensionOf(file);
      if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) result.push_back(file);
    }
  }
  if (!result.empty()) {
    CConnectorIn* mostIn = GetInput(In::kMostFiles);
    const int32_t most = mostIn ? mostIn->GetInt(id) : 0;
    // Zero, a negative count or a missing input means one file. With a count of 3 and five
    // accepted paths, the first three remain.
    const size_t limit = most > 1 ? static_cast<size_t>(most) : 1;
    if (result.size() > limit) result.resize(limit);
  }
  return result;
}

void CInstMouseDropFiles::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  namespace In = MouseDropFilesPins::In;
  namespace Out = MouseDropFilesPins::Out;
  if (!event) return;
  const int kind = event->kind;
  if (kind != GMEK_FilesDragOver && kind != GMEK_FilesLeft && kind != GMEK_FilesDropped) return;
  bool inside = false;
  if (kind != GMEK_FilesLeft) {
    CConnectorIn* areaIn = GetInput(In::kArea);
    if (const AreaValue* area = areaIn ? areaIn->R2L_GetArea(id) : nullptr)
      inside = mouseinput::Inside(*area, event->position.X, event->position.Y);
  }
  const TriggerId fired = NewTriggerId();
  // While the over state is set, moves skip the filter and its folder tests on disk, and the
  // stored list stays. A drag that was refused leaves the state clear, so it is filtered again on
  // each move inside.
  if (inside && (!m_over || kind == GMEK_FilesDropped)) {
    std::vector<CString> files = FilterFiles(id, *event);
    if (files.empty()) {
      inside = false;
    } else {
      m_files = std::move(files);
      mouseinput::Fire(this, Out::kFiles, fired);
    }
  }
  if (inside) {
    m_x = event->position.X;
    m_y = event->position.Y;
    mouseinput::Fire(this, Out::kX, fired);
    mouseinput::Fire(this, Out::kY, fired);
    if (kind == GMEK_FilesDropped) {
      // Fires after the files and the position, so that a receiver reacting to the drop finds both
      // up to date. The over state ends afterwards.
      mouseinput::Fire(this, Out::kDropped, fired);
      if (m_over) {
        m_over = 0;
        mouseinput::Fire(this, Out::kOver, fired);
      }
    } else if (!m_over) {
      m_over = 1;
      mouseinput::Fire(this, Out::kOver, fired);
    }
    event->handled = true;
  } else if (m_over) {
    m_over = 0;
    mouseinput::Fire(this, Out::kOver, fired);
    event->handled = true;
  }
}
