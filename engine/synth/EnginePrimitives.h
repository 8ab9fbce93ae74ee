#pragma once
// Registers every component class of the engine with the factory table: modules and their
// boundary (see ModulePrimitives.h), wireless links and the tickers. Safe to call more than once.
void RegisterEnginePrimitives();
