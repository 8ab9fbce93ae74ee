#pragma once
// The "! Click" tab that the I/O board and its modules draw over their lower-left corner while
// something needs the user's attention, and its hit area (grid units, relative to the component).
#include "platform/gdiplus/classes/Graphics.h"

void DrawBoardBadge(Gdiplus::Graphics* g, const Gdiplus::RectF& bounds, Gdiplus::PointF origin, float scale);
bool BoardBadgeHit(const Gdiplus::RectF& bounds, Gdiplus::PointF point);
