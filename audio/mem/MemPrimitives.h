#pragma once
// Registers the wave-memory components with the primitive factory.
void RegisterMemPrimitives();
