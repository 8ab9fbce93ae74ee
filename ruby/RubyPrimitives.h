#pragma once

// Registers the Ruby component classes, the script subsystem's engine hooks and its GUI work.
void RegisterRubyPrimitives();
