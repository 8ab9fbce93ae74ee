#pragma once
// Registers the float array and spectrum components with the factory table. Safe to call more
// than once.
void RegisterValuePrimitives();
