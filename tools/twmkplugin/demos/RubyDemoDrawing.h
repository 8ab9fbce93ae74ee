#pragma once
// The drawing of the "ruby" demo's Spot component: its draw method, which paints through the
// script View (fills, an ellipse, a half-transparent fill, a thin line and bold text) under the
// square that Spot's outputs place.
#include <string>

std::string RubyDemoSpotDraw();
