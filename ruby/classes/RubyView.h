#pragma once
// The script class View: what a script draws through. A View wraps the graphics of one draw call;
// once that call has returned its graphics are gone and the drawing methods draw nothing.
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class Graphics; }

struct RubyViewData {
  Gdiplus::Graphics* graphics = nullptr;  // null once the draw call that made the View returned
  float gridStep = 8.0f;                  // pixels per grid unit
  float originX = 0.0f, originY = 0.0f;   // the draw context origin, in pixels
  float width = 0.0f, height = 0.0f;      // the view area, in grid units
};

// Defines View with its record methods and the drawing methods of RubyViewDrawing.h.
void DefineViewClass();
// A new View object owning a copy of data.
VALUE RubyViewFromData(const RubyViewData& data);
// The record of a View object; raises TypeError when self does not wrap one.
RubyViewData* RubyViewDataOf(VALUE self);

// The lock that guards every View's graphics. A drawing method converts its arguments first
// (conversions may raise, and a raise must not leave the lock held), then holds this lock while it
// reads `graphics` and calls the drawing library. Never call into the interpreter while holding it.
class RubyViewGraphicsLock {
 public:
  RubyViewGraphicsLock();
  ~RubyViewGraphicsLock();
  RubyViewGraphicsLock(const RubyViewGraphicsLock&) = delete;
  RubyViewGraphicsLock& operator=(const RubyViewGraphicsLock&) = delete;
};

// Sets `graphics` to null in every live View that draws on graphics, under the lock. Any thread:
// the thread that owns the graphics calls it before the graphics goes away, also when it stopped
// waiting for the draw call.
void RubyViewClearGraphics(const Gdiplus::Graphics* graphics);
