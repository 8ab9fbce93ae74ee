// Shared wave media: blocks of 65536 frames, the media record, reading audio files, the waveform
// picture and the export to a wave file through the export dialog (answered by script), read back
// by python3's wave module, soxi and sndfile-info.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "audio/sequencer/SeqDlgExportWave.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "tests/audio/sequencer/SeqTestRig.h"
#include "tests/support/TestSupport.h"

using seqrig::LoadFrom;
using seqrig::SeqTest;
using seqrig::Stored;

namespace {

// Any failure of stat counts as absent, and a directory counts as present, so this answers only
// whether something can be found at the path.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// "command -v" is built into the shell, hence the sh -c; it exits with 0 when the tool is found.
// The name is pasted into the command line as it stands, so pass plain tool names only.
bool HaveTool(const char* name) { return twtest::RunCommand({"sh", "-c", std::string("command -v ") + name}) == 0; }

TEST_F(SeqTest, AppendFillsBlocksOfFixedSize) {
  CSeqSharedWave* mono = Media(0, 1, 44100);
  // One frame more than a block holds: frame 65536 has to open a second block and land at its
  // index 0. Each sample equals its own frame number, and floats hold these whole numbers exactly.
  std::vector<float> frames(65537);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(i);
  mono->Append(frames.data(), 65537, 1);
  ASSERT_EQ(mono->GetBlocks().size(), 2u);
  EXPECT_EQ(mono->GetFrameCount(), 65537u);
  EXPECT_EQ(mono->GetBlocks()[1][0], 65536.0f);
  EXPECT_EQ(mono->GetBlocks()[0][65535], 65535.0f);

  CSeqSharedWave* quad = Media(0, 4, 44100);
  const float stereo[] = {1, 2, 3, 4, 5, 6};
  // Three stereo frames go into a four-channel media. Each frame keeps its own two samples and the
  // channels without a source become 0, so frame 2 reads 5, 6, 0, 0.
  quad->Append(stereo, 3, 2);
  EXPECT_EQ(std::vector<float>(quad->FrameAt(2), quad->FrameAt(2) + 4), (std::vector<float>{5, 6, 0, 0}));
  EXPECT_EQ(std::vector<float>(quad->FrameAt(0), quad->FrameAt(0) + 4), (std::vector<float>{1, 2, 0, 0}));

  // Clear drops the channel count along with the frames, so a cleared media has no format until
  // one is set again.
  quad->Clear();
  EXPECT_EQ(quad->GetFrameCount(), 0u);
  EXPECT_EQ(quad->GetChannels(), 0u);
  EXPECT_TRUE(quad->GetBlocks().empty());
  delete mono;
  delete quad;
}

TEST_F(SeqTest, MediaRecordRoundTripsAndRejectsShortData) {
  // Two full blocks and 10 frames in a third, so that saving and loading both cross block borders
  // and end in a partly filled block.
  std::unique_ptr<CSeqSharedWave> wave(Media(65536 * 2 + 10, 4, 48000));
  wave->SetName("take");
  wave->SetFlag(false);
  const auto bytes = Stored([&](CArchive& ar) { wave->Save(ar); });
  // name (1 + 4 bytes), flag, three counts, then every frame's four floats in order.
  ASSERT_EQ(bytes.size(), 5u + 1 + 12 + (65536u * 2 + 10) * 16);
  // The last float of the record belongs to frame 131081, channel index 3: 131081 * 10 + 4 =
  // 1310814. It shows that frames are stored in order, with no padding up to the block size.
  float last;
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(last, static_cast<float>((65536 * 2 + 9) * 10 + 4));

  std::unique_ptr<CSeqSharedWave> copy(static_cast<CSeqSharedWave*>(seq->GetMediaStore().CreateMedia(0)));
  LoadFrom(bytes, [&](CArchive& ar) { copy->Load(ar, 0); });
  EXPECT_EQ(copy->GetName(), "take");
  EXPECT_FALSE(copy->GetFlag());
  EXPECT_EQ(copy->GetFrameCount(), wave->GetFrameCount());
  EXPECT_EQ(copy->GetChannels(), 4u);
  EXPECT_EQ(copy->GetSampleRate(), 48000u);
  ASSERT_EQ(copy->GetBlocks().size(), 3u);
  // Both sides of the first block border, the first frame and the last one (65536 * 2 + 9); 16
  // bytes are one frame of four floats.
  for (uint32_t f : {0u, 65535u, 65536u, 131081u})
    EXPECT_EQ(0, std::memcmp(copy->FrameAt(f), wave->FrameAt(f), 16)) << f;
  // A loaded media grows like a recorded one.
  const float more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The two new frames become 131082 and 131083, right behind the 10 loaded frames of the third
  // block. The neighbour 131081 must stay as it was, and the 8 is the last channel of the second
  // new frame.
  copy->Append(more, 2, 4);
  EXPECT_EQ(copy->GetFrameCount(), 65536u * 2 + 12);
  EXPECT_EQ(0, std::memcmp(copy->FrameAt(131081), wave->FrameAt(131081), 16));
  EXPECT_EQ(copy->FrameAt(131083)[3], 8.0f);

  // Counts beyond the bytes there: refused before anything is allocated.
  std::vector<uint8_t> lying = bytes;
  // The counts start at offset 6, after five name bytes and the flag, so these four bytes fall
  // among them and promise far more data than follows.
  lying[7] = 0xFF, lying[8] = 0xFF, lying[9] = 0xFF, lying[10] = 0xFF;
  EXPECT_ANY_THROW(LoadFrom(lying, [&](CArchive& ar) { copy->Load(ar, 0); }));
  // Here the counts are true but the very last float is gone, so loading has to fail on the final
  // frame too.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
  EXPECT_ANY_THROW(LoadFrom(cut, [&](CArchive& ar) { copy->Load(ar, 0); }));
}

TEST_F(SeqTest, StoreListsMediaWhileTheyHaveUsers) {
  CSeqMediaStore& store = seq->GetMediaStore();
  // Type 0 yields a wave and type 1 yields null. Creating a media does not list it: the index
  // stays -1 until the first user is added.
  EXPECT_EQ(store.CreateMedia(1), nullptr);
  CSeqSharedMedia* media = store.CreateMedia(0);
  EXPECT_EQ(store.IndexOf(media), -1);
  EXPECT_EQ(store.IndexOf(nullptr), -1);
  ISeqSharedMediaOwner a, b;
  media->AddUser(&a);
  // Adding the same owner again changes nothing: two users remain after three calls, so a single
  // RemoveUser(&a) takes that owner out completely.
  media->AddUser(&a);
  media->AddUser(&b);
  EXPECT_EQ(media->GetUsers().size(), 2u);
  EXPECT_EQ(store.IndexOf(media), 0);
  EXPECT_EQ(store.GetMedia(0), media);
  EXPECT_EQ(store.GetMedia(1), nullptr);
  EXPECT_EQ(store.GetMedia(-1), nullptr);
  media->RemoveUser(&a);
  EXPECT_EQ(store.IndexOf(media), 0);
  // Losing its last user takes the media off the list but does not delete it, which is why it can
  // be given a user again below.
  media->RemoveUser(&b);
  EXPECT_EQ(store.IndexOf(media), -1);
  media->AddUser(&a);  // left to the store, which deletes it with the engine
}

TEST_F(SeqTest, ReadsAudioFilesAndDrawsTheirWaveform) {
  const std::string dir = twtest::MakeTempSubdir("seq-media-read");
  const std::string path = dir + "/ramp.wav";
  // python3 writes 1000 stereo 16-bit frames at 32000 Hz: left a square of +-16384, right 0.
  ASSERT_EQ(twtest::RunCommand({"python3", "-c",
                                "import sys, wave, struct\n"
                                "w = wave.open(sys.argv[1], 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(32000)\n"
                                "w.writeframes(b''.join(struct.pack('<hh', 16384 if (i // 50) % 2 == 0 else -16384, 0)"
                                " for i in range(1000))); w.close()\n",
                                path}),
            0);
  std::unique_ptr<CSeqSharedWave> wave(static_cast<CSeqSharedWave*>(seq->GetMediaStore().CreateMedia(0)));
  ASSERT_TRUE(wave->LoadFile(path.c_str()));
  EXPECT_EQ(wave->GetFrameCount(), 1000u);
  EXPECT_EQ(wave->GetChannels(), 2u);
  EXPECT_EQ(wave->GetSampleRate(), 32000u);
  // 16-bit samples are scaled by 32768, so 16384 reads as 0.5. The square flips every 50 frames,
  // which makes frame 50 the first negative one.
  EXPECT_EQ(wave->FrameAt(0)[0], 0.5f);
  EXPECT_EQ(wave->FrameAt(50)[0], -0.5f);
  // The length is 1000 for 1000 frames at 32000 Hz: it counts frames, not time.
  EXPECT_EQ(wave->GetLength().value, 1000.0);

  // One column per 100 frames, 100 pixels high: black from y 25 to 75 around the centre line.
  Gdiplus::Bitmap* picture = wave->GetWaveform();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 10u);
  EXPECT_EQ(picture->GetHeight(), 100u);
  // The square repeats every 100 frames, so each column sees both 0.5 and -0.5 and its bar reaches
  // 25 pixels up and down from y 50. Rows 10 and 90 lie outside the bar and stay transparent.
  for (int x : {1, 5, 8}) {
    EXPECT_EQ(picture->GetPixel(x, 50).GetAlpha(), 255) << x;
    EXPECT_EQ(picture->GetPixel(x, 50).GetValue() & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(picture->GetPixel(x, 10).GetAlpha(), 0) << x;
    EXPECT_EQ(picture->GetPixel(x, 90).GetAlpha(), 0) << x;
  }

  // A file that is not audio changes nothing.
  twtest::WriteFileBytes(dir + "/junk.wav", {'n', 'o', 'p', 'e'});
  // Both ways of reading report failure by returning false, and the frames and the rate of the
  // earlier file survive.
  EXPECT_FALSE(wave->ReadFile((dir + "/junk.wav").c_str()));
  EXPECT_FALSE(wave->LoadFile((dir + "/missing.wav").c_str()));
  EXPECT_EQ(wave->GetFrameCount(), 1000u);
  EXPECT_EQ(wave->GetSampleRate(), 32000u);
}

TEST_F(SeqTest, ShortMediaHaveNoWaveform) {
  std::unique_ptr<CSeqSharedWave> empty(static_cast<CSeqSharedWave*>(seq->GetMediaStore().CreateMedia(0)));
  EXPECT_EQ(empty->GetWaveform(), nullptr);
  // A column needs 100 whole frames: 99 / 100 gives no column and so no picture, while 100 frames
  // give a picture one pixel wide.
  std::unique_ptr<CSeqSharedWave> short99(Media(99, 1, 44100));
  EXPECT_EQ(short99->GetWaveform(), nullptr);
  std::unique_ptr<CSeqSharedWave> one(Media(1, 1, 44100));
  EXPECT_EQ(one->GetWaveform(), nullptr);
  std::unique_ptr<CSeqSharedWave> hundred(Media(100, 1, 44100));
  ASSERT_NE(hundred->GetWaveform(), nullptr);
  EXPECT_EQ(hundred->GetWaveform()->GetWidth(), 1u);
}

TEST(SeqExportDialog, ChannelsAndFormat) {
  CDlgSeqExportWave two(2, nullptr);
  // A new dialog starts with every channel of the media chosen and with format 1.
  EXPECT_EQ(two.GetSelectedChannels(), (std::vector<int>{0, 1}));
  EXPECT_EQ(two.GetFormat(), 1);
  two.SetChannelChecked(3, true);  // a channel the media lacks is never chosen
  two.SetChannelChecked(0, false);
  EXPECT_EQ(two.GetSelectedChannels(), (std::vector<int>{1}));
  // Pairs of radio index and expected format. Indexes 0 to 4 map to themselves and the rest give
  // 1; as 5 follows 4, its result shows a fallback to 1 and not the previous format being kept.
  const std::pair<int, int> formats[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {7, 1}, {-1, 1}};
  for (auto [radio, format] : formats) {
    two.SetFormatIndex(radio);
    EXPECT_EQ(two.GetFormat(), format) << radio;
  }

  // Through the dialog service: boxes of missing channels are disabled and keep their state.
  ModalDialogRecorder recorder;
  // Boxes 32601 to 32604 stand for channels 0 to 3, and 32605 is the format group. The answer also
  // ticks 32603, which a two-channel media lacks, and the selection must still be channel 1 alone.
  recorder.QueueAnswer({IDOK, {{32601, false}, {32602, true}, {32603, true}}, {{32605, 3}}});
  CDlgSeqExportWave dialog(2, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedChannels(), (std::vector<int>{1}));
  EXPECT_EQ(dialog.GetFormat(), 3);
  const auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].resourceId, 32600);
  ASSERT_EQ(requests[0].checks.size(), 4u);
  EXPECT_TRUE(requests[0].checks[1].enabled);
  EXPECT_FALSE(requests[0].checks[2].enabled);
  // The request records what the dialog showed before it was answered, so this is the default
  // format and not the scripted 3.
  EXPECT_EQ(requests[0].radios.at(0).index, 1);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // nothing scripted
}

