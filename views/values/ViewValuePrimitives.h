#pragma once
// Registers the drawing-value components (colour and its converters, colour matrices, fonts and
// pens, area and coordinate converters, text measure) with the factory table.
void RegisterViewValuePrimitives();
