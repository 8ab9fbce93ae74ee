#pragma once
// Reads SVG text into an SvgImage: svg, g, rect, circle, ellipse, line, polyline, polygon and
// path elements, presentation attributes and style texts inherited through groups, transform
// lists, colours and length units at the given dpi. No text, use, style sheets or scripts. The
// XML is read without entity expansion, DTD loading or network access; nesting and coordinates
// are bounded.
#include <cstddef>
#include <memory>

#include "views/pictures/SvgModel.h"

// Deepest element nesting read; a picture with elements nested deeper is refused (null).
constexpr int kSvgMaxDepth = 64;
// Coordinates and lengths are held within this magnitude.
constexpr float kSvgMaxCoordinate = 1.0e7f;

// Longest text read: the size of the largest file the SVG component loads.
constexpr size_t kSvgMaxTextBytes = 0x100000;

// Null when the text is longer than kSvgMaxTextBytes, is not XML with an svg root or the drawing has no positive size.
std::unique_ptr<SvgImage> ParseSvgText(const char* text, size_t length, float dpi = 96.0f);
