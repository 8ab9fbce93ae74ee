/*
 * Checks the components that take in, delay and record video, with fakes in place of the hardware.
 * Web camera tests go through a capture maker installed by the fixture, whose captures write each
 * call into a log shared with the test. The delay and recording tests feed matrices by hand, and a
 * Python script inspects the finished AVI file. The Ximea test has the component load a fake
 * vendor library, then opens that same library to read its log.
 */
#include <dlfcn.h>

#include <cstdio>
#include <fstream>

#include <opencv2/videoio.hpp>

#include "io/vision/Capture.h"
#include "io/vision/InstVideoFrames.h"
#include "io/vision/InstWebCam.h"
#include "io/vision/InstXimea.h"
#include "io/vision/XimeaApi.h"
#include "tests/io/vision/VisionTestKit.h"

namespace {

namespace WC = WebCamPins;
namespace XI = XimeaPins;
namespace VS = VideoSavePins;

// A camera that hands out numbered frames; index 9 never opens, and a "dead" camera delivers none.
struct FakeCameras {
  // Calls in the order they were made, kept as text so that a test can compare the whole sequence
  // at once.
  std::vector<std::string> calls;
  // Works once: the read that fails clears it, so the camera opened as a replacement delivers
  // again.
  bool dead = false;
  // Counts over all captures, because each one points to this shared record; a replacement camera
  // carries on the numbering.
  int frames = 0;
};

// Does not own the record it points to, which belongs to the fixture and must outlive the capture.
// A failed read leaves both the frame counter and the caller's frame untouched.
class FakeCapture : public ICapture {
 public:
  explicit FakeCapture(FakeCameras* cameras) : m_cameras(cameras) {}
  bool Open(int index) override {
    m_cameras->calls.push_back("open " + std::to_string(index));
    return index != 9;
  }
  void Set(int property, double value) override {
    m_cameras->calls.push_back("set " + std::to_string(property) + " " + std::to_string(static_cast<int>(value)));
  }
  bool Read(CVisionImage& frame) override {
    if (m_cameras->dead) {
      m_cameras->dead = false;
      return false;
    }
    ++m_cameras->frames;
    // Only the top left pixel is marked, with the frame number as its red value, so one pixel
    // tells both which frame arrived and whether it was mirrored. The matrix is a member so that
    // its pixels are still there when the caller uses the view after this call.
    m_frame = PictureWithBox({7, 5}, cv::Scalar(0, 0, 0), cv::Rect(0, 0, 1, 1), cv::Scalar(1, 2, m_cameras->frames));
    frame = ViewOf(m_frame);
    return true;
  }

 private:
  FakeCameras* m_cameras;
  cv::Mat m_frame;
};

class Cameras : public VisionTest {
 public:
  void SetUp() override {
    VisionTest::SetUp();
    // Installed before a test makes its component, so no real camera is opened. The lambda holds
    // this fixture's address, which is why TearDown takes the maker out again.
    SetCaptureMaker([this] { return std::make_unique<FakeCapture>(&cameras); });
  }
  void TearDown() override { SetCaptureMaker(nullptr); }
  FakeCameras cameras;
};

// Returns what the command writes to standard output, joined from pieces of up to 511 characters.
// If the pipe cannot be opened the text is empty, and the caller's search in it then fails the
// test.
std::string RunPython(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  return text;
}

}  // namespace

TEST_F(Cameras, WebCameraOpensGrabsMirrorsAndFallsBackToAnyCamera) {
  auto* cam = Make<CInstWebCam>(648);
  FeedInt(cam, WC::In::kIndex, 2);
  Probe* mirror = FeedBool(cam, WC::In::kMirror, false);
  Probe* sink = Watch(cam);
  // A grab before opening does nothing.
  Fire(cam, WC::In::kGrab);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_EQ(cam->R2L_GetBitmap(0, 0), nullptr);
  Fire(cam, WC::In::kOpen);
  ASSERT_TRUE(cam->IsOpen());
  // Opening asks for the linked index and sets one property; no frame size is requested, unlike in
  // the fallback further down.
  EXPECT_EQ(cameras.calls, (std::vector<std::string>{"open 2", "set 16 1"}));
  Fire(cam, WC::In::kGrab);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(AsMat(cam->R2L_GetMat(0, 0)).at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 1));
  EXPECT_EQ(cam->R2L_GetBitmap(0, 0)->GetPixel(0, 0).GetR(), 1);
  // Mirrored, the marked corner moves to the right.
  mirror->flag = true;
  Fire(cam, WC::In::kGrab);
  // The picture is 7 pixels wide, so column 0 lands in column 6. Red is 2 because this is the
  // second frame read.
  EXPECT_EQ(AsMat(cam->R2L_GetMat(0, 0)).at<cv::Vec3b>(0, 6), cv::Vec3b(1, 2, 2));
  // A camera that delivers nothing is replaced by any camera at 640 x 480.
  cameras.calls.clear();
  cameras.dead = true;
  Fire(cam, WC::In::kGrab);
  // Index -1 stands for any camera, and properties 3 and 4 are the width and height. The grab that
  // failed opens the replacement itself, without another open trigger.
  EXPECT_EQ(cameras.calls, (std::vector<std::string>{"open -1", "set 16 1", "set 3 640", "set 4 480"}));
  // The grab that hit the dead camera fires the output too, making three with the two good ones.
  EXPECT_EQ(sink->fired.size(), 3u);
  Fire(cam, WC::In::kClose);
  EXPECT_FALSE(cam->IsOpen());
  EXPECT_EQ(cam->R2L_GetBitmap(0, 0), nullptr);
}

