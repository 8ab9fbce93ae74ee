#include "tools/schemfile/SchematicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "catalogue/PrimitiveFactory.h"
#include "editor/handle/TypeIds.h"
#include "editor/modulefile/Module.h"

#include "engine/runtime/BitmapPool.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"
#include "plugin/payload/PayloadScramble.h"
#include "plugin/payload/PluginPayload.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "plugin/payload/SchematicArchive.h"
#include "plugin/vst2/PluginStreamReader.h"
#include "plugin/vst2/SynthEngine.h"
#include "tools/schemfile/SchematicDump.h"

namespace {

constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};

bool StartsWith(const std::vector<uint8_t>& bytes, const void* prefix, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

// True when the file at path begins with the prefix (false when it cannot be read).
bool FileStartsWith(const std::string& path, const void* prefix, size_t size) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  std::vector<uint8_t> head(size);
  return file.Read(head.data(), static_cast<unsigned>(size)) == size && std::memcmp(head.data(), prefix, size) == 0;
}

bool EndsWith(const std::vector<uint8_t>& bytes, const void* suffix, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data() + bytes.size() - size, suffix, size) == 0;
}

// The stream's sections as twschem takes them: the schematic goes into the plug-in's own engine,
// the header's file version must be this build's, and the section being read is kept so that a
// failure can name it. Nothing process-wide is touched.
class CToolSections : public IPluginStreamSections {
 public:
  CToolSections(CSynthVst2Engine& engine, const std::string& path) : m_engine(engine), m_path(path) {}

  void HeaderRead(const CPluginHeader& header) override {
    if (header.fileVersion != GetFileFormatVersion())
      throw CSchematicFileError(FormatCLocale("wrong file version %d (this build reads %d)", header.fileVersion,
                                              GetFileFormatVersion()));
    section = "bitmap pool";
    m_engine.BeginLoad(nullptr, header, EmbeddedDllMap(), CString(m_path));
  }
  void LoadBitmapPool(CArchive& ar, int version) override {
    m_engine.LoadBitmapPool(ar, version);
    section = "root module";
  }
  void LoadRootModule(CArchive& ar, int version) override {
    m_engine.LoadRootModule(ar, version);
    section = "preset-manager path";
  }
  void PresetManagerPath(const std::vector<int32_t>& path) override {
    presetManagerPath = path;
    section = "delay-compensation path";
  }
  void DelayCompensationPath(const std::vector<int32_t>& path) override { delayCompensationPath = path; }

  const char* section = "plug-in header";
  std::vector<int32_t> presetManagerPath;
  std::vector<int32_t> delayCompensationPath;

 private:
  CSynthVst2Engine& m_engine;
  const std::string& m_path;
};

// True when the bytes begin with a plug-in header that reads through and names this build's file
// version: the mark of a plain plug-in stream.
bool HasCurrentPluginHeader(const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  CPluginHeader header;
  try {
    header.Read(ar);
  } catch (const std::exception&) {
    return false;
  }
  return header.fileVersion == GetFileFormatVersion();
}

bool IsEndOfFile(const std::exception& e) {
  auto* archive = dynamic_cast<const CArchiveException*>(&e);
  auto* file = dynamic_cast<const CFileException*>(&e);
  return (archive && archive->m_cause == CArchiveException::endOfFile) ||
         (file && file->m_cause == CFileException::endOfFile);
}


std::string PathText(const std::vector<int32_t>& path, CInstCustom* root) {
  if (path.empty()) return "none";
  std::string text = "path";
  for (size_t i = 0; i < path.size(); ++i) text += (i ? "," : " ") + std::to_string(path[i]);
  CInst* target = CSynthVst2Engine::ResolveIndexPath(root, path);
  return text + " -> " + (target ? DumpComponentLine(target) : std::string("no component"));
}

bool IsRawModuleFilePath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  CString extension(path.substr(dot));
  return extension.MakeLower() == ".rmo";
}

}  // namespace

bool IsModuleFilePath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  CString extension(path.substr(dot));
  extension.MakeLower();
  return extension == ".dav" || extension == ".rmo";
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.Close();
  } catch (const std::exception& e) {
    throw CSchematicFileError(e.what());
  }
}

CSchematicFile::CSchematicFile() = default;

CSchematicFile::~CSchematicFile() {
  m_record.reset();
  m_engine.reset();
  m_recordEngine.reset();  // its root module owns the record's module
}

