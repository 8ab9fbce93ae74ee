/*
 * Holds one module component outside any schematic and moves it between a file, memory and a
 * schematic. Reading picks one of two parsers by the file extension; the component either one
 * yields then has its links refreshed and its descriptive information collected. Methods that need
 * the component read it again from the stored path after it has been released, so that path and
 * the failure mark decide whether it can come back. Writing builds the whole file in memory before
 * the target is replaced. Placing clones the held component, which stays here for further
 * insertions.
 */
#include "editor/modulefile/Module.h"

#include <exception>

#include "editor/modulefile/ReplaceFile.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/panels/InstProperty.h"
#include "engine/runtime/BitmapPool.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

namespace {

// Bitmap components store their pictures inline while this lives: module files carry no pool.
class CNoPoolRefsScope {
 public:
  // Keeps the earlier setting instead of assuming it was on, so nested scopes unwind correctly and
  // an exception thrown while saving still restores it.
  CNoPoolRefsScope() : m_was(BitmapPoolRefsAllowed()) { SetBitmapPoolRefsAllowed(false); }
  ~CNoPoolRefsScope() { SetBitmapPoolRefsAllowed(m_was); }
  CNoPoolRefsScope(const CNoPoolRefsScope&) = delete;
  CNoPoolRefsScope& operator=(const CNoPoolRefsScope&) = delete;

 private:
  bool m_was;
};

// The raw form is told by the extension alone, in any letter case.
bool IsRawModulePath(const CString& path) {
  // A dot in a folder name does no harm: "/lib.rmo/Bass" yields ".rmo/bass", which does not match.
  const int dot = path.ReverseFind('.');
  if (dot < 0) return false;
  CString extension = path.Mid(dot);
  return extension.MakeLower() == ".rmo";
}

// A count or length read from a file, refused when negative or when the bytes left cannot hold
// that many elements of the smallest size they take.
int32_t ReadCount(CArchive& ar, uint64_t minElementSize) {
  int32_t count = 0;
  ar >> count;
  if (count < 0) throw CArchiveException(CArchiveException::badIndex);
  // Checked before the caller sizes a vector, so a damaged count cannot claim huge memory: 1000000
  // connector types need 4000000 bytes still unread.
  ar.CheckAvailable(static_cast<uint64_t>(count), minElementSize);
  return count;
}

}  // namespace

CModule::CModule() = default;

CModule::CModule(const CString& name, CInst* component) : m_name(name) {
  // An object built from null or from another kind of component has only its name; with no path,
  // EnsureInstance cannot supply a module.
  if (!component || !component->IsModule()) return;
  CInst* copy = nullptr;
  {
    CNoPoolRefsScope noPool;
    copy = CloneInst(component, nullptr);
  }
  m_instance = dynamic_cast<CInstCustom*>(copy);
  if (!m_instance) {
    delete copy;
    return;
  }
  m_instance->SetPosition(0, 0);
  UpdateWirelessOutsRecursive(m_instance);
  m_instance->RefreshLinks();
}

CModule::~CModule() {
  delete m_instance;
  delete m_preview;
}

// --- Reading -----------------------------------------------------------------------------------

bool CModule::Load(const CString& path) {
  // The old component goes before any check, so a failed Load leaves none, and pointers taken from
  // GetInstance are invalid after this call.
  delete m_instance;
  m_instance = nullptr;
  if (path.IsEmpty() || m_loadFailed) return false;
  std::vector<uint8_t> bytes;
  // A file that cannot be read does not set the failure mark, so a later call may try again.
  if (!ReadWholeFile(path.str(), bytes)) return false;
  const bool read = IsRawModulePath(path) ? ReadRaw(bytes) : ReadVersioned(bytes);
  if (!read) {
    m_loadFailed = true;
    return false;
  }
  // Taken only on success; after an unreadable file the earlier path stays, and EnsureInstance can
  // still read that one.
  m_path = path;
  m_instance->RefreshLinks();
  UpdateWirelessOutsRecursive(m_instance);
  m_instance->RefreshLinks();
  UpdateInfo(false);
  return true;
}

