/*
 * Feeds drawn frames to the CamShift, motion, Haar cascade and image window components and checks
 * where they place the object. Tracking needs several frames, so a test swaps the source's matrix
 * between calls of Fire while the component or detector keeps its state from one frame to the
 * next. The probes' fired lists are not cleared here, so the sizes compared are running totals
 * over the whole test. Positions and angles are compared within a tolerance, since the trackers
 * only approximate the drawn shape.
 */
#include <cmath>
#include <fstream>

#include "io/vision/InstCamShift.h"
#include "io/vision/InstHaarFace.h"
#include "io/vision/InstImShow.h"
#include "io/vision/InstMotionDetect.h"
#include "platform/ui/window/Window.h"
#include "tests/io/vision/VisionTestKit.h"

namespace {

class Tracking : public VisionTest {};
namespace CS = CamShiftPins;
namespace HF = HaarFacePins;

// Degrees between two directions, the short way round.
double AngleApart(double a, double b) {
  // For 350 and 10 the difference is 340, which is over 180, so the result is 20. Without this,
  // directions on either side of 0 would seem almost a full turn apart.
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// The point is the patch's top left corner, so the centre lies 12 pixels further right and down.
// The grey ground has saturation 0, below the minimum of 60 that the test sets, which leaves the
// red patch as the only coloured thing to track.
cv::Mat RedPatchAt(cv::Point at) {
  return PictureWithBox({160, 120}, cv::Scalar(128, 128, 128), cv::Rect(at.x, at.y, 24, 24), cv::Scalar(0, 0, 230));
}

}  // namespace

TEST_F(Tracking, CamShiftFollowsAMovedPatch) {
  auto* cam = Make<CInstCamShift>(597);
  ImageSource* source = FeedImage(cam);
  // The probe is kept because the test later moves the selection through it.
  Probe* selection = Feed(cam, CS::In::kSelection, CT_Area, [](Probe& p) { p.area = AreaValue(30, 40, 24, 24); });
  FeedInt(cam, CS::In::kMinSaturation, 60);
  FeedInt(cam, CS::In::kMinValue, 30);
  Probe* sink = Watch(cam);
  source->mat = RedPatchAt({30, 40});
  Fire(cam, CS::In::kStep);
  ASSERT_TRUE(cam->R2L_GetBoolean(0, CS::Out::kTracking));
  EXPECT_EQ(*cam->R2L_GetArea(0, CS::Out::kBox), AreaValue(30, 40, 24, 24));
  // One step fires three outputs. The second step and the reset add three each, which makes the 9
  // checked further down.
  ASSERT_EQ(sink->fired.size(), 3u);
  // The patch moves 10 pixels right and 6 down; the box follows it.
  source->mat = RedPatchAt({40, 46});
  Fire(cam, CS::In::kStep);
  const AreaValue box = *cam->R2L_GetArea(0, CS::Out::kBox);
  // The centre is compared rather than the corner, as the tracked box may change its size a little
  // while it follows the patch.
  EXPECT_NEAR(box.X + box.Width / 2, 40 + 12, 1.5);
  EXPECT_NEAR(box.Y + box.Height / 2, 46 + 12, 1.5);
  // A reset stops tracking and fires all three outputs.
  Fire(cam, CS::In::kReset);
  EXPECT_FALSE(cam->R2L_GetBoolean(0, CS::Out::kTracking));
  EXPECT_EQ(cam->R2L_GetArea(0, CS::Out::kBox), nullptr);
  EXPECT_EQ(sink->fired.size(), 9u);
  // A new start takes its histogram from the new selection.
  selection->area = AreaValue(40, 46, 24, 24);
  // The source still holds the patch at (40, 46), so the selection has to lie there for the new
  // histogram to be taken from red pixels.
  Fire(cam, CS::In::kStep);
  EXPECT_TRUE(cam->R2L_GetBoolean(0, CS::Out::kTracking));
}

TEST_F(Tracking, CamShiftAngleOfATiltedEllipse) {
  // OpenCV 4's CamShift gives the long axis's angle clockwise on the screen plus 90 degrees (0 to
  // 180); the component negates it.
  struct Case {
    double drawn, expected;
  };
  // The drawing angle also runs clockwise on the screen: 30 + 90 = 120 becomes -120, and -30 + 90
  // = 60 becomes -60.
  for (const Case& c : {Case{30.0, -120.0}, Case{-30.0, -60.0}}) {
    auto* cam = Make<CInstCamShift>(597);
    ImageSource* source = FeedImage(cam);
    Feed(cam, CS::In::kSelection, CT_Area, [](Probe& p) { p.area = AreaValue(60, 40, 40, 40); });
    FeedInt(cam, CS::In::kMinSaturation, 60);
    cv::Mat picture(120, 160, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::ellipse(picture, cv::Point(80, 60), cv::Size(40, 14), c.drawn, 0, 360, cv::Scalar(0, 0, 230), cv::FILLED);
    source->mat = picture;
    Fire(cam, CS::In::kStep);
    // Further steps on the same picture let the window settle from the square 40 x 40 selection
    // onto the 80 x 28 ellipse before the angle is read.
    for (int k = 0; k < 3; ++k) Fire(cam, CS::In::kStep);
    const float angle = cam->R2L_GetFloat(0, CS::Out::kAngle);
    EXPECT_NEAR(angle, c.expected, 4.0) << "drawn at " << c.drawn;
  }
}

TEST_F(Tracking, MotionNoneOnTheFirstFrameThenAMovingSquareWithItsDirection) {
  struct Case {
    cv::Point step;
    double direction;  // counter-clockwise from the right, y up
  };
  // Image rows grow downwards while directions count with y up, so a step of (0, 6) moves down and
  // is expected as 270, and (0, -6) as 90.
  for (const Case& c : {Case{{6, 0}, 0.0}, Case{{0, 6}, 270.0}, Case{{-6, 0}, 180.0}, Case{{0, -6}, 90.0}}) {
    // A new detector for each case, since what it remembers of earlier frames would mix two
    // directions.
    CMotionTemplateDetector detector;
    CVisionImage picture(240, 320, 4);
    // The 60 x 60 square starts in the middle of the picture. Seven steps of 6 move it 42 pixels
    // by the last frame, so it stays inside in all four directions.
    cv::Point at(130, 90);
    bool seen = false;
    for (int frame = 0; frame < 8; ++frame) {
      const cv::Mat image =
          PictureWithBox({320, 240}, cv::Scalar(30, 30, 30), cv::Rect(at.x, at.y, 60, 60), cv::Scalar(220, 220, 220));
      // The time goes up by 0.1 with each frame, from 5.0 to 5.7.
      detector.Run(ViewOf(image), 5.0 + 0.1 * frame, 30, picture);
      if (frame == 0) {
        EXPECT_TRUE(detector.centreX.empty());
      } else if (frame >= 3 && !detector.direction.empty()) {
        seen = true;
        EXPECT_LT(AngleApart(detector.direction[0], c.direction), 20.0)
            << "step " << c.step << " frame " << frame << " got " << detector.direction[0];
      }
      at += c.step;
    }
    // The direction is only compared on frames that report one, so without this check a detector
    // that never reports any would pass.
    EXPECT_TRUE(seen) << "step " << c.step;
  }
}

TEST_F(Tracking, MotionComponentFiresItsOutputsInOrder) {
  auto* motion = Make<CInstMotionDetect>(599);
  ImageSource* source = FeedImage(motion);
  Probe* sink = Watch(motion);
  source->mat = PictureWithBox({64, 48}, cv::Scalar(0, 0, 0), cv::Rect(10, 10, 20, 20), cv::Scalar(255, 255, 255));
  Fire(motion, 0);
  std::vector<int> order;
  for (const auto& f : sink->fired) order.push_back(f.first);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  // A single frame has nothing to be compared with, so no motion is found, yet the direction
  // output still gives an array rather than null. Asking the found output for an array gives null.
  EXPECT_FALSE(motion->R2L_GetBoolean(0, MotionDetectPins::Out::kFound));
  ASSERT_NE(motion->R2L_GetFloatArray(0, MotionDetectPins::Out::kDirection), nullptr);
  EXPECT_EQ(motion->R2L_GetFloatArray(0, MotionDetectPins::Out::kFound), nullptr);
}

TEST_F(Tracking, HaarFlagsAndTheFrontalFaceCascadeOnABlankPicture) {
  // The first argument adds 9 and the second adds 4, so both together give 13.
  EXPECT_EQ(CInstHaarFace::FlagsFor(false, true), 4);
  EXPECT_EQ(CInstHaarFace::FlagsFor(true, true), 13);
  EXPECT_EQ(CInstHaarFace::FlagsFor(true, false), 9);
  auto* haar = Make<CInstHaarFace>(596);
  ImageSource* source = FeedImage(haar);
  Probe* path = FeedString(haar, HF::In::kCascadePath, "/nonexistent/cascade.xml");
  Probe* sink = Watch(haar);
  source->mat = cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(200));
  Fire(haar, HF::In::kImage);
  // A missing file detects nothing; the outputs still fire, and the load is tried again.
  EXPECT_FALSE(haar->CascadeLoaded());
  EXPECT_EQ(sink->fired.size(), 2u);
  // The test needs OpenCV's cascade files installed under this path. Only the text of the linked
  // input changes; the next image makes the component load the file.
  path->text = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
  Fire(haar, HF::In::kImage);
  EXPECT_TRUE(haar->CascadeLoaded());
  EXPECT_EQ(haar->R2L_GetInt(0, HF::Out::kCount), 0);
  EXPECT_EQ(haar->R2L_GetArea(0, HF::Out::kBox), nullptr);
  EXPECT_EQ(sink->fired.size(), 4u);
}

TEST_F(Tracking, ImageWindowShowsTheMatrixInAWindowTitledWithTheName) {
  auto* show = Make<CInstImShow>(649);
  ImageSource* source = FeedImage(show);
  // The name holds e acute as the single byte E9, while the window is looked up under the UTF-8
  // bytes C3 A9, so the title has to be converted on the way.
  FeedString(show, ImShowPins::In::kName, "Camera \xE9");
  Probe* sink = Watch(show);
  // A bitmap-only source shows nothing.
  source->bitmap = std::make_unique<Gdiplus::Bitmap>(8, 8);
  Fire(show, 0);
  EXPECT_FALSE(show->Shown());
  EXPECT_EQ(show->R2L_GetMat(0, 0), nullptr);
  source->mat = PictureWithBox({40, 30}, cv::Scalar(0, 0, 0), cv::Rect(10, 10, 5, 5), cv::Scalar(0, 255, 0));
  const TriggerId id = Fire(show, 0);
  ASSERT_TRUE(show->Shown());
  // One entry after two calls of Fire: the picture without a matrix fired nothing, and the second
  // passed its own trigger id on.
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, id);
  // The same address as the source's matrix: the output hands the pixels on without copying them.
  EXPECT_EQ(show->R2L_GetMat(0, 0)->Data(), source->mat.data);
  Window* window = FindImageWindow("Camera \xC3\xA9");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetClientRect().Width(), 40);
  std::unique_ptr<Gdiplus::Bitmap> snapshot = window->Snapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->GetPixel(12, 12).GetG(), 255);
  EXPECT_EQ(snapshot->GetPixel(2, 2).GetG(), 0);
}

