#pragma once
// Registers the code component (assembler text and DSP code) with the factory table. Safe to
// call more than once.
void RegisterDspPrimitives();