// ExportWave asks for channels and format through the dialog, so each test queues an answer in the
// recorder before it exports. Each test also makes a temporary directory for its files.
class SeqExportTest : public SeqTest {
 protected:
  SeqExportTest() : dir(twtest::MakeTempSubdir("seq-export")) {}
  // Four channels; channel c of frame f = (f * 100 + c * 7 - 3000) / 2^23, exact in 24 bits.
  CSeqSharedWave* Quad(uint32_t frames) {
    // The caller owns the returned wave; the tests hold it in a unique_ptr and add no user to it.
    auto* wave = static_cast<CSeqSharedWave*>(seq->GetMediaStore().CreateMedia(0));
    wave->SetChannels(4);
    wave->SetSampleRate(48000);
    for (uint32_t f = 0; f < frames; ++f) {
      float frame[4];
      for (int c = 0; c < 4; ++c) frame[c] = static_cast<float>(Int24(f, c)) / 8388608.0f;
      wave->Append(frame, 1, 4);
    }
    return wave;
  }
  // Values differ for every frame and channel, since c * 7 stays below the 100 between frames; a
  // swapped channel or a shifted frame therefore shows. Channel 0 starts at -3000 and reaches 0 at
  // frame 30, so both signs are covered.
  static int Int24(uint32_t f, int c) { return static_cast<int>(f) * 100 + c * 7 - 3000; }
  std::string dir;
  ModalDialogRecorder dialogs;
};