// The kind is decided from the bytes, in this order:
//   1. ELF magic: an exported plug-in. Its payload (magic "TWVK" as the last four bytes) must hold
//      a schematic item; a bare template library has no payload.
//   2. "TWVK" as the last four bytes: a payload on its own (on a template that is no ELF image,
//      usually an empty one); it must hold a schematic item too.
//   3. "PK": a plug-in stream in its zip container.
//   4. Anything else is plain: a plug-in stream when it begins with a plug-in header of this
//      build's file version and loads as a stream; otherwise (or when it does not load as a stream
//      but does as a record) a bare component record. When neither loads, the reason given is the
//      stream's if the header was a plug-in header of this version, the record's otherwise.
// The schematic item of a payload is unscrambled and read like 3 and 4, as a stream only.
std::unique_ptr<CSchematicFile> CSchematicFile::Load(const std::string& path) { return LoadFile(path, false, true); }

std::unique_ptr<CSchematicFile> CSchematicFile::LoadForEditing(const std::string& path) {
  return LoadFile(path, true, true);
}

std::unique_ptr<CSchematicFile> CSchematicFile::LoadToShow(const std::string& path, bool asOpened) {
  return LoadFile(path, asOpened, false);
}

std::unique_ptr<CSchematicFile> CSchematicFile::MakeEmpty() {
  std::unique_ptr<CSchematicFile> file(new CSchematicFile());
  file->m_kind = SchematicFileKind::BareRecord;
  file->m_recordInEngine = true;
  file->m_recordEngine = std::make_unique<CSynth>();
  CInstCustom* holder = file->m_recordEngine->GetRootModule();
  CInst* made = CreatePrimitive(TypeIds::kPlainModule, file->m_recordEngine.get(), holder, 0, 0);
  file->m_recordModule = dynamic_cast<CInstCustom*>(made);
  if (!file->m_recordModule) {
    delete made;
    throw CSchematicFileError("no module can be made");
  }
  holder->GetContents()->AddChild(file->m_recordModule);
  return file;
}

std::unique_ptr<CSchematicFile> CSchematicFile::LoadFile(const std::string& path, bool forEditing, bool keepTemplate) {
  std::unique_ptr<CSchematicFile> file(new CSchematicFile());
  file->m_recordInEngine = forEditing;
  file->m_path = path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) file->m_mode = st.st_mode & 07777;
  // A plug-in only shown is read item by item from its payload directory, as the plug-in reads
  // itself: its template library (megabytes) stays on disk.
  if (!keepTemplate && !IsModuleFilePath(path) && FileStartsWith(path, kElfMagic, sizeof kElfMagic)) {
    file->LoadPayload(path, nullptr, SchematicFileKind::Plugin);
    return file;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) throw CSchematicFileError("cannot read the file");
  if (IsModuleFilePath(path))
    file->LoadModuleFile(bytes);
  else if (StartsWith(bytes, kElfMagic, sizeof kElfMagic))
    file->LoadPayload(path, &bytes, SchematicFileKind::Plugin);
  else if (EndsWith(bytes, kPayloadMagic, sizeof kPayloadMagic))
    file->LoadPayload(path, &bytes, SchematicFileKind::Payload);
  else if (StartsWith(bytes, "PK", 2))
    file->LoadStream(bytes);
  else
    file->LoadPlain(bytes);
  return file;
}

void CSchematicFile::LoadPayload(const std::string& path, std::vector<uint8_t>* bytes, SchematicFileKind kind) {
  m_kind = kind;
  std::vector<PayloadItem> items;
  try {
    items = CPluginPayloadReader::ReadDirectory(path);
  } catch (const std::exception&) {
    throw CSchematicFileError("damaged payload directory");
  }
  if (items.empty())
    throw CSchematicFileError(kind == SchematicFileKind::Plugin ? "no payload"
                                                                : "the payload holds no items");
  // The items are taken as stored, never loaded: a library item is kept as stored and no code of
  // the file runs. Without the bytes, the payload reader bounds each item by the file's length.
  uint64_t firstItem = UINT64_MAX;
  for (const PayloadItem& item : items) {
    firstItem = std::min<uint64_t>(firstItem, uint64_t(item.offset));
    if (bytes) {
      if (uint64_t(item.offset) + uint64_t(item.size) > bytes->size())
        throw CSchematicFileError("damaged payload directory");
      const uint8_t* start = bytes->data() + item.offset;
      m_items.push_back(StoredItem{item.name.str(), std::vector<uint8_t>(start, start + item.size)});
      continue;
    }
    try {
      m_items.push_back(StoredItem{item.name.str(), CPluginPayloadReader::ReadItemBytes(path, item)});
    } catch (const std::exception&) {
      throw CSchematicFileError("damaged payload directory");
    }
  }
  m_templateSize = firstItem;
  if (bytes) {
    m_template = std::move(*bytes);
    m_template.resize(static_cast<size_t>(firstItem));
    m_templateHeld = true;
  }
  // The plug-in reads the last non-empty schematic item of the directory; so does this.
  bool found = false;
  for (size_t i = m_items.size(); i-- > 0 && !found;) {
    if (PayloadNameEndsWith(CString(m_items[i].name), ".twq") && !m_items[i].bytes.empty()) {
      m_schematicItem = i;
      found = true;
    }
  }
  if (!found) throw CSchematicFileError("no schematic in the payload");
  std::vector<uint8_t> stream = m_items[m_schematicItem].bytes;
  payload::UnscrambleBytes(stream.data(), stream.size());
  LoadStream(stream);
  m_kind = kind;
}

