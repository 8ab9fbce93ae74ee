#pragma once
// The I/O families demo: the effect demo with one component of each family whose outside library
// is opened on first use, each reaching its library when the load has finished (an after-load
// trigger): the audio stream input (VLC), the HTTP download of a URL on 127.0.0.1 that nothing
// serves (libcurl), the game controller list (SDL), the HID device (hidapi), the DMX output
// (libftdi1), the Wii remote (cwiid) and the web camera (the OpenCV shim). None of them is linked
// to the audio path: with or without their libraries the effect passes the same sound.
class CSynth;
class CInstCustom;

// Adds the components to the effect demo's module; false when a component is missing.
bool AddIoFamiliesDemo(CSynth& synth, CInstCustom* module);
