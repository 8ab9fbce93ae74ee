/*
 * Supplies the draw method as Ruby source text, complete with its own "end" and a final newline,
 * so that it can be appended to other method definitions.
 */
#include "tools/twmkplugin/demos/RubyDemoDrawing.h"

std::string RubyDemoSpotDraw() {
  return "def draw(v)\n"
         "  v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 6, 4])\n"
         "  v.drawEllipse(Brush.new(Color.new(0, 0, 255)), [8, 1, 6, 4])\n"
         "  v.drawRectangle(Brush.new(Color.new(128, 255, 0, 0)), [16, 1, 6, 4])\n"
         "  v.drawLine(Pen.new(Color.new(0, 0, 0), 0.25), [16, 9], [22, 9])\n"
         "  v.drawString('Tw', Font.new('Arial', 2, 'bold'), nil, [16, 11, 6, 4], Color.new(0, 0, 0))\n"
         "end\n";
}
