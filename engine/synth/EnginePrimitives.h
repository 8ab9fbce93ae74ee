#pragma once
// Registers every component class of the engine with the factory table: modules and their
// boundary (see ModulePrimitives.h), wireless links, the tickers and the small engine-event
// primitives (goal progress, keys, host MIDI, close, duplicate, load). Safe to call more than once.
void RegisterEnginePrimitives();
