#pragma once
// Registers the engine's own component classes with the factory table: modules (1 and the two
// legacy module ids), the module boundary (138, 139 and the legacy boundary ids), the module
// help component (170) and the module panels (1191, 1192). Safe to call more than once.
void RegisterModulePrimitives();
