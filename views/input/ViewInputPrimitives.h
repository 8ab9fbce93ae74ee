#pragma once
// Registers the front-panel input components (mouse, drags, dropped files, keys, cursor, window
// controls, view window) with the primitive factory.
void RegisterViewInputPrimitives();
