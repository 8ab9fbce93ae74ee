/*
 * A constant table pairs opcodes with places, and a linear search answers from it. The table holds
 * the exceptions to the default, so an opcode that gets no row is sent to the UI thread. Nothing
 * here changes at run time, so lookups from several threads need no lock.
 */
#include "plugin/vst2/DispatchPlaces.h"

namespace {

struct SDispatchRow {
  VstInt32 opcode;
  DispatchPlace place;
};

// One row per opcode: the search stops at the first match, so a second row for the same opcode
// would have no effect.
constexpr SDispatchRow kRows[] = {
    // Parameters: the instance takes the audio lock itself.
    {effGetParamLabel, DispatchPlace::CallerThread},
    {effGetParamDisplay, DispatchPlace::CallerThread},
    {effGetParamName, DispatchPlace::CallerThread},
    {effCanBeAutomated, DispatchPlace::CallerThread},
    {effString2Parameter, DispatchPlace::CallerThread},
    {effGetParameterProperties, DispatchPlace::CallerThread},
    // MIDI events arrive on the audio thread.
    {effProcessEvents, DispatchPlace::CallerThread},
    // Answers fixed after construction.
    {effIdentify, DispatchPlace::CallerThread},
    {effGetInputProperties, DispatchPlace::CallerThread},
    {effGetOutputProperties, DispatchPlace::CallerThread},
    {effGetPlugCategory, DispatchPlace::CallerThread},
    {effGetEffectName, DispatchPlace::CallerThread},
    {effGetVendorString, DispatchPlace::CallerThread},
    {effGetProductString, DispatchPlace::CallerThread},
    {effGetVendorVersion, DispatchPlace::CallerThread},
    {effCanDo, DispatchPlace::CallerThread},
    {effGetTailSize, DispatchPlace::CallerThread},
    {effGetVstVersion, DispatchPlace::CallerThread},
    // The editor window and closing.
    {effClose, DispatchPlace::UiThreadAlways},
    {effEditGetRect, DispatchPlace::UiThreadAlways},
    {effEditOpen, DispatchPlace::UiThreadAlways},
    {effEditClose, DispatchPlace::UiThreadAlways},
    {effEditIdle, DispatchPlace::UiThreadAlways},
};

}  // namespace

DispatchPlace DispatchPlaceOf(VstInt32 opcode) {
  for (const SDispatchRow& row : kRows)
    if (row.opcode == opcode) return row.place;
  // effSetProgram, for example, has no row and ends here.
  return DispatchPlace::UiThread;
}