TEST_F(SeqExportTest, ChosenChannelsInTheChosenFormat) {
  std::unique_ptr<CSeqSharedWave> wave(Quad(500));
  const std::string path = dir + "/out.wav";
  // Boxes 1 and 3 pick source channels 0 and 2, which become the two channels of the file. Format
  // index 2 is 24-bit integer, 3 bytes per sample.
  dialogs.QueueAnswer({IDOK, {{32601, true}, {32602, false}, {32603, true}, {32604, false}}, {{32605, 2}}});
  // From beat 0 for far more beats than there are: every frame.
  ASSERT_TRUE(wave->ExportWave(path.c_str(), 0.0, 1e12));

  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", "-c",
                                "import sys, wave\n"
                                "w = wave.open(sys.argv[1], 'rb')\n"
                                "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\n"
                                "d = w.readframes(w.getnframes())\n"
                                "v = [int.from_bytes(d[i:i + 3], 'little', signed=True) for i in range(0, len(d), 3)]\n"
                                "print(' '.join(map(str, v)))\n",
                                path},
                               &out),
            0);
  // Channels, bytes per sample, rate and frame count as the script prints them; the rate is the
  // media's own 48000. The samples follow interleaved, channel 0 before channel 2 in each frame.
  std::string expected = "2 3 48000 500\n";
  for (uint32_t f = 0; f < 500; ++f)
    expected += std::to_string(Int24(f, 0)) + " " + std::to_string(Int24(f, 2)) + (f == 499 ? "\n" : " ");
  EXPECT_EQ(out, expected);

  // These tools are a second opinion on the header. A machine without them prints a note and the
  // test goes on, as the comparison above has already checked every sample.
  if (HaveTool("soxi")) {
    std::string info;
    ASSERT_EQ(twtest::RunCommand({"soxi", "-c", path}, &info), 0);
    EXPECT_EQ(info, "2\n");
    ASSERT_EQ(twtest::RunCommand({"soxi", "-b", path}, &info), 0);
    EXPECT_EQ(info, "24\n");
    ASSERT_EQ(twtest::RunCommand({"soxi", "-s", path}, &info), 0);
    EXPECT_EQ(info, "500\n");
  } else {
    std::fprintf(stderr, "soxi missing: its check is skipped\n");
  }
  if (HaveTool("sndfile-info")) {
    std::string info;
    ASSERT_EQ(twtest::RunCommand({"sndfile-info", path}, &info), 0);
    EXPECT_NE(info.find("Channels    : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Bit Width     : 24"), std::string::npos) << info;
    EXPECT_NE(info.find("Frames      : 500"), std::string::npos) << info;
  } else {
    std::fprintf(stderr, "sndfile-info missing: its check is skipped\n");
  }
}

