/*
 * Ties the class names of the wave-memory components to the functions that make them, along with
 * their input and output counts, in a single call to RegisterPrimitiveClasses. The component
 * headers are included for the classes and for their pin enums, so the counts follow the same
 * numbering as the components' own code.
 */
#include "audio/mem/MemPrimitives.h"

#include "audio/mem/InstCreateWaveTable.h"
#include "audio/mem/InstMemAccess.h"
#include "audio/mem/InstMemArraySetAt.h"
#include "audio/mem/InstMemCreate.h"
#include "audio/mem/InstMemToFloatArray.h"
#include "audio/mem/InstMemToMemArray.h"
#include "audio/mem/InstStreamCapture.h"
#include "audio/mem/InstStreamTableRead.h"
#include "audio/mem/InstStreamWaveRead.h"
#include "audio/mem/InstStreamWaveWrite.h"
#include "catalogue/PrimitiveFactory.h"

// The names are string literals, which the compiler does not compare with the class in the same
// row, so renaming a class means looking at both.
void RegisterMemPrimitives() {
  // Each row holds the name, the maker, the input count and the output count. A count is the last
  // pin's enumerator plus one, since pins are numbered from 0: CInstStreamWaveWriteStereo ends at
  // In::kRight = 3 and Out::kRight = 1, which gives 4 inputs and 2 outputs. A pin added after the
  // last one must therefore be named here instead, or the count stays short. CInstMemWriteByte and
  // CInstMemCopy have a literal 0 for no outputs, and CInstStreamToFloatArray passes kPinsVariable
  // in place of both counts.
  RegisterPrimitiveClasses({
      {"CInstCreateWaveTable", &MakePrimitive<CInstCreateWaveTable>,
       CreateWaveTablePins::In::kBuild + 1, CreateWaveTablePins::Out::kBuilt + 1},
      {"CInstMemCreate", &MakePrimitive<CInstMemCreate>,
       MemCreatePins::In::kStereo + 1, MemCreatePins::Out::kBlock + 1},
      {"CInstMemGetAt", &MakePrimitive<CInstMemGetAt>, MemGetAtPins::In::kPick + 1, MemGetAtPins::Out::kDone + 1},
      {"CInstMemArrayGetAt", &MakePrimitive<CInstMemArrayGetAt>,
       MemArrayGetAtPins::In::kIndex + 1, MemArrayGetAtPins::Out::kBlock + 1},
      {"CInstMemInfo", &MakePrimitive<CInstMemInfo>, MemInfoPins::In::kBlock + 1, MemInfoPins::Out::kChannels + 1},
      {"CInstMemReadByte", &MakePrimitive<CInstMemReadByte>,
       MemReadBytePins::In::kRead + 1, MemReadBytePins::Out::kValue + 1},
      {"CInstMemWriteByte", &MakePrimitive<CInstMemWriteByte>, MemWriteBytePins::In::kWrite + 1, 0},
      {"CInstMemCopy", &MakePrimitive<CInstMemCopy>, MemCopyPins::In::kCopy + 1, 0},
      {"CInstMemSection", &MakePrimitive<CInstMemSection>,
       MemSectionPins::In::kCut + 1, MemSectionPins::Out::kBlock + 1},
      {"CInstMemToFloatArray", &MakePrimitive<CInstMemToFloatArray>,
       MemToFloatArrayPins::In::kConvert + 1, MemToFloatArrayPins::Out::kArray + 1},
      {"CInstMemStereoToFloatArray", &MakePrimitive<CInstMemStereoToFloatArray>,
       MemOverviewPins::In::kFramesPerPoint + 1, MemOverviewPins::Out::kPointCount + 1},
      {"CInstMemArraySetAt", &MakePrimitive<CInstMemArraySetAt>,
       MemArraySetAtPins::In::kMono + 1, MemArraySetAtPins::Out::kChannels + 1},
      {"CInstMemToMemArray", &MakePrimitive<CInstMemToMemArray>,
       MemSlicerPins::In::kSliceFloats + 1, MemSlicerPins::Out::kArray + 1},
      {"CInstMemToMipmap", &MakePrimitive<CInstMemToMipmap>,
       MemMipmapPins::In::kFftMode + 1, MemMipmapPins::Out::kUnused + 1},
      {"CInstStreamToFloat", &MakePrimitive<CInstStreamToFloat>,
       StreamToFloatPins::In::kTrigger + 1, StreamToFloatPins::Out::kValue + 1},
      {"CInstStreamToFloatArray", &MakePrimitive<CInstStreamToFloatArray>, kPinsVariable, kPinsVariable},
      {"CInstStreamWaveRead", &MakePrimitive<CInstStreamWaveRead>,
       WaveReadPins::In::kIndex + 1, WaveReadPins::Out::kRight + 1},
      {"CInstStreamWaveReadHop", &MakePrimitive<CInstStreamWaveReadHop>,
       WaveReadHopPins::In::kHop + 1, WaveReadHopPins::Out::kRight + 1},
      {"CInstStreamWaveArrayRead", &MakePrimitive<CInstStreamWaveArrayRead>,
       WaveArrayReadPins::In::kIndex + 1, WaveArrayReadPins::Out::kRight + 1},
      {"CInstStreamTableRead", &MakePrimitive<CInstStreamTableRead>,
       TableReadPins::In::kSync + 1, TableReadPins::Out::kValue + 1},
      {"CInstStreamWaveWriteMono", &MakePrimitive<CInstStreamWaveWriteMono>,
       WaveWriteMonoPins::In::kValue + 1, WaveWriteMonoPins::Out::kValue + 1},
      {"CInstStreamWaveWriteStereo", &MakePrimitive<CInstStreamWaveWriteStereo>,
       WaveWriteStereoPins::In::kRight + 1, WaveWriteStereoPins::Out::kRight + 1},
  });
}
