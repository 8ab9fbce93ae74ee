#pragma once
// The system's rounded rectangles and arrows. The corner size is the diameter of the corner circle.
#include "platform/gdiplus/classes/Graphics.h"

// Adds one closed figure: a rectangle whose corners are quarter arcs in cornerSize squares; with
// squareLowerLeft the lower-left corner stays square.
void AddRoundRectPath(Gdiplus::GraphicsPath* path, const Gdiplus::RectF& rect, float cornerSize, bool squareLowerLeft);
void DrawRoundRect(Gdiplus::Graphics* g, const Gdiplus::Pen* pen, const Gdiplus::RectF& rect, float cornerSize);
void FillRoundRect(Gdiplus::Graphics* g, const Gdiplus::Brush* brush, const Gdiplus::RectF& rect, float cornerSize);
void DrawRoundTopRect(Gdiplus::Graphics* g, const Gdiplus::Pen* pen, const Gdiplus::RectF& rect, float cornerSize);
void FillRoundTopRect(Gdiplus::Graphics* g, const Gdiplus::Brush* brush, const Gdiplus::RectF& rect, float cornerSize);

// Arrow directions; every other value points down.
enum ArrowDirection : int { ArrowLeft = 1, ArrowUp = 2, ArrowRight = 4, ArrowDown = 8 };
// Adds a closed seven-point arrow inside rect: headLength is the head's share of the length,
// shaftWidth the shaft's share of the breadth. The system draws 0.65 and 0.35.
void AddArrowPath(Gdiplus::GraphicsPath* path, const Gdiplus::RectF& rect, int direction, float headLength,
                  float shaftWidth);
void FillArrow(Gdiplus::Graphics* g, const Gdiplus::Brush* brush, const Gdiplus::RectF& rect, int direction,
               float headLength, float shaftWidth);
