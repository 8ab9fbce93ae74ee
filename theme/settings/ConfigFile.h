#pragma once
// A store of named, typed theme entries with ids: a root store built from a table of definitions
// (defaults with their aliases settled), or a layer on a parent store that holds only what a
// setting file gives and falls through to the parent for the rest.
#include <utility>
#include <vector>

#include "theme/settings/ThemeItem.h"

class CConfigFile {
 public:
  using LinkPair = std::pair<const CThemeItemDef*, const CThemeItemDef*>;  // (entry, target)

  // A root store from its definitions (copied and sorted by id).
  explicit CConfigFile(const std::vector<CThemeItemDef>& definitions);
  // An empty layer on parent; throws the text "Parent config doesn't have entries" when parent is
  // null or its root has no definitions.
  explicit CConfigFile(CConfigFile* parent);
  virtual ~CConfigFile();
  CConfigFile(const CConfigFile&) = delete;
  CConfigFile& operator=(const CConfigFile&) = delete;

  // The slot of id, or the empty item for an id without a slot; with inherit, an unset slot reads
  // through the parent. The reference lives until the store changes or is destroyed.
  virtual const CThemeItem& GetValue(int32_t id, bool inherit) const;
  // Replaces the slot of id; ids outside the table are ignored.
  virtual void SetValue(int32_t id, const CThemeItem& item);
  // Replaces the layer's values by those of the setting file; a missing file reads as empty. False
  // when a line with a known name could not be taken or a link did not settle.
  virtual bool Load(const CString& path);
  // Writes every entry's value as GetValue(id, inherit) gives it. True when written or when there
  // was nothing to write; false when the file could not be written.
  virtual bool Save(const CString& path, bool inherit);

  // The root's first definition named exactly name, in id order; null when there is none.
  const CThemeItemDef* FindDefinition(const CString& name) const;
  // Settles pending (entry, target) pairs whose target slot is set; true when none is left.
  bool ResolveLinks(std::vector<LinkPair>& pending);

  // The definitions of the root, sorted by id.
  const std::vector<CThemeItemDef>& GetDefinitions() const { return Root()->m_definitions; }

 private:
  const CConfigFile* Root() const;
  const CThemeItemDef* FindDefinitionById(int32_t id) const;

  CThemeItem m_emptyItem;
  std::vector<CThemeItem> m_items;
  std::vector<CThemeItemDef> m_definitions;
  CConfigFile* m_parent = nullptr;
};