TEST_F(Cameras, FrameDelayShowsTheFrameOfNMinusOneFramesEarlier) {
  auto* delay = Make<CInstVideoDelay>(602);
  ImageSource* source = FeedImage(delay);
  Probe* n = FeedInt(delay, VideoDelayPins::In::kDelay, 3);
  // Feeds frame k with k as its blue value, in a new matrix each time, and returns the number of
  // the frame that comes out.
  auto frame = [&](int k) {
    source->mat = cv::Mat(2, 3, CV_8UC3, cv::Scalar(k, 0, 0));
    Fire(delay, 0);
    return static_cast<int>(AsMat(delay->OutputImage()).at<cv::Vec3b>(0, 0)[0]);
  };
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(frame(2), 1);
  EXPECT_EQ(frame(3), 1);
  // With a delay of 3 the queue holds frames 2, 3 and 4 and the oldest is shown. Until it has
  // filled, frame 1 stays on screen.
  EXPECT_EQ(frame(4), 2);
  EXPECT_EQ(frame(5), 3);
  n->number = 5;
  // A longer delay keeps what is queued and lets it grow: 3, 4, 5 and 6 are held, so frame 3 is
  // shown again and the count is 4, not yet 5.
  EXPECT_EQ(frame(6), 3);
  EXPECT_EQ(delay->QueuedFrames(), 4u);
  n->number = 2;
  // A shorter delay discards the oldest frames at once. Only 6 and 7 remain, and 6 is shown.
  EXPECT_EQ(frame(7), 6);
  EXPECT_EQ(delay->QueuedFrames(), 2u);
  // Delay 0 passes the frame and keeps the queue.
  n->number = 0;
  EXPECT_EQ(frame(8), 8);
  EXPECT_EQ(delay->QueuedFrames(), 2u);
  // The input frame is copied: changing it later leaves the delayed frame alone.
  n->number = 1;
  frame(9);
  // Writes into the very matrix that was fed as frame 9; a queue sharing its pixels would now show
  // 50.
  source->mat.setTo(cv::Scalar(50, 0, 0));
  EXPECT_EQ(AsMat(delay->OutputImage()).at<cv::Vec3b>(0, 0)[0], 9);
}

