#pragma once
// Registers the MIDI message, port and instrument component classes with the primitive factory.
void RegisterMidiPrimitives();
