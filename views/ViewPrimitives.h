#pragma once
// Registers the view primitive components (View chain drawing, transforms, redraw control, view
// areas, caches and frames, bitmap drawing, the background colour) with the factory table. Safe to
// call more than once.
void RegisterViewPrimitives();
