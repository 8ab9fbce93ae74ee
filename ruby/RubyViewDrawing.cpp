/*
 * Accepts the class value and adds no drawing methods.
 */
#include "ruby/RubyViewDrawing.h"

void DefineViewDrawingMethods(VALUE) {}
