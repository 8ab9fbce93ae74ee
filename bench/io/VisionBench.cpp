// Vision: colour detection of a 640 x 480 frame through the component (target: at most 15 ms a
// frame), and a 640 x 480 bitmap turned into a matrix and back into a bitmap (target: at most 2 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include <opencv2/imgproc.hpp>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "io/vision/InstColorDetect.h"
#include "io/vision/MatBitmap.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "plugin/classes/SystemStart.h"

namespace {

// Offers one matrix on a Bitmap output.
class FrameSource : public CInst {
 public:
  explicit FrameSource(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(CT_Bitmap);
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  // The view is rebuilt on each request from the current size, channel count, data pointer and row
  // step of `frame`, so a matrix assigned to `frame` later is picked up. The returned pointer is
  // to a member: the next request overwrites what it points at.
  CVisionImage* R2L_GetMat(TriggerId, int) override {
    view = CVisionImage::View(frame.rows, frame.cols, frame.channels(), frame.data, frame.step[0]);
    return &view;
  }
  cv::Mat frame;
  CVisionImage view;
};

// Offers the lower (output 0) and upper (output 1) colour bounds.
class BoundsSource : public CInst {
 public:
  explicit BoundsSource(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    for (int k = 0; k < 2; ++k) {
      auto* out = new CConnectorOut(this, k, 4, static_cast<int16_t>(2 * k + 1));
      out->SetDataType(CT_FloatArray);
      Outputs().push_back(out);
    }
  }
  bool TriggerOnLinkChange(int) override { return false; }
  // Any index other than 0 gives the upper bound.
  FloatArray* R2L_GetFloatArray(TriggerId, int o) override { return o == 0 ? &lower : &upper; }
  // Three floats per bound, one for each channel. Taken as OpenCV's 8-bit hue, saturation and
  // value, the two red shapes drawn below are (0, 255, 255) and (0, 255, 230) and fall inside,
  // while the background is about (105, 204, 200) and fails on hue. Taken as blue, green, red,
  // neither shape would fit, as their green is 0.
  FloatArray lower{0.0f, 150.0f, 150.0f};
  FloatArray upper{20.0f, 255.0f, 255.0f};
};

void BM_ColourDetection640x480(benchmark::State& state) {
  StartSystem(kSystemClasses | kSystemDrawing);
  auto engine = std::make_unique<CSynth>();
  CInstCustom* root = engine->GetRootModule();
  CInst* detect = CreatePrimitive(598, engine.get(), root, 0, 0);
  root->GetContents()->AddChild(detect);
  auto* source = new FrameSource(root);
  root->GetContents()->AddChild(source);
  source->frame = cv::Mat(480, 640, CV_8UC3, cv::Scalar(200, 120, 40));
  // The rectangle covers x 100 to 259 and y 80 to 199, the circle x 390 to 510 and y 240 to 360.
  // They do not touch, so they count as two regions; moving them together would break the checks
  // for 2.
  cv::rectangle(source->frame, cv::Rect(100, 80, 160, 120), cv::Scalar(0, 0, 255), cv::FILLED);
  cv::circle(source->frame, cv::Point(450, 300), 60, cv::Scalar(0, 0, 230), cv::FILLED);
  root->LinkConnectors(source->GetOutputAt(0), detect->GetInput(ColorDetectPins::In::kImage));
  auto* bounds = new BoundsSource(root);
  root->GetContents()->AddChild(bounds);
  root->LinkConnectors(bounds->GetOutputAt(0), detect->GetInput(ColorDetectPins::In::kLower));
  root->LinkConnectors(bounds->GetOutputAt(1), detect->GetInput(ColorDetectPins::In::kUpper));
  // The first detection loads the vision libraries: it runs before the timed loop, which then
  // measures the detection alone.
  detect->L2R_TriggerId(engine->NextTriggerId(), 0);
  // After SkipWithError the timed loop runs no iterations.
  if (detect->R2L_GetInt(0, ColorDetectPins::Out::kCount) != 2) state.SkipWithError("regions not found");
  for (auto _ : state) {
    detect->L2R_TriggerId(engine->NextTriggerId(), 0);
    benchmark::DoNotOptimize(detect->R2L_GetInt(0, ColorDetectPins::Out::kCount));
  }
  // Checked again so that a wrong count from the last timed pass is reported as an error.
  if (detect->R2L_GetInt(0, ColorDetectPins::Out::kCount) != 2) state.SkipWithError("regions not found");
}
BENCHMARK(BM_ColourDetection640x480)->Unit(benchmark::kMillisecond);

void BM_BitmapToMatrixToBitmap640x480(benchmark::State& state) {
  StartSystem(kSystemDrawing);
  Gdiplus::Bitmap bitmap(640, 480, Gdiplus::PixelFormat32bppARGB);
  {
    // The scope destroys the Graphics before the loop reads the bitmap.
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(255, 30, 90, 200));
  }
  // One object is rebuilt on every pass, so its construction is not timed; the matrix is made and
  // destroyed inside each pass.
  CMatBitmap back;
  for (auto _ : state) {
    CVisionImage mat = MatFromBitmap(&bitmap);
    back.Rebuild(mat);
    benchmark::DoNotOptimize(back.Get());
  }
}
// In this unit the 2 ms target reads as 2000.
BENCHMARK(BM_BitmapToMatrixToBitmap640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
