#pragma once
// Binds the engine's settings to the process-wide application settings, so the engine reads
// "Trigger Limit", "Display exact floats", "Save Positions as Bytes for conversion to V1",
// "Link Curvature", "Animate modules" and "Module animation speed" from them. Idempotent.
void BindEngineSettings();
