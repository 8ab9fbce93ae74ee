#pragma once
// The engine an instance of the library runs on: the schematic engine, or the stand-in engine
// when the root module record is a stand-in record (written while the component classes a
// schematic needs are not part of the library). The root record's type id decides; everything
// read before it is read by both.
#include <memory>

#include "plugin/vst2/Vst2Engine.h"

std::unique_ptr<IVst2Engine> MakeLibraryEngine();
