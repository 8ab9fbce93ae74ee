#pragma once
// Registers the preset components (types 189, 190, 409, 536, 1159, 1160, 1161, 1163, 1164) with
// the factory table. Start-up calls it once before any schematic is read; returns the number of
// ids filled (0 when already registered).
int RegisterPresetComponents();
