// Toolbox items: the row's layout, its parts' placing and their drawing.
#include "editor/toolbox/ToolboxItem.h"

#include "platform/gdiplus/Gdiplus.h"

bool CGOToolboxItem::SetRect(const Gdiplus::RectF& rect) { return CGraphicsObj::SetRect(rect); }
void CGOToolboxItem::Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) {}
CGraphicsObj* CGOToolboxItem::HitTest(Gdiplus::PointF p) { return CGraphicsObj::HitTest(p); }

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