TEST_F(SeqExportTest, StartAndLengthCountInSequencerBeats) {
  std::unique_ptr<CSeqSharedWave> wave(Quad(500));
  const std::string path = dir + "/part.wav";
  // Box 32601 is left out of the answer and keeps its tick, so only channel 0 is exported. Format
  // index 4 is 32-bit float.
  dialogs.QueueAnswer({IDOK, {{32602, false}, {32603, false}, {32604, false}}, {{32605, 4}}});
  // 22050 samples per beat: frames 100 .. 299.
  ASSERT_TRUE(wave->ExportWave(path.c_str(), 100.0 / 22050.0, 200.0 / 22050.0));
  std::string out;
  // The script walks the chunks itself: it skips the 12-byte RIFF header, then steps over each
  // chunk and its pad byte when the size is odd. It prints the format tag (3 is IEEE float),
  // channels, frame count, and first and last sample scaled back to whole numbers.
  ASSERT_EQ(twtest::RunCommand({"python3", "-c",
                                "import sys, struct\n"
                                "d = open(sys.argv[1], 'rb').read()\n"
                                "p, chunks = 12, {}\n"
                                "while p + 8 <= len(d):\n"
                                "  size = struct.unpack_from('<I', d, p + 4)[0]\n"
                                "  chunks[d[p:p + 4]] = d[p + 8:p + 8 + size]; p += 8 + size + (size & 1)\n"
                                "fmt = struct.unpack_from('<HH', chunks[b'fmt '])\n"
                                "n = len(chunks[b'data']) // 4\n"
                                "v = struct.unpack('<%df' % n, chunks[b'data'])\n"
                                "print(fmt[0], fmt[1], n, round(v[0] * 2 ** 23), round(v[-1] * 2 ** 23))\n",
                                path},
                               &out),
            0);
  // Frame 100 holds 100 * 100 - 3000 = 7000 and frame 299 holds 26900. Beats turn into frames at
  // the sequencer's 22050 per beat, although the media is at 48000 Hz.
  EXPECT_EQ(out, "3 1 200 " + std::to_string(Int24(100, 0)) + " " + std::to_string(Int24(299, 0)) + "\n");
}

