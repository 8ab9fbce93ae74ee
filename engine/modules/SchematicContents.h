#pragma once
// The contents of a module: its children in order (a child's index is its position) and the
// links between them. The contents read and write the module's CONTENTS record, create stored
// children by type id through the factory table, keep indices right while the editor takes
// children out and puts them back, and offer the walks and searches over a module's children.
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/ProtocolTypes.h"

// Counts of the schematic statistics walk (CountContents).
struct SchematicStatistics {
  int32_t links = 0;
  int32_t modules = 0;
  int32_t primitives = 0;
  int32_t rubyComponents = 0;
  int32_t wirelessReceivers = 0;  // filled by the engine
  int32_t propertyLinks = 0;
  int32_t propertyModules = 0;
  int32_t propertyPrimitives = 0;
  int32_t propertyDepth = 0;      // depth inside property modules during the walk
  int32_t syncedModules = 0;
};

// Thrown when the user cancelled a load through the progress record: the reader that started the
// load discards everything read so far.
class CLoadCancelledException : public std::exception {
 public:
  const char* what() const noexcept override { return "Schematic load cancelled"; }
};

class CSchematicContents {
 public:
  explicit CSchematicContents(CInstCustom* owner);
  CSchematicContents(const CSchematicContents&) = delete;
  CSchematicContents& operator=(const CSchematicContents&) = delete;
  ~CSchematicContents();

  CInstCustom* GetOwner() const { return m_pOwner; }
  const std::vector<CInst*>& GetChildren() const { return m_children; }
  const std::vector<CLink*>& GetLinks() const { return m_links; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  // Null for an index out of range and for an empty slot of a record being read.
  CInst* GetChildAt(int index) const;

  void AddChild(CInst* child);
  void RemoveChild(CInst* child);
  void InsertChildAt(CInst* child);
  void AddLink(CLink* link);
  void RemoveLink(CLink* link);
  bool Contains(const CInst* inst) const;

  void CollectChildrenOfType(InstList& list, int typeId) const;
  // Largest right and bottom edge of the children at scale 1.
  Gdiplus::PointF GetExtent() const;
  bool CollectChildrenLeftOf(CInst* inst, InstList& list, int distance) const;
  bool CollectChildrenRightOf(CInst* inst, InstList& list, int distance) const;
  InstList BuildNavigationOrder(bool editBoxesOnly) const;
  CInst* GetNextChild(CInst* child, bool editBoxesOnly) const;
  CInst* GetPreviousChild(CInst* child, bool editBoxesOnly) const;

  // Draws children and links (SchematicContentsDrawing.cpp). In the editor: the only-list (when
  // not empty) or the children not in the except-list, whole, except child modules that show a
  // framed panel or none when panelsAsConnectors is set (their connectors only); links below or
  // (linksOnTop) above them, filtered by the lists when linkFilter is set, none with noLinks.
  // Outside the editor only child modules, whole. clip: pixels, may be null.
  void Draw(Gdiplus::Graphics* g, float scale, const InstList& only, const InstList& except, bool linkFilter,
            const Gdiplus::RectF* clip, bool panelsAsConnectors, bool linksOnTop, bool noLinks);

  void Load(CArchive& ar, int version);
  void Save(CArchive& ar);
  void CountContents(SchematicStatistics& stats, bool countSynced) const;

  // Sets every child's index to its position.
  void Renumber();

 private:
  CSynth* Engine() const;

  CInstCustom* m_pOwner;
  std::vector<CLink*> m_links;
  std::vector<CInst*> m_children;
};

// Creates the stored component: reads its 16-bit type id, creates it (CreatePrimitive) and lets
// it read its record. Null, without reading further, when the id has no factory. A component
// whose record fails to read is deleted before the error goes on.
CInst* LoadInst(CArchive& ar, int version, CSynth* engine, CInstCustom* parent);
// A number that changes with every outermost LoadInst of a thread: components that report
// something once per load remember it.
unsigned GetSchematicLoadNumber();
// Modules nest at most this deep in a file: a reader refuses deeper nesting with kModuleNestingText
// (a deeper file would exhaust its stack), so that nothing deeper may be made either.
constexpr int kMaxModuleNesting = 256;
extern const char kModuleNestingText[];
// Levels of module contents inside inst: 0 for a component that is no module, 1 for a module that
// holds no module.
int ModuleNestingOf(CInst* inst);
// Levels of module contents a reader goes through down to module's own: 1 for the module a file
// stores at its top (the engine's root module, which holds it, is not stored).
int ModuleLevelOf(CInstCustom* module);
// A copy made through a memory archive at the current file version; appended to the parent's
// children when there is a parent.
CInst* CloneInst(CInst* inst, CInstCustom* parent);
// A component without engine, parent or position for a type the toolbox lists; else null.
CInst* CreateDetachedPrimitive(int typeId);
