#pragma once
// Registers the poly-section classes and connects the engine's poly-section hooks to them.
void RegisterPolyPrimitives();
