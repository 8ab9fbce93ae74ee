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
