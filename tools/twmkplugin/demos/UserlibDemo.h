#pragma once
// The user-library demo: host parameter 0 "In" (0 to 1) sets the Float row "x" of an external
// library component and calls the function "process" of the library at libraryPath at every
// change; the row's output sets host parameter 1 "Out". With embed the component embeds the
// library (its bytes travel in the component's record); otherwise it reaches it by its path.
#include <string>

class CSynth;
class CInstCustom;
class CString;

// Builds the module inside the engine's root module; null with the reason in *error.
CInstCustom* BuildUserlibDemo(CSynth& synth, const CString& label, const std::string& libraryPath, bool embed,
                              std::string* error);
