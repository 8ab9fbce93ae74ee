#pragma once
// What the data-acquisition components draw on their symbols: pin labels in their alternate
// colour or under another name, and a column of numbers (lines or terminals) beside their pins.
#include <vector>

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/mfc/CString.h"

class CInst;

// Gives the label beside an input or output pin its alternate colour, or its usual one.
void MarkPinLabel(CInst* inst, bool input, int index, bool alternate);
// Shows text on an output pin's label; null gives the label its own text back.
void NamePinLabel(CInst* inst, int output, const CString* text);
// Writes texts centred one per two grid units, in a column as wide as the symbol less 2 units,
// the first box starting at firstY (grid units from the component's position).
void DrawNumberColumn(CInst* inst, Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, float firstY,
                      const std::vector<const char*>& texts);
