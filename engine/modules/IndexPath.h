#pragma once
// Index paths: a component named relative to an ancestor module as one element per level,
// innermost first. Inside a module of N children, 0..N-1 name a child and N..N+4 the parts of its
// automatic sets; a component inside a property module is named through the property component
// that owns the module (that step adds no element). Stored as a 32-bit count and the elements.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/ProtocolTypes.h"

using IndexPath = std::vector<int32_t>;

// The path of a component below the root. While the engine saves an export, modules excluded from
// export are left out of the numbering and nothing inside one has a path. The root's own path is
// empty. False when the component is not below the root; the path must then not be used.
bool GetIndexPath(CInst* root, CInst* inst, IndexPath& path);
// The same without leaving out excluded modules (what synchronised copies compare).
bool GetFullIndexPath(CInst* root, CInst* inst, IndexPath& path);
// The component a path leads to from the root (the root itself for an empty path), or null. The
// elements are consumed from the last to the first; a property component on the way leads into its
// property module, which is built (and kept) only when createPropertyModules is set.
CInst* ResolveIndexPath(CInst* root, std::span<const int32_t> path, bool createPropertyModules);
// The component standing under toRoot where inst stands under fromRoot; property modules on the
// way are built when missing. Null when the copy holds no such component.
CInst* MapToCopy(CInst* inst, CInst* fromRoot, CInst* toRoot);
// Printable form of a path: the stored elements joined by '/'.
CString FormatIndexPath(std::span<const int32_t> path);
