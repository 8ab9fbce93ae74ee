// Toolbox items: texts and properties of the module or primitive an item stands for.
#include "editor/toolbox/ToolboxItem.h"

#include <algorithm>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/handle/InstHandle.h"
#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"

// The parts receive this while the item is still being constructed, so their constructors may keep
// the pointer but must not call the item. m_module stays null here, as m_instance does in the
// other constructor.
CGOToolboxItem::CGOToolboxItem(CToolbox* owner, CInst* instance)
    : m_owner(owner), m_instance(instance), m_image(this), m_favouriteButton(this), m_tags(this), m_label(this),
      m_shortcut(this), m_counter(this) {}

CGOToolboxItem::CGOToolboxItem(CToolbox* owner, CModule* module)
    : m_owner(owner), m_module(module), m_image(this), m_favouriteButton(this), m_tags(this), m_label(this),
      m_shortcut(this), m_counter(this) {}

CGOToolboxItem::~CGOToolboxItem() {
  // At most one of the two pointers is set, and deleting a null module does nothing.
  delete m_module;
  // A script component goes through its interpreter's shutdown; any other is deleted.
  if (m_instance) CInstHandle(m_instance).Delete();
}

// The active state is worked out by GetFlag2 from the toolbox, so there is nothing to store. The
// thrown value is an int, which a handler for std::exception does not catch.
bool CGOToolboxItem::SetFlag2(bool) { throw 42; }

bool CGOToolboxItem::IsSelected() const {
  return m_owner && m_owner->GetInsertItem() == this && m_owner->GetInsertCount() > 0;
}

int CGOToolboxItem::GetInsertCount() const {
  // With a count of 3 the armed item answers 3 and the others 0; an item without an owner also
  // answers 0.
  return m_owner && m_owner->GetInsertItem() == this ? m_owner->GetInsertCount() : 0;
}

// --- Texts and properties ----------------------------------------------------------------------

CString CGOToolboxItem::GetName() const {
  if (m_module) return m_module->GetName();
  if (m_instance) {
    // A type without a name text of its own is shown by its symbol's name, not as an empty row.
    const CString typeName = m_instance->GetTypeName();
    if (!typeName.IsEmpty()) return typeName;
    if (CPrimitiveSymbol* symbol = m_instance->GetSymbol()) return symbol->m_name;
  }
  return CString();
}

CString CGOToolboxItem::GetSecondName() const {
  if (m_module) return m_module->GetName();
  if (m_instance) {
    // The order is the reverse of GetName: the symbol's name wins and the type name is the
    // fallback. For a primitive the two can therefore differ, while for a module they are the
    // same.
    if (CPrimitiveSymbol* symbol = m_instance->GetSymbol()) return symbol->m_name;
    return m_instance->GetTypeName();
  }
  return CString();
}

CString CGOToolboxItem::GetHelpText() const {
  if (m_module) return m_module->GetHelpText();
  if (m_instance) return m_instance->GetTypeHelp();
  return CString();
}

std::vector<CString> CGOToolboxItem::GetTags() const {
  // The caller gets a copy, so changing it has no effect on the module; SetTags is the way to
  // write.
  if (m_module) return m_module->Tags();
  if (m_instance)
    if (CPrimitiveSymbol* symbol = m_instance->GetSymbol()) return symbol->m_tags;
  return {};
}

bool CGOToolboxItem::HasTag(const CString& tag) const {
  if (m_module) {
    const std::vector<CString>& tags = m_module->Tags();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
  }
  if (m_instance)
    if (CPrimitiveSymbol* symbol = m_instance->GetSymbol())
      return std::find(symbol->m_tags.begin(), symbol->m_tags.end(), tag) != symbol->m_tags.end();
  return false;
}

int CGOToolboxItem::GetTypeId() const {
  if (!m_instance) return 0;
  CPrimitiveSymbol* symbol = m_instance->GetSymbol();
  // The symbol's id is preferred over the component's own. The cast keeps 16 bits with their sign,
  // so 0x8001 comes out as -32767, the same form the recent file stores.
  return static_cast<int16_t>(symbol ? symbol->m_id : m_instance->GetTypeId());
}

bool CGOToolboxItem::IsExperimental() const {
  if (!m_instance) return false;
  CPrimitiveSymbol* symbol = m_instance->GetSymbol();
  return symbol && (symbol->m_flags & PSF_ListedMarked) != 0;
}

bool CGOToolboxItem::HasFrontPanel() const { return m_module && m_module->HasFrontPanel(); }

bool CGOToolboxItem::IsSystemModuleItem() const { return m_module && m_module->IsSystemModule(); }

Gdiplus::SizeF CGOToolboxItem::GetPictureSize() {
  // A negative width, -999 at first, means not yet measured. Afterwards the stored size is
  // returned even if the module or component has changed since.
  if (m_pictureWidth < 0) {
    // Zeroing first also records an item with neither module nor instance as measured.
    m_pictureWidth = m_pictureHeight = 0;
    if (m_module) {
      m_pictureWidth = m_module->GetWidth(1.0f);
      m_pictureHeight = m_module->GetHeight(1.0f);
    } else if (m_instance) {
      const Gdiplus::RectF r = m_instance->GetRect(1.0f);
      m_pictureWidth = r.Width;
      m_pictureHeight = r.Height;
    }
  }
  return {m_pictureWidth, m_pictureHeight};
}

void CGOToolboxItem::UpdatePreview() {
  if (!m_module) return;
  // The size comes from the image part's present rectangle, so the row must have been laid out
  // before this is called.
  const Gdiplus::RectF r = m_image.GetRect();
  m_module->UpdatePreview(r.Width, r.Height);
}

void CGOToolboxItem::SetTags(const std::vector<CString>& tags) {
  if (m_module) {
    m_module->Tags() = tags;
  } else if (m_instance) {
    // The symbol belongs to the type, not to this item, so the new tags show on every item that
    // shares the symbol.
    if (CPrimitiveSymbol* symbol = m_instance->GetSymbol()) symbol->m_tags = tags;
  }
}

// --- The removed-tag registry ------------------------------------------------------------------

bool ToolboxRemovedTags::Contains(const CString& tag) const {
  // The search needs m_sorted in this same case-sensitive Compare order. m_list is not consulted,
  // so code that adds a tag must update both.
  return std::binary_search(m_sorted.begin(), m_sorted.end(), tag,
                            [](const CString& a, const CString& b) { return a.Compare(b.GetString()) < 0; });
}

ToolboxRemovedTags& GetToolboxRemovedTags() {
  // Built on the first call and shared by all callers. Later access takes no lock.
  static ToolboxRemovedTags registry;
  return registry;
}
