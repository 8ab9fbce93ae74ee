#pragma once
// Registers the stream component classes of the audio subsystem with the primitive factory.
void RegisterAudioPrimitives();
