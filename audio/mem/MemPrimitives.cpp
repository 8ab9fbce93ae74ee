#include "audio/MemPrimitives.h"

#include "audio/InstCreateWaveTable.h"
#include "audio/InstMemAccess.h"
#include "audio/InstMemArraySetAt.h"
#include "audio/InstMemCreate.h"
#include "audio/InstMemToFloatArray.h"
#include "audio/InstMemToMemArray.h"
#include "audio/InstStreamCapture.h"
#include "audio/InstStreamTableRead.h"
#include "audio/InstStreamWaveRead.h"
#include "audio/InstStreamWaveWrite.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterMemPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstCreateWaveTable", &MakePrimitive<CInstCreateWaveTable>},
      {"CInstMemCreate", &MakePrimitive<CInstMemCreate>},
      {"CInstMemGetAt", &MakePrimitive<CInstMemGetAt>},
      {"CInstMemArrayGetAt", &MakePrimitive<CInstMemArrayGetAt>},
      {"CInstMemInfo", &MakePrimitive<CInstMemInfo>},
      {"CInstMemReadByte", &MakePrimitive<CInstMemReadByte>},
      {"CInstMemWriteByte", &MakePrimitive<CInstMemWriteByte>},
      {"CInstMemCopy", &MakePrimitive<CInstMemCopy>},
      {"CInstMemSection", &MakePrimitive<CInstMemSection>},
      {"CInstMemToFloatArray", &MakePrimitive<CInstMemToFloatArray>},
      {"CInstMemStereoToFloatArray", &MakePrimitive<CInstMemStereoToFloatArray>},
      {"CInstMemArraySetAt", &MakePrimitive<CInstMemArraySetAt>},
      {"CInstMemToMemArray", &MakePrimitive<CInstMemToMemArray>},
      {"CInstMemToMipmap", &MakePrimitive<CInstMemToMipmap>},
      {"CInstStreamToFloat", &MakePrimitive<CInstStreamToFloat>},
      {"CInstStreamToFloatArray", &MakePrimitive<CInstStreamToFloatArray>},
      {"CInstStreamWaveRead", &MakePrimitive<CInstStreamWaveRead>},
      {"CInstStreamWaveReadHop", &MakePrimitive<CInstStreamWaveReadHop>},
      {"CInstStreamWaveArrayRead", &MakePrimitive<CInstStreamWaveArrayRead>},
      {"CInstStreamTableRead", &MakePrimitive<CInstStreamTableRead>},
      {"CInstStreamWaveWriteMono", &MakePrimitive<CInstStreamWaveWriteMono>},
      {"CInstStreamWaveWriteStereo", &MakePrimitive<CInstStreamWaveWriteStereo>},
  });
}
