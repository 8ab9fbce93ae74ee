#pragma once
// Binds what the engine reads through interfaces of subsystems above it: the teaching-goal
// components' labels and marks, the schematic container of zipped schematic files, and the
// shell's folders.
void InstallEngineReaders();
