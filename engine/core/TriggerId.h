#pragma once
// The id carried by every trigger and link pass, taken from the engine's counter
// (CInst::NewTriggerId). Components and connectors compare it to recognise a pass they served.
#include <cstdint>

using TriggerId = int32_t;
