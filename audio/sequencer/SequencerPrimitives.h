#pragma once
// Registers the sequencer stream components and installs the hooks that give every engine its
// sequencer and drive it from the engine's device blocks.
void RegisterSequencerPrimitives();
