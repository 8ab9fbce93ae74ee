/*
 * Registers the wave components and gives them their shared steps: a stored file name becomes a
 * path, the path becomes a buffer of floats, and the buffer can be wrapped in a memory block. The
 * empty path is the failure value that links the first two steps, since ReadWaveFileSamples
 * answers it with kNoReader. The buffer passes to the caller only with kRead; every other result
 * leaves the output empty, with nothing to free.
 */
#include "audio/wavefile/WaveFilePrimitives.h"

#include <cctype>
#include <memory>
#include <new>

#include "audio/wavefile/AudioFileReader.h"
#include "audio/wavefile/InstWaveFileArray.h"
#include "audio/wavefile/InstWaveLoad.h"
#include "audio/wavefile/InstWaveSave.h"
#include "audio/mem/MemBuffer.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineServices.h"
#include "values/support/TextFileAccess.h"

namespace {

// Wave memory sizes travel as 32-bit byte counts.
constexpr uint32_t kMaxWaveFloats = 0x7FFFFFFFu / sizeof(float);

}  // namespace

void RegisterWaveFilePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstWaveLoad", &MakePrimitive<CInstWaveLoad>, WaveLoadPins::In::kChannel + 1, WaveLoadPins::Out::kStatus + 1},
      {"CInstWaveFileArray", &MakePrimitive<CInstWaveFileArray>,
       WaveFileArrayPins::In::kDoNotStore + 1, WaveFileArrayPins::Out::kChannelMode + 1},
      {"CInstWaveSave", &MakePrimitive<CInstWaveSave>, WaveSavePins::In::kFormat + 1, WaveSavePins::Out::kFailed + 1},
  });
}

CString ResolveWaveFilePath(CInst* inst, const CString& name) {
  CString text = name;
  text.Trim();
  // "C:\x\y.wav" names x/y.wav below the schematic folder: a drive of a stored Windows path
  // never stands for the root of this system.
  if (text.GetLength() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    // "C:\x\y.wav" becomes "\x\y.wav" here and "x\y.wav" after the trim, so it is joined to the
    // folder like a relative name. A bare "C:\" has nothing left and gives the empty path.
    text = text.Mid(2);
    text.TrimLeft("/\\");
    if (text.IsEmpty()) return CString();
  }
  IEngineServices* engine = inst ? inst->GetEngine() : nullptr;
  // Without a component or an engine the folder is empty.
  return ResolveTextFilePath(text, engine ? engine->GetSchematicFolder() : CString());
}

WaveReadResult ReadWaveFileSamples(const CString& path, WaveFileSamples* out) {
  *out = WaveFileSamples();
  if (path.IsEmpty()) return WaveReadResult::kNoReader;
  std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader(AudioFile::CreateReader(path));
  if (!reader) return WaveReadResult::kNoReader;
  WaveFileSamples read;
  read.rate = reader->GetSampleRate();
  read.channels = reader->GetChannels();
  read.count = reader->ReadAllocated(&read.samples, AudioFile::kReadAll);
  reader->Close();
  reader.reset();
  // The limit is 536870911 floats, or 2147483644 bytes, the largest whole number of floats within
  // a signed 32-bit size.
  if (!read.samples || read.count == 0 || read.count > kMaxWaveFloats || read.channels <= 0) {
    FreeMemBuffer(read.samples);
    return WaveReadResult::kNoSamples;
  }
  *out = read;
  return WaveReadResult::kRead;
}

CMemBlock* NewWaveBlock(float* buffer, size_t floats, int32_t channels) {
  // The block takes its size in bytes, not in floats.
  return new (std::nothrow) CMemBlock(buffer, floats * sizeof(float), channels);
}
