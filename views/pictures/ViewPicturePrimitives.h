#pragma once
// Registers the picture components: bitmap files, arrays, saving, creation, resizing, pixels and
// SVG drawings.
void RegisterViewPicturePrimitives();