void CSchematicFile::LoadPlain(const std::vector<uint8_t>& bytes) {
  std::string streamError;
  const bool pluginHeader = HasCurrentPluginHeader(bytes);
  if (pluginHeader) {
    try {
      LoadStream(bytes);
      return;
    } catch (const CSchematicFileError& e) {
      streamError = e.what();
      m_engine.reset();
      m_root = nullptr;
      m_header = CPluginHeader();
    }
  }
  try {
    LoadBareRecord(bytes);
  } catch (const CSchematicFileError&) {
    if (pluginHeader) throw CSchematicFileError(streamError);
    throw;
  }
}

void CSchematicFile::LoadStream(const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  m_streamInContainer = IsZipFile(&file);
  m_kind = m_streamInContainer ? SchematicFileKind::ContainerStream : SchematicFileKind::PlainStream;
  if (m_streamInContainer) {
    CSchematicArchive container(&file, true, false);
    if (container.LoadFailed()) throw CSchematicFileError("damaged container: " + container.LoadError());
    ReadStream(container.GetArchive());
  } else {
    CArchive ar(&file, CArchive::load);
    ReadStream(ar);
  }
}

void CSchematicFile::ReadStream(CArchive& ar) {
  m_engine = std::make_unique<CSynthVst2Engine>();
  CToolSections sections(*m_engine, m_path);
  try {
    ReadPluginStream(ar, m_header, sections);
  } catch (const CSchematicFileError&) {
    throw;
  } catch (const std::exception& e) {
    if (IsEndOfFile(e)) throw CSchematicFileError(std::string("truncated stream: it ends in its ") + sections.section);
    throw CSchematicFileError(std::string("damaged stream, in its ") + sections.section + ": " + e.what());
  }
  m_root = m_engine->GetRootModule();
  m_presetManagerPath = sections.presetManagerPath;
  m_delayCompensationPath = sections.delayCompensationPath;
  m_bytesAfterSchematic = ar.GetBytesLeft();
}

void CSchematicFile::LoadBareRecord(const std::vector<uint8_t>& bytes) {
  m_kind = SchematicFileKind::BareRecord;
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  const int version = GetFileFormatVersion();
  ar.SetFileVersion(version);
  CInstCustom* holder = nullptr;
  if (m_recordInEngine) {
    m_recordEngine = std::make_unique<CSynth>();
    m_recordEngine->SetSchematicPath(CString(m_path));
    holder = m_recordEngine->GetRootModule();
  }
  CInst* loaded = nullptr;
  try {
    loaded = LoadInst(ar, version, m_recordEngine.get(), holder);
  } catch (const std::exception& e) {
    if (IsEndOfFile(e)) throw CSchematicFileError("truncated component record");
    throw CSchematicFileError(e.what());
  }
  if (!loaded) throw CSchematicFileError("the file holds no known component");
  if (!holder) {
    m_record.reset(loaded);
  } else {
    m_recordModule = dynamic_cast<CInstCustom*>(loaded);
    if (!m_recordModule) {
      delete loaded;
      throw CSchematicFileError("the file holds no module");
    }
    holder->GetContents()->AddChild(m_recordModule);
  }
  if (ar.GetBytesLeft() != 0) throw CSchematicFileError("unexpected data after the schematic");
}

