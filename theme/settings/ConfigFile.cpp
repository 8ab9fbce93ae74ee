/*
 * Stores theme entries in slots indexed by id, in a chain of stores whose root alone holds the
 * definitions. Constructing a root or loading a file first takes the plain values and queues the
 * links as pairs of definition pointers; ResolveLinks then copies the targets' values. Reads go
 * from a layer towards the root, and saving writes links back as names. A layer does not own its
 * parent, which must outlive it.
 */
#include "theme/settings/ConfigFile.h"

#include <algorithm>

#include "theme/settings/SettingFileText.h"
#include "theme/settings/ThemeItemText.h"

CConfigFile::CConfigFile(const std::vector<CThemeItemDef>& definitions) : m_definitions(definitions) {
  if (m_definitions.empty()) return;
  // Sorting comes before any pointer into the table is taken, since the pairs below hold addresses
  // of its elements. Among equal ids the table order stays: the last default fills the slot, while
  // a search by id finds the first definition.
  std::stable_sort(m_definitions.begin(), m_definitions.end(),
                   [](const CThemeItemDef& a, const CThemeItemDef& b) { return a.m_id < b.m_id; });
  // The last id after sorting is the largest: 90 gives 91 slots, 0 to 90, and a table of only
  // negative ids gives none.
  const int32_t largest = m_definitions.back().m_id;
  m_items.assign(largest >= 0 ? static_cast<size_t>(largest) + 1 : 0, CThemeItem());

  std::vector<LinkPair> pending;
  pending.reserve(1024);
  for (const CThemeItemDef& def : m_definitions) {
    if (def.m_id >= 0) m_items[static_cast<size_t>(def.m_id)] = def.m_default;
    if (def.m_defaultLinkId < 0) continue;
    if (const CThemeItemDef* target = FindDefinitionById(def.m_defaultLinkId)) pending.emplace_back(&def, target);
  }

  // Type pass: an alias takes the type of its target once that type is known; chains settle over
  // repeated sweeps in whatever order they stand. Cycles and chains to missing ids stay Alias.
  std::vector<LinkPair> types = pending;
  // If A links to B and B to C, with A standing first, the first sweep gives B the type of C and
  // the second gives it to A. A sweep that settles nothing ends the loop, so a cycle cannot hang
  // it.
  bool removed = true;
  while (removed && !types.empty()) {
    removed = false;
    for (auto it = types.begin(); it != types.end();) {
      if (it->second->m_type != ThemeItemType::Alias) {
        // The pairs are const, but they point into this store's own table, which may be modified.
        const_cast<CThemeItemDef*>(it->first)->m_type = it->second->m_type;
        it = types.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
  }
  ResolveLinks(pending);
}

CConfigFile::CConfigFile(CConfigFile* parent) : m_parent(parent) {
  // The thrown object is a const char*, so a handler for std::exception does not catch it.
  if (!parent || parent->Root()->m_definitions.empty()) throw "Parent config doesn't have entries";
}

CConfigFile::~CConfigFile() = default;

const CConfigFile* CConfigFile::Root() const {
  const CConfigFile* root = this;
  while (root->m_parent) root = root->m_parent;
  return root;
}

const CThemeItemDef* CConfigFile::FindDefinitionById(int32_t id) const {
  for (const CThemeItemDef& def : Root()->m_definitions) {
    if (def.m_id == id) return &def;
  }
  return nullptr;
}

const CThemeItemDef* CConfigFile::FindDefinition(const CString& name) const {
  for (const CThemeItemDef& def : Root()->m_definitions) {
    if (def.m_name == name) return &def;
  }
  return nullptr;
}

// A loaded layer's slots reach only as far as its highest stored id, so an id beyond them is
// normal here and simply passes to the parent when inherit is true.
const CThemeItem& CConfigFile::GetValue(int32_t id, bool inherit) const {
  const bool inside = id >= 0 && static_cast<size_t>(id) < m_items.size();
  if (inside && m_items[static_cast<size_t>(id)].m_isSet) return m_items[static_cast<size_t>(id)];
  if (inherit && m_parent) return m_parent->GetValue(id, true);
  return inside ? m_items[static_cast<size_t>(id)] : m_emptyItem;
}

void CConfigFile::SetValue(int32_t id, const CThemeItem& item) {
  if (id >= 0 && static_cast<size_t>(id) < m_items.size()) m_items[static_cast<size_t>(id)] = item;
}

// Sweeps until nothing more settles, because a target may itself be a link that is filled later.
// Only this store's own slots count as ready; a value that a target merely inherits does not
// settle a link.
bool CConfigFile::ResolveLinks(std::vector<LinkPair>& pending) {
  bool settled = true;
  while (settled && !pending.empty()) {
    settled = false;
    for (auto it = pending.begin(); it != pending.end();) {
      const int32_t entryId = it->first->m_id;
      const int32_t targetId = it->second->m_id;
      const bool ready = targetId >= 0 && static_cast<size_t>(targetId) < m_items.size() &&
                         m_items[static_cast<size_t>(targetId)].m_isSet;
      if (!ready || entryId < 0) {
        ++it;
        continue;
      }
      if (static_cast<size_t>(entryId) >= m_items.size()) m_items.resize(static_cast<size_t>(entryId) + 1);
      CThemeItem copy = m_items[static_cast<size_t>(targetId)];
      // Records the direct target, replacing any link id copied along with the value: for A to B
      // to C, A keeps B. Save needs this to write the name.
      copy.m_linkId = targetId;
      m_items[static_cast<size_t>(entryId)] = copy;
      it = pending.erase(it);
      settled = true;
    }
  }
  return pending.empty();
}

bool CConfigFile::Load(const CString& path) {
  // The old values go before anything is checked, so they are lost even when the result is false.
  m_items.clear();
  if (Root()->m_definitions.empty()) return false;
  CString text;
  ReadSettingFileText(path, text);  // a file that cannot be read is an empty file

  bool ok = true;
  std::vector<LinkPair> pending;
  pending.reserve(1024);
  for (const CString& line : SplitSettingLines(text)) {
    // The split is at the first equals sign, so a value may contain more of them. A line without
    // one has an empty value and is skipped.
    const int eq = line.Find('=');
    const CString name = TrimSettingText(eq < 0 ? line : line.Left(eq));
    const CString value = eq < 0 ? CString() : TrimSettingText(line.Mid(eq + 1));
    if (name.IsEmpty() || value.IsEmpty()) continue;
    const CThemeItemDef* def = FindDefinition(name);
    if (!def || def->m_id < 0) continue;
    // A value that is itself an entry name is taken as a link before it is tried as a literal. It
    // waits until all lines are read, since its target may stand further down; a link that settles
    // therefore replaces a plain value given for the same name.
    if (const CThemeItemDef* target = FindDefinition(value)) {
      if (target->m_type == def->m_type)
        pending.emplace_back(def, target);
      else
        ok = false;
      continue;
    }
    const CThemeItem item = ParseThemeItem(def->m_type, value);
    if (!item.m_isSet) {
      ok = false;
      continue;
    }
    if (static_cast<size_t>(def->m_id) >= m_items.size()) m_items.resize(static_cast<size_t>(def->m_id) + 1);
    m_items[static_cast<size_t>(def->m_id)] = item;
  }
  const bool linked = ResolveLinks(pending);
  return linked && ok;
}

bool CConfigFile::Save(const CString& path, bool inherit) {
  const std::vector<CThemeItemDef>& definitions = Root()->m_definitions;
  if (definitions.empty()) return false;
  std::vector<CString> lines;
  for (const CThemeItemDef& def : definitions) {
    const CThemeItem& item = GetValue(def.m_id, inherit);
    CString value;
    const CThemeItemDef* target = item.m_linkId >= 0 ? FindDefinitionById(item.m_linkId) : nullptr;
    // Writing the target's name instead of the copied value keeps the link alive through the next
    // Load.
    value = target ? target->m_name : FormatThemeItem(def.m_type, item);
    if (value.IsEmpty()) continue;
    // Names are padded to 50 characters to align the equals signs; a longer name is not cut.
    lines.push_back(FormatCLocale("%-50s = %s", def.m_name.GetString(), value.GetString()));
  }
  // Returns before the file is touched, so a file already at path stays as it is.
  if (lines.empty()) return true;
  std::vector<std::pair<CString, CString>> keyed;
  keyed.reserve(lines.size());
  // std::move only permits the move; the pair builds its key first, from the intact line. Lines
  // with equal keys stay in id order through the stable sort.
  for (CString& line : lines) keyed.emplace_back(SettingLineSortKey(line), std::move(line));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first.str() < b.first.str(); });
  lines.clear();
  for (auto& k : keyed) lines.push_back(std::move(k.second));
  return WriteSettingLines(path, lines);
}
