// Toolbox items: texts and properties of the module or primitive an item stands for.
#include "editor/toolbox/ToolboxItem.h"

#include "platform/gdiplus/Gdiplus.h"

CGOToolboxItem::CGOToolboxItem(CToolbox* owner, CInst* instance)
    : m_owner(owner), m_instance(instance), m_image(this), m_favouriteButton(this), m_tags(this), m_label(this),
      m_shortcut(this), m_counter(this) {}

CGOToolboxItem::CGOToolboxItem(CToolbox* owner, CModule* module)
    : m_owner(owner), m_module(module), m_image(this), m_favouriteButton(this), m_tags(this), m_label(this),
      m_shortcut(this), m_counter(this) {}

CGOToolboxItem::~CGOToolboxItem() = default;

bool CGOToolboxItem::SetFlag2(bool) { throw 42; }
bool CGOToolboxItem::SetRect(const Gdiplus::RectF& rect) { return CGraphicsObj::SetRect(rect); }
void CGOToolboxItem::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
CGraphicsObj* CGOToolboxItem::HitTest(Gdiplus::PointF p) { return CGraphicsObj::HitTest(p); }
bool CGOToolboxItem::IsSelected() const { return false; }

void CGOIconFavorite::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
void CGOIconTag::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
void CGOToolboxItemImage::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
bool CGOToolboxItemFavoriteBtn::SetRect(const Gdiplus::RectF& rect) { return CGraphicsObj::SetRect(rect); }
void CGOToolboxItemFavoriteBtn::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
bool CGOToolboxItemAddTagBtn::SetRect(const Gdiplus::RectF& rect) { return CGraphicsObj::SetRect(rect); }
void CGOToolboxItemAddTagBtn::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
bool CGOToolboxItemTags::SetRect(const Gdiplus::RectF& rect) { return CGraphicsObj::SetRect(rect); }
void CGOToolboxItemTags::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
CGraphicsObj* CGOToolboxItemTags::HitTest(Gdiplus::PointF p) { return CGraphicsObj::HitTest(p); }
CGOToolboxItemLabel::CGOToolboxItemLabel(CGOToolboxItem* item) : CGOToolboxItemPart(item) {}
CGOToolboxItemLabel::~CGOToolboxItemLabel() = default;
Gdiplus::SizeF CGOToolboxItemLabel::GetSize(Gdiplus::Graphics*, int, int) { return {m_width, m_height}; }
void CGOToolboxItemLabel::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
CGOToolboxItemShortcut::CGOToolboxItemShortcut(CGOToolboxItem* item) : CGOToolboxItemPart(item) {}
CGOToolboxItemShortcut::~CGOToolboxItemShortcut() = default;
bool CGOToolboxItemShortcut::IsVisible() const { return false; }
Gdiplus::SizeF CGOToolboxItemShortcut::GetSize(Gdiplus::Graphics*, int, int) { return {m_width, m_height}; }
void CGOToolboxItemShortcut::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
void CGOToolboxItemInsertCounter::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
void CGOToolboxItemFlag::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
