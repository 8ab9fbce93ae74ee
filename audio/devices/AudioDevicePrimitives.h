#pragma once
// Registers the device stream components and the device and sample-rate components, installs the
// ASIO and DirectSound back ends for the engine, and lets the engine's device blocks reach the
// output components' stages.
void RegisterAudioDevicePrimitives();
