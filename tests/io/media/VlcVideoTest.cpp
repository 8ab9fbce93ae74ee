/*
 * Plays generated clips through the VLC video input and checks the picture as matrix and as
 * bitmap, the state output, delivery on request, the width limit and single steps. A playing test
 * writes a clip, feeds its path, fires open and pumps events until the watching probe has recorded
 * enough picture firings. Playback runs on its own time, so counts are awaited with a time limit,
 * and a fixed wait follows where a surplus picture would be the failure.
 */
#include <cstdlib>

#include <opencv2/core.hpp>

#include "io/base/DllChecks.h"
#include "io/media/InstVlcVideoStreamIn.h"
#include "io/media/VlcLibrary.h"
#include "platform/gdiplus/classes/Image.h"
#include "plugin/classes/SystemStart.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/vision/VisionTestKit.h"

namespace {

namespace VV = VlcVideoPins;

class VlcVideo : public IoTest {
 public:
  void SetUp() override {
    StartSystem(kSystemDrawing);
    folder = twtest::MakeTempSubdir("vlcvideo");
  }
  // Runs the script to its end before returning, so the clip is complete when its path is fed. A
  // failing script records an error but the path still comes back.
  std::string Clip(const char* name, int width, int height, int frames) {
    const std::string path = folder + "/" + name;
    const std::string command = "/usr/bin/python3 " + std::string(TW_IO_MEDIA_DIR) + "/make_y4m.py " + path + " " +
                                std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(frames);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
  }
  // A running total: these tests do not clear the fired list, so they compare against an earlier
  // total or the number expected since opening.
  static int Pictures(Probe* sink) {
    int count = 0;
    for (const auto& f : sink->fired) count += f.first == VV::Out::kPicture;
    return count;
  }
  std::string folder;
};

}  // namespace

TEST_F(VlcVideo, ChecksFindTheirPlugins) {
  EXPECT_FALSE(VlcPluginFolder().empty());
  EXPECT_TRUE(CheckVlcDlls(false, false));
  EXPECT_TRUE(CheckVlcAudioDlls(false, false));
  EXPECT_FALSE(VlcPluginsPresent({"no_such_module"}));
}

TEST_F(VlcVideo, DeliversThePicturesOfAClip) {
  const std::string clip = Clip("halves.y4m", 64, 48, 250);
  auto* video = Make<CInstVlcVideoStreamIn>(661);
  FeedString(video, VV::In::kPath, clip.c_str());
  FeedBool(video, VV::In::kMute, true);
  Probe* sink = Watch(video);
  Fire(video, VV::In::kOpen);
  // Read right after the trigger without pumping, so the size has to be known by the time open
  // returns.
  EXPECT_EQ(video->Width(), 64);
  EXPECT_EQ(video->Height(), 48);
  ASSERT_TRUE(PumpUntil([&] { return Pictures(sink) >= 3; }, 20000));
  ASSERT_NE(video->R2L_GetMat(0, 0), nullptr);
  const cv::Mat mat = AsMat(video->R2L_GetMat(0, 0));
  const cv::Mat* picture = &mat;
  ASSERT_EQ(picture->type(), CV_8UC4);
  // Columns 8 and 56 lie on either side of the middle at 32: the left must be dark and the right
  // bright in the first three channels.
  for (int y : {4, 24, 44}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_LT(picture->at<cv::Vec4b>(y, 8)[c], 60) << y;
      EXPECT_GT(picture->at<cv::Vec4b>(y, 56)[c], 180) << y;
    }
  }
  EXPECT_EQ(video->R2L_GetInt(0, VV::Out::kState), 1);
  EXPECT_GT(video->R2L_GetBitmap(0, 0)->GetPixel(56, 24).GetG(), 180);
  // Opening the same path again does not probe its size again.
  Fire(video, VV::In::kOpen);
  EXPECT_EQ(video->ProbeCount(), 1);
  Fire(video, VV::In::kStop);
  EXPECT_EQ(video->R2L_GetInt(0, VV::Out::kState), 0);
}

TEST_F(VlcVideo, OnePicturePerRequest) {
  const std::string clip = Clip("requested.y4m", 64, 48, 250);
  auto* video = Make<CInstVlcVideoStreamIn>(661);
  FeedString(video, VV::In::kPath, clip.c_str());
  FeedBool(video, VV::In::kOnRequest, true);
  Probe* sink = Watch(video);
  Fire(video, VV::In::kOpen);
  // A condition that is never true makes the pump a plain wait of 500 ms, in which an unrequested
  // picture would show up.
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(Pictures(sink), 0);
  for (int request = 1; request <= 2; ++request) {
    Fire(video, VV::In::kRequest);
    ASSERT_TRUE(PumpUntil([&] { return Pictures(sink) >= request; }, 10000));
    PumpUntil([] { return false; }, 300);
    // Equality after the extra 300 ms catches a request that delivers two pictures, which the wait
    // above would let through.
    EXPECT_EQ(Pictures(sink), request);
  }
  EXPECT_GT(AsMat(video->R2L_GetMat(0, 0)).at<cv::Vec4b>(24, 56)[1], 180);
}

TEST_F(VlcVideo, WidePicturesAreClampedTo1600) {
  const std::string clip = Clip("wide.y4m", 1920, 1080, 30);
  auto* video = Make<CInstVlcVideoStreamIn>(661);
  FeedString(video, VV::In::kPath, clip.c_str());
  FeedBool(video, VV::In::kMute, true);
  Probe* sink = Watch(video);
  Fire(video, VV::In::kOpen);
  ASSERT_TRUE(PumpUntil([&] { return Pictures(sink) >= 1; }, 20000));
  const CVisionImage* picture = video->R2L_GetMat(0, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Cols(), 1600);
  // Only the width is limited, 1920 to 1600; the height stays, so the proportions change.
  EXPECT_EQ(picture->Rows(), 1080);
  EXPECT_EQ(video->R2L_GetBitmap(0, 0)->GetWidth(), 1600u);
}

TEST_F(VlcVideo, AStepWhilePausedDeliversOnePicture) {
  const std::string clip = Clip("steps.y4m", 64, 48, 250);
  auto* video = Make<CInstVlcVideoStreamIn>(661);
  FeedString(video, VV::In::kPath, clip.c_str());
  FeedBool(video, VV::In::kMute, true);
  Probe* sink = Watch(video);
  Fire(video, VV::In::kOpen);
  ASSERT_TRUE(PumpUntil([&] { return Pictures(sink) >= 2; }, 20000));
  Fire(video, VV::In::kPause);
  // Pictures already on their way arrive; then the stream rests.
  PumpUntil([] { return false; }, 700);
  // The baseline for the step. It must hold still for another 300 ms, or the one picture more at
  // the end could not be put down to the step.
  const int resting = Pictures(sink);
  PumpUntil([] { return false; }, 300);
  ASSERT_EQ(Pictures(sink), resting);
  Fire(video, VV::In::kNextFrame);
  EXPECT_EQ(video->R2L_GetInt(0, VV::Out::kState), 2);
  ASSERT_TRUE(PumpUntil([&] { return Pictures(sink) > resting; }, 10000));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Pictures(sink), resting + 1);
}