// The header is read into locals and taken only when the module record reads too, so that a
// refused file leaves the object's information as it was.
bool CModule::ReadVersioned(const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  CInst* loaded = nullptr;
  try {
    int16_t version = 0;
    ar >> version;
    if (version < kMinVersion || version > kVersion) return false;
    CString name;
    ar >> name;
    const int32_t extra = ReadCount(ar, 1);
    ar.Seek(extra, CFile::current);
    std::vector<int32_t> types(static_cast<size_t>(ReadCount(ar, 4)));
    // In a version 145 file a stored 7 becomes 6, while 5 stays 5.
    for (int32_t& type : types) {
      ar >> type;
      // Older files numbered the types above 5 one higher.
      if (version < 146 && type > 5) --type;
    }
    uint8_t flag = 0;
    ar >> flag;
    if (version < 156) ar >> flag >> flag;
    CString help;
    ar >> help;
    CString singleTag;
    // Each field must be consumed exactly as its version wrote it, even when unused, or the module
    // record starts at the wrong byte. Version 110 has the single tag and one byte; version 125
    // has the tag, two bytes, the front-panel flag and the size; from 130 the tag list follows and
    // replaces the single tag.
    if (version >= 91) ar >> singleTag;
    if (version >= 115) {
      uint16_t reserved = 0;
      ar >> reserved;
    } else if (version >= 100) {
      ar >> flag;
    }
    uint8_t frontPanel = 0;
    if (version >= 122) ar >> frontPanel;
    float width = -1.0f;
    float height = -1.0f;
    if (version >= 123) ar >> width >> height;
    std::vector<CString> tags;
    if (version >= 130) {
      tags.resize(static_cast<size_t>(ReadCount(ar, 1)));
      for (CString& tag : tags) ar >> tag;
    } else if (!singleTag.IsEmpty()) {
      tags.push_back(singleTag);
    }
    // Set before the component is loaded, so that code reading from the archive sees the file's
    // version.
    ar.SetFileVersion(version);
    loaded = LoadInst(ar, version, nullptr, nullptr);
    if (!loaded || !loaded->IsModule()) {
      delete loaded;
      return false;
    }
    m_name = name.IsEmpty() ? CString("Unnamed Module") : name;
    m_connectorTypes = std::move(types);
    m_helpText = help;
    if (version >= 122) m_hasFrontPanel = frontPanel != 0;
    // A size from the file outlives UpdateInfo, which measures the module only while the width is
    // negative.
    if (version >= 123) {
      m_width = width;
      m_height = height;
    }
    // Tags are taken from the first successful read only; reading again after ReleaseInstance
    // would otherwise append them twice or bring back ones the owner removed.
    if (m_collectTags) m_tags.insert(m_tags.end(), tags.begin(), tags.end());
    m_collectTags = false;
  } catch (const std::exception&) {
    return false;
  }
  TakeInstance(loaded);
  return true;
}

bool CModule::ReadRaw(const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  CInst* loaded = nullptr;
  try {
    int32_t leading = 0;
    int16_t version = 0;
    ar >> leading >> version;
    ar.SetFileVersion(version);
    loaded = LoadInst(ar, version, nullptr, nullptr);
  } catch (const std::exception&) {
    return false;
  }
  if (!loaded || !loaded->IsModule()) {
    delete loaded;
    return false;
  }
  TakeInstance(loaded);
  return true;
}

void CModule::TakeInstance(CInst* loaded) { m_instance = dynamic_cast<CInstCustom*>(loaded); }

bool CModule::EnsureInstance() {
  if (!m_instance) Load(m_path);
  return m_instance != nullptr;
}

// --- Writing -----------------------------------------------------------------------------------

std::vector<uint8_t> CModule::WriteVersioned() {
  // The header is written from the collected information, so that is brought up to date first. The
  // component must exist already, which SaveAs ensures.
  UpdateInfo(false);
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar.SetFileVersion(kVersion);
  // The zero is the length of the block that ReadVersioned skips after the name.
  ar << static_cast<int16_t>(kVersion) << m_name << static_cast<int32_t>(0);
  ar << static_cast<int32_t>(m_connectorTypes.size());
  for (int32_t type : m_connectorTypes) ar << type;
  ar << static_cast<uint8_t>(1) << m_helpText << CString() << static_cast<uint16_t>(0);
  ar << static_cast<uint8_t>(m_hasFrontPanel ? 1 : 0) << m_width << m_height;
  ar << static_cast<int32_t>(m_tags.size());
  for (const CString& tag : m_tags) ar << tag;
  {
    CNoPoolRefsScope noPool;
    m_instance->Save(ar);
  }
  // The archive buffers its output, so it is closed before the bytes are taken.
  ar.Close();
  return file.Bytes();
}