// A module file is read by the library module itself; for editing, a copy of its module goes into
// an engine of its own as a bare record's does.
void CSchematicFile::LoadModuleFile(const std::vector<uint8_t>& bytes) {
  m_kind = SchematicFileKind::ModuleFile;
  const size_t at = IsRawModuleFilePath(m_path) ? 4 : 0;
  if (bytes.size() >= at + 2) {
    int16_t version = 0;
    std::memcpy(&version, bytes.data() + at, sizeof version);
    m_moduleFileVersion = version;
  }
  m_moduleFile = std::make_unique<CModule>();
  if (!m_moduleFile->Load(CString(m_path))) {
    if (at == 0 && bytes.size() >= 2 &&
        (m_moduleFileVersion < CModule::kMinVersion || m_moduleFileVersion > CModule::kVersion))
      throw CSchematicFileError(FormatCLocale("module file version %d (this build reads %d to %d)",
                                              m_moduleFileVersion, CModule::kMinVersion, CModule::kVersion));
    throw CSchematicFileError("damaged module file, or one that holds no module");
  }
  if (!m_recordInEngine) return;
  m_recordEngine = std::make_unique<CSynth>();
  m_recordEngine->SetSchematicPath(CString(m_path));
  CInst* copy = CloneInst(m_moduleFile->GetInstance(), m_recordEngine->GetRootModule());
  m_recordModule = dynamic_cast<CInstCustom*>(copy);
  if (!m_recordModule) throw CSchematicFileError("the module file's module cannot be copied");
}

CInst* CSchematicFile::GetTop() const {
  if (m_record) return m_record.get();
  if (m_moduleFile && !m_recordModule) return m_moduleFile->GetInstance();
  return m_recordModule ? m_recordModule : m_root;
}

CInstCustom* CSchematicFile::GetEditedModule() const { return m_recordModule ? m_recordModule : m_root; }

CSynth* CSchematicFile::GetEngine() const {
  if (m_recordEngine) return m_recordEngine.get();
  return m_engine ? m_engine->GetSynth() : nullptr;
}

// --- Writing -----------------------------------------------------------------------------------

void CSchematicFile::Save(const std::string& path) const {
  switch (m_kind) {
    case SchematicFileKind::BareRecord: {
      CMemFile file;
      CArchive ar(&file, CArchive::store);
      ar.SetFileVersion(GetFileFormatVersion());
      GetTop()->Save(ar);
      ar.Close();
      WriteFileBytes(path, file.Bytes());
      return;
    }
    case SchematicFileKind::PlainStream:
    case SchematicFileKind::ContainerStream:
      WriteFileBytes(path, SaveStream());
      return;
    case SchematicFileKind::Payload:
    case SchematicFileKind::Plugin:
      SavePayload(path);
      return;
    case SchematicFileKind::ModuleFile:
      SaveModuleFile(path);
      return;
  }
}

// Unedited, the library module writes itself with the header it read; opened for editing, the
// edited copy is written under the name and tags of the file read.
void CSchematicFile::SaveModuleFile(const std::string& path) const {
  bool written = false;
  if (m_recordModule) {
    CModule edited(m_moduleFile->GetName(), m_recordModule);
    edited.Tags() = m_moduleFile->Tags();
    written = edited.SaveAs(CString(path));
  } else {
    written = m_moduleFile->SaveAs(CString(path));
  }
  if (!written) throw CSchematicFileError("cannot write the module file");
}

