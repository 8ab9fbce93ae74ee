#pragma once
// Text placed in a box or at a point, measured, and fonts made from a face name. Texts are ANSI
// (Windows-1252) and reach GDI+ as UTF-16. Sizes are em sizes in pixels.
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/mfc/CString.h"

// Draws text in the box with the alignments (0 near, 1 centre, 2 far); without wrap the text stays
// on its lines.
void DrawTextInRect(Gdiplus::Graphics* g, const Gdiplus::RectF& box, const CString& text, const Gdiplus::Font* font,
                    Gdiplus::ARGB colour, int hAlign, int vAlign, bool wrap);
// Draws text placed around a point by the alignments: hAlign 0 starts at X, 1 centres on X, 2 ends
// at X; vAlign likewise for Y.
void DrawTextAt(Gdiplus::Graphics* g, const Gdiplus::PointF& position, const CString& text, const Gdiplus::Font* font,
                Gdiplus::ARGB colour, int hAlign, int vAlign);
void DrawTextAtByFontName(Gdiplus::Graphics* g, const Gdiplus::PointF& position, const CString& text,
                          const CString& face, float size, int style, Gdiplus::ARGB colour, int hAlign, int vAlign);
void DrawTextAtByFamily(Gdiplus::Graphics* g, const Gdiplus::PointF& position, const CString& text,
                        const char16_t* face, float size, int style, Gdiplus::ARGB colour, int hAlign, int vAlign);

// The bounding box of the whole text laid out in (0, 0, width, 1000); all zero when GDI+ fails.
Gdiplus::RectF MeasureText(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font, float width);
Gdiplus::RectF MeasureTextByFontFamily(Gdiplus::Graphics* g, const CString& text, const Gdiplus::FontFamily* family,
                                       float size, int style, float width);
Gdiplus::RectF MeasureTextByFamily(Gdiplus::Graphics* g, const CString& text, const char16_t* face, float size,
                                   int style, float width);

// A new font of the installed face at size pixels; the caller deletes it. Null only when it cannot
// be allocated.
Gdiplus::Font* CreateFontFromName(const CString& face, float size, int style);

// ANSI text as GDI+ takes it.
std::u16string AnsiToWide(const CString& text);