bool CModule::SaveAs(const CString& path) {
  if (path.IsEmpty() || !EnsureInstance()) return false;
  const CString folder = GetPathFolder(path);
  if (!folder.IsEmpty()) CreateFolderPath(folder);
  std::vector<uint8_t> bytes;
  try {
    bytes = WriteVersioned();
  } catch (const std::exception&) {
    return false;
  }
  if (!ReplaceFileContents(path.str(), bytes)) return false;
  // From now on a released module is read again from the file just written.
  m_path = path;
  return true;
}

// --- Information -------------------------------------------------------------------------------

void CModule::UpdateInfo(bool force) {
  if (!force && m_infoValid) return;
  if (!m_instance) {
    // Load runs UpdateInfo itself once the module is there.
    Load(m_path);
    // An unforced call is finished, since Load has collected the information. A forced one goes
    // on, because Load's own unforced call does nothing when the information was already valid.
    if (!force || !m_instance) return;
  }
  m_connectorTypes.clear();
  for (CConnectorIn* in : m_instance->GetInputs()) m_connectorTypes.push_back(in->GetDataType());
  for (CConnectorOut* out : m_instance->GetOutputs()) m_connectorTypes.push_back(out->GetDataType());
  CInstMHelp* help = m_instance->FindModuleHelp();
  m_helpText = help ? help->GetHelpText() : CString();
  m_hasFrontPanel = m_instance->HasFrontPanel();
  // Measured at scale 1, so GetWidth and GetHeight only multiply: a width of 12 at scale 8 gives
  // 96.
  if (m_width < 0) {
    const Gdiplus::RectF r = m_instance->GetRect(1.0f);
    m_width = r.Width;
    m_height = r.Height;
  }
  m_infoValid = true;
}

float CModule::GetWidth(float scale) {
  if (m_width < 0 && EnsureInstance()) {
    const Gdiplus::RectF r = m_instance->GetRect(1.0f);
    m_width = r.Width;
    m_height = r.Height;
  }
  return m_width * scale;
}

float CModule::GetHeight(float scale) {
  if (m_height < 0 && EnsureInstance()) {
    const Gdiplus::RectF r = m_instance->GetRect(1.0f);
    m_width = r.Width;
    m_height = r.Height;
  }
  return m_height * scale;
}

bool CModule::HasConnectorType(int type) {
  UpdateInfo(false);
  for (int32_t t : m_connectorTypes)
    if (t == type) return true;
  return false;
}

bool CModule::IsSystemModule() const {
  // The folder is matched whole, so that "System2" is not taken for it.
  const CString system = JoinPath(GetModulesFolder(), "System");
  return !m_path.IsEmpty() && !system.IsEmpty() && m_path.Find((system + "/").GetString()) >= 0;
}

// --- Placing -----------------------------------------------------------------------------------

CInst* CModule::CreateInstanceAt(CInstCustom* parent, int x, int y, float gridSize) {
  if (!parent || !(gridSize > 0) || !EnsureInstance()) return nullptr;
  IEngineServices* engine = parent->GetEngine();
  // The suspend is lowered again on the single way out below, also when cloning gives null.
  if (engine) engine->RaiseSuspend();
  CInst* copy = CloneInst(m_instance, parent);
  if (copy) {
    // Adding 0.5 before the cut rounds to the nearest grid unit: at grid size 8, x 99 gives 12 and
    // x 100 gives 13.
    const auto px = static_cast<int16_t>(static_cast<float>(x) / gridSize + 0.5f);
    const auto py = static_cast<int16_t>(static_cast<float>(y) / gridSize + 0.5f);
    copy->SetPosition(static_cast<uint16_t>(px), static_cast<uint16_t>(py));
    if (auto* module = dynamic_cast<CInstCustom*>(copy)) UpdateWirelessOutsRecursive(module);
  }
  if (engine) engine->LowerSuspend();
  return copy;
}

// Path and information stay, so the header can be queried without reading the file. A module built
// from a component and never saved has no path to return from, so its owner must set the keep flag
// to hold on to it.
void CModule::ReleaseInstance() {
  if (m_keepInstance) return;
  delete m_instance;
  m_instance = nullptr;
}
