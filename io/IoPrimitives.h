#pragma once
// Registers the classes of the external I/O components with the factory table.
void RegisterIoPrimitives();
