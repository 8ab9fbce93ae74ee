#pragma once
// Registers the stream maths, oscillator, filter, host-time and conversion primitives.
void RegisterStreamPrimitives();