TEST_F(SeqExportTest, NothingIsWrittenWhenThereIsNothingToWrite) {
  std::unique_ptr<CSeqSharedWave> wave(Quad(100));
  struct Case {
    const char* name;
    ModalDialogAnswer answer;
    double start, length;
  };
  // An empty answer with IDOK accepts the dialog's defaults, so the last three cases fail because
  // of their range alone. The media has frames 0 to 99, so a start at frame 100 is already past
  // the last one.
  const Case cases[] = {
      {"cancelled", {IDCANCEL, {}, {}}, 0.0, 1.0},
      {"no channel", {IDOK, {{32601, false}, {32602, false}, {32603, false}, {32604, false}}, {}}, 0.0, 1.0},
      {"start beyond the end", {IDOK, {}, {}}, 1.0, 1.0},
      {"start at the end", {IDOK, {}, {}}, 100.0 / 22050.0, 1.0},
      {"no length", {IDOK, {}, {}}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one path, and the file must still be absent after each export, so a refused
    // export may not even leave an empty file behind.
    const std::string path = dir + "/none.wav";
    dialogs.QueueAnswer(c.answer);
    EXPECT_FALSE(wave->ExportWave(path.c_str(), c.start, c.length));
    EXPECT_FALSE(Exists(path));
  }
  // Without a sequencer the dialog is not even shown.
  const size_t shown = dialogs.Requests().size();
  // A store built without a sequencer still creates media, but their export has to return false,
  // and the unchanged request count proves that no dialog was opened.
  CSeqMediaStore orphanStore(nullptr);
  std::unique_ptr<CSeqSharedMedia> orphan(orphanStore.CreateMedia(0));
  EXPECT_FALSE(orphan->ExportWave((dir + "/orphan.wav").c_str(), 0.0, 1.0));
  EXPECT_EQ(dialogs.Requests().size(), shown);
}

}  // namespace
