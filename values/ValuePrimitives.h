#pragma once
// Registers the value primitive components (float arrays, spectra, the any-type arithmetic) with
// the factory table. Safe to call more than once.
void RegisterValuePrimitives();