// The extension is matched by case, and only a dot in the last part of the path counts, so the
// folder v1.2 does not keep "clip" from getting its ending. A refused path comes back empty. A
// codec text shorter than four characters falls back to IYUV, and a longer one is cut to its first
// four.
TEST_F(Cameras, AviPathAndCodecRules) {
  EXPECT_EQ(CInstVideoSave::AviPathFor("/tmp/clip"), "/tmp/clip.avi");
  EXPECT_EQ(CInstVideoSave::AviPathFor("/tmp/clip.avi"), "/tmp/clip.avi");
  EXPECT_EQ(CInstVideoSave::AviPathFor("/tmp/clip.AVI"), "");
  EXPECT_EQ(CInstVideoSave::AviPathFor("/tmp/clip.mp4"), "");
  EXPECT_EQ(CInstVideoSave::AviPathFor("/tmp/v1.2/clip"), "/tmp/v1.2/clip.avi");
  EXPECT_EQ(CInstVideoSave::AviPathFor(""), "");
  const int iyuv = cv::VideoWriter::fourcc('I', 'Y', 'U', 'V');
  EXPECT_EQ(CInstVideoSave::CodecFor(""), iyuv);
  EXPECT_EQ(CInstVideoSave::CodecFor("-1"), iyuv);
  EXPECT_EQ(CInstVideoSave::CodecFor("MJ"), iyuv);
  EXPECT_EQ(CInstVideoSave::CodecFor("MJPGxx"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
}

TEST_F(Cameras, AviFileHoldsTheRecordedFrames) {
  const std::string folder = twtest::MakeTempSubdir("avi");
  auto* save = Make<CInstVideoSave>(600);
  ImageSource* source = FeedImage(save);
  Probe* path = FeedString(save, VS::In::kPath, "");
  path->text = (folder + "/clip").c_str();
  FeedString(save, VS::In::kCodec, "-1");
  // A negative rate must not keep the recording from starting.
  FeedInt(save, VS::In::kFrameRate, -5);
  Probe* sink = Watch(save);
  source->mat = PictureWithBox({64, 48}, cv::Scalar(20, 20, 20), cv::Rect(8, 8, 16, 16), cv::Scalar(200, 50, 50));
  Fire(save, VS::In::kStart);
  ASSERT_TRUE(save->R2L_GetBoolean(0, 0));
  EXPECT_EQ(save->FilePath(), folder + "/clip.avi");
  for (int k = 0; k < 4; ++k) Fire(save, VS::In::kImage);
  // A frame of another size is left out.
  source->mat = cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(0));
  Fire(save, VS::In::kImage);
  Fire(save, VS::In::kStop);
  EXPECT_FALSE(save->R2L_GetBoolean(0, 0));
  // Starting and stopping each fire the output once; the five image triggers in between fire
  // nothing.
  EXPECT_EQ(sink->fired.size(), 2u);
  const std::string info =
      RunPython("/usr/bin/python3 " + std::string(TW_IO_VISION_DIR) + "/avi_info.py " + folder + "/clip.avi");
  // Five frames from four image triggers of the right size: the picture present at the start is
  // recorded as well. The 10 by 10 frame would have made six.
  EXPECT_NE(info.find("frames=5 fourcc=IYUV width=64 height=48"), std::string::npos) << info;
  std::ifstream file(folder + "/clip.avi", std::ios::binary | std::ios::ate);
  // The file was opened at its end, so the position is its size. A RIFF header leaves its own
  // first 8 bytes out of the length it states, hence the size less 8 below. This holds only once
  // recording has stopped and the file is complete.
  const long size = static_cast<long>(file.tellg());
  EXPECT_NE(info.find("riff=" + std::to_string(size - 8) + " file=" + std::to_string(size)), std::string::npos)
      << info;
  // Another extension records nothing, and the output still fires.
  path->text = (folder + "/clip.mp4").c_str();
  Fire(save, VS::In::kStart);
  EXPECT_FALSE(save->R2L_GetBoolean(0, 0));
  EXPECT_EQ(sink->fired.size(), 3u);
}

// The folder of the fake library is put in the environment before the camera is opened, so that
// the component finds the fake there. Each step then compares the library's log with the exact
// calls expected and clears it, so that the next comparison sees only new ones.
TEST_F(Cameras, XimeaCameraThroughItsVendorLibrary) {
  ::setenv("TW_VENDOR_LIB_PATH", TW_FAKE_VENDOR_DIR, 1);
  auto* xi = Make<CInstXimea>(1024);
  FeedInt(xi, XI::In::kDevice, 1);
  Probe* down = FeedInt(xi, XI::In::kDownsampling, 3);
  FeedInt(xi, XI::In::kFormat, 7);
  FeedInt(xi, XI::In::kFrameRate, 25);
  Probe* sink = Watch(xi);
  Fire(xi, XI::In::kOpen);
  ASSERT_TRUE(xi->IsOpen());
  // RTLD_NOLOAD returns a handle only to a library that is already loaded. A result therefore
  // proves that the component loaded this file, and the log read through it is the one the
  // component's calls went into.
  void* library = ::dlopen((std::string(TW_FAKE_VENDOR_DIR) + "/libm3api.so.2").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto log = reinterpret_cast<const char* (*)()>(::dlsym(library, "fake_xi_log"));
  auto clear = reinterpret_cast<void (*)()>(::dlsym(library, "fake_xi_clear"));
  // Open applies every linked parameter in input order: format clamped to 3, rate as a float,
  // downsampling 3 as 2.
  EXPECT_STREQ(log(), "open 1\nset imgdataformat 3 int 4\nset framerate 25 float 4\nset downsampling 2 int 4\n");
  clear();
  down->number = 9;
  Fire(xi, XI::In::kDownsampling);
  // A trigger on one parameter sends that parameter alone, with 9 brought down to 4.
  EXPECT_STREQ(log(), "set downsampling 4 int 4\n");
  clear();
  // Linking a gain source sends the gain at once.
  FeedFloat(xi, XI::In::kGain, 1.5f);
  EXPECT_STREQ(log(), "set gain 1.5 float 4\n");
  clear();
  Fire(xi, XI::In::kGrab);
  // The caller states the size of its image structure, so a change to the layout of XiImage shows
  // up here and in the fixed 64 below.
  EXPECT_STREQ(log(), ("image size " + std::to_string(sizeof(XiImage)) + " timeout 1000\n").c_str());
  EXPECT_EQ(sizeof(XiImage), 64u);
  Gdiplus::Bitmap* frame = xi->R2L_GetBitmap(0, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetWidth(), 6u);
  // Format 3 has 4 bytes a pixel: blue 10x + y, green +100, red +200.
  EXPECT_EQ(frame->GetPixel(2, 1).GetB(), 21);
  // Pixel (2, 1) has 10 * 2 + 1 = 21 as its blue value, and red is 200 more.
  EXPECT_EQ(frame->GetPixel(2, 1).GetR(), 221);
  // The single firing is the grab's: opening, changing the downsampling and linking the gain sent
  // settings to the camera without firing the output.
  EXPECT_EQ(sink->fired.size(), 1u);
  Fire(xi, XI::In::kClose);
  EXPECT_FALSE(xi->IsOpen());
  EXPECT_EQ(xi->R2L_GetBitmap(0, 0), nullptr);
  // Dropping the frame told the consumers.
  EXPECT_EQ(sink->fired.size(), 2u);
  ::unsetenv("TW_VENDOR_LIB_PATH");
}
