// Sound files: the input is a file opened the way the wave file components open one (a WAVE
// reader first, then MP3), read a little through the caller's buffer and then all at once; and the
// loop points the instrument reader takes from the same file.
#include "audio/wavefile/AudioFileReader.h"
#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WavLoopPoints.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTarget.h"

#include <memory>

TW_FUZZ_TARGET(audio_file) {
  static tw::fuzz::FuzzInputFile file("audio_file");
  const std::string& path = file.Write(data, size);

  SWavLoop loop;
  ReadWavLoop(path, &loop);

  std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader(AudioFile::CreateReader(path.c_str()));
  if (!reader) return;
  (void)reader->GetChannels();
  (void)reader->GetSampleRate();
  float piece[333];
  reader->ReadFloat(piece, 333);
  float* all = nullptr;
  const uint32_t count = reader->ReadAllocated(&all, AudioFile::kReadAll);
  if (all) {
    volatile float last = all[count - 1];
    (void)last;
    FreeMemBuffer(all);
  }
  reader->Close();
}