TEST_F(Tracking, HaarOneStageCascadeFindsItsPatternWhereItWasDrawn) {
  // One stage of one stump: a 20 x 20 window whose middle 10 x 10 is clearly brighter than the
  // window as a whole.
  const std::string folder = twtest::MakeTempSubdir("haar");
  const std::string path = folder + "/square.xml";
  // The feature is 4 times the sum of the middle 10 x 10 minus the sum of the whole 20 x 20. On an
  // even grey g that is 400g - 400g = 0, below the node's threshold of 1.5, so the leaf -1 fails
  // the stage threshold of 0. A bright middle gives the leaf 1 and passes.
  std::ofstream(path) << R"(<?xml version="1.0"?>
<opencv_storage>
<cascade>
  <stageType>BOOST</stageType>
  <featureType>HAAR</featureType>
  <height>20</height>
  <width>20</width>
  <stageParams><maxWeakCount>1</maxWeakCount></stageParams>
  <featureParams><maxCatCount>0</maxCatCount></featureParams>
  <stageNum>1</stageNum>
  <stages>
    <_>
      <maxWeakCount>1</maxWeakCount>
      <stageThreshold>0.</stageThreshold>
      <weakClassifiers>
        <_>
          <internalNodes>0 -1 0 1.5</internalNodes>
          <leafValues>-1. 1.</leafValues></_></weakClassifiers></_></stages>
  <features>
    <_>
      <rects>
        <_>0 0 20 20 -1.</_>
        <_>5 5 10 10 4.</_></rects>
      <tilted>0</tilted></_></features></cascade>
</opencv_storage>
)";
  auto* haar = Make<CInstHaarFace>(596);
  ImageSource* source = FeedImage(haar);
  FeedString(haar, HF::In::kCascadePath, path.c_str());
  source->mat = PictureWithBox({200, 150}, cv::Scalar::all(20), cv::Rect(110, 60, 20, 20), cv::Scalar::all(230));
  Fire(haar, HF::In::kImage);
  ASSERT_TRUE(haar->CascadeLoaded());
  ASSERT_GE(haar->R2L_GetInt(0, HF::Out::kCount), 1);
  const AreaValue box = *haar->R2L_GetArea(0, HF::Out::kBox);
  EXPECT_NEAR(box.X + box.Width / 2, 120, 4) << box.X << "," << box.Y << " " << box.Width;
  EXPECT_NEAR(box.Y + box.Height / 2, 70, 4);
  // The bright square is 20 pixels wide and the pattern wants it to fill the middle half of the
  // window, so the best window is 40 wide, the cascade's 20 at scale 2, centred on (120, 70).
  EXPECT_NEAR(box.Width, 40, 8);
}
