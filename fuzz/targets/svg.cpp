// SVG pictures: the input is the text of an SVG file as the SVG component loads it.
#include "fuzz/FuzzTarget.h"
#include "views/pictures/SvgParser.h"

TW_FUZZ_TARGET(svg) {
  std::unique_ptr<SvgImage> image = ParseSvgText(reinterpret_cast<const char*>(data), size);
  if (!image) return;
  // Every point the drawing code would walk.
  volatile float sum = 0.0f;
  for (const SvgShape& shape : image->shapes)
    for (const SvgPath& path : shape.paths)
      for (float v : path.points) sum = sum + v;
}