void CSchematicFile::SaveByRename(const std::string& path) const {
  const std::filesystem::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::string temporary = folder + "/.tw-save-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw CSchematicFileError(std::string("cannot make a temporary file beside it: ") + std::strerror(errno));
  close(fd);
  // The permissions the file will have: the replaced file's, a plug-in's own, or a new file's.
  mode_t mode = 0;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else if (m_kind == SchematicFileKind::Plugin || m_kind == SchematicFileKind::Payload) {
    mode = m_mode;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  try {
    Save(temporary);
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  if (chmod(temporary.c_str(), mode) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    throw CSchematicFileError(reason);
  }
}

// The stream as the export writes it, in the form it was read (container or plain). The header
// and the index paths are written as they were read.
std::vector<uint8_t> CSchematicFile::SaveStream() const {
  CMemFile stream;
  if (m_streamInContainer) {
    CSchematicArchive container(&stream, false, false);
    WriteStream(container.GetArchive());
    container.Close();
  } else {
    CArchive ar(&stream, CArchive::store);
    WriteStream(ar);
    ar.Close();
  }
  return stream.Bytes();
}

void CSchematicFile::WriteStream(CArchive& ar) const {
  CBitmapPool& pool = m_engine->GetSynth()->GetBitmapPool();
  ar.SetFileVersion(GetFileFormatVersion());
  m_header.Write(ar);
  pool.BeginSave();
  try {
    pool.Save(ar);
    m_root->Save(ar);
    WriteIndexPath(ar, m_presetManagerPath);
    WriteIndexPath(ar, m_delayCompensationPath);
  } catch (...) {
    pool.EndSave();
    throw;
  }
  pool.EndSave();
}

// The payload writer builds the file from the template bytes read and stream items; the file takes
// the permissions of the file read. Every item goes back under its name with its stored bytes. The
// writer scrambles every stream item, so each stored item is handed over unscrambled: the scramble
// of the unscrambled bytes is the stored bytes again, also for items stored plain. Only the
// schematic item gets new contents.
void CSchematicFile::SavePayload(const std::string& path) const {
  // A plug-in loaded only to be shown holds no template to write back.
  if (!m_templateHeld) throw CSchematicFileError("the plug-in was read without its template library");
  const std::vector<uint8_t> stream = SaveStream();
  CPluginPayload payload{CString(), CString(".")};
  payload.SetTemplateBytes(&m_template, m_mode);
  std::vector<std::unique_ptr<CMemFile>> sources;
  for (size_t i = 0; i < m_items.size(); ++i) {
    std::vector<uint8_t> bytes = i == m_schematicItem ? stream : m_items[i].bytes;
    if (i != m_schematicItem) payload::UnscrambleBytes(bytes.data(), bytes.size());
    sources.push_back(std::make_unique<CMemFile>(bytes.data(), bytes.size()));
    if (!payload.AddItem(sources.back().get(), CString(m_items[i].name))) {
      throw CSchematicFileError("payload item " + m_items[i].name + " is too large");
    }
  }
  const int result = payload.WriteToFile(CString(path));
  if (result != CPluginPayload::kWritten)
    throw CSchematicFileError(FormatCLocale("the payload writer failed (code %d)", result));
}

// --- Text --------------------------------------------------------------------------------------

std::string CSchematicFile::Dump(bool geometry) const {
  std::string out;
  const char* form = m_streamInContainer ? "in its container" : "plain";
  switch (m_kind) {
    case SchematicFileKind::ModuleFile: {
      CModule& m = *m_moduleFile;
      out += FormatCLocale("module file, %s form, version %d\n", IsRawModuleFilePath(m_path) ? "raw" : "versioned",
                           m_moduleFileVersion);
      out += "name: " + QuotedText(m.GetName().str()) + "\ntags:";
      for (const CString& tag : m.Tags()) out += " " + QuotedText(tag.str());
      out += "\nconnector types:";
      for (int32_t type : m.GetConnectorTypes()) out += FormatCLocale(" %d", type);
      out += FormatCLocale("\nfront panel: %s\nsize: %g,%g\nhelp: ", m.HasFrontPanel() ? "yes" : "no",
                           static_cast<double>(m.GetWidth(1.0f)), static_cast<double>(m.GetHeight(1.0f)));
      out += QuotedText(m.GetHelpText().str()) + "\nschematic:\n";
      break;
    }
    case SchematicFileKind::BareRecord:
      out += "component record\n";
      break;
    case SchematicFileKind::PlainStream:
    case SchematicFileKind::ContainerStream:
      out += std::string("plug-in schematic stream, ") + form + "\n";
      break;
    case SchematicFileKind::Payload:
    case SchematicFileKind::Plugin:
      out += FormatCLocale("%s: template of %zu bytes, %zu payload item(s), schematic item ",
                           m_kind == SchematicFileKind::Plugin ? "exported plug-in" : "payload",
                           static_cast<size_t>(m_templateSize), m_items.size()) +
             QuotedText(m_items[m_schematicItem].name) +
             FormatCLocale(" (%zu bytes, %s)\n", m_items[m_schematicItem].bytes.size(), form);
      break;
  }
  if (m_kind != SchematicFileKind::BareRecord && m_kind != SchematicFileKind::ModuleFile) {
    out += DumpPluginHeader(m_header);
    out += FormatCLocale("bitmap pool: %d bitmap(s)\n", m_engine->GetSynth()->GetBitmapPool().GetCount());
    out += "preset manager: " + PathText(m_presetManagerPath, m_root) + "\n";
    out += "delay compensation: " + PathText(m_delayCompensationPath, m_root) + "\n";
    if (m_bytesAfterSchematic != 0)
      out += FormatCLocale("data after the schematic: %llu bytes, unread\n",
                           static_cast<unsigned long long>(m_bytesAfterSchematic));
    out += "schematic:\n";
  }
  return out + DumpSchematic(GetTop(), geometry);
}
