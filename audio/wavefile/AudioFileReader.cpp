/*
 * Chooses a reader by letting each format try to open the file, so the content decides and not the
 * file extension.
 */
#include "audio/wavefile/AudioFileReader.h"

#include <memory>

#include "audio/wavefile/MP3FileReader.h"
#include "audio/wavefile/WaveFileReader.h"

namespace AudioFile {

CAbstractAudioFileReader* CreateReader(const char* path) {
  auto wave = std::make_unique<CWaveFileReader>();
  if (wave->Open(path)) return wave.release();
  wave.reset();
  auto mp3 = std::make_unique<CMP3FileReader>();
  if (mp3->Open(path)) return mp3.release();
  return nullptr;
}

}  // namespace AudioFile
