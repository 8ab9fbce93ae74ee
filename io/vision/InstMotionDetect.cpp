/*
 * Finds moving regions by handing each frame, with its time, to the detector in the OpenCV shim.
 * Process reads the settings from the inputs, Run fills five parallel lists with one entry per
 * region, and the outputs fire afterwards, so that consumers pull finished lists.
 */
#include "io/vision/InstMotionDetect.h"

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"
#include "io/vision/VisionShim.h"

namespace MD = MotionDetectPins;

namespace {

// Seconds on a steady clock since the process first asked.
double SecondsSinceStart() {
  // Set on the first call and shared by the callers, so times count up from about zero. A steady
  // clock does not jump when the system time is changed.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fallback stands for a missing link only; a linked input that delivers 0 gives 0.
float InFloatOr(CInst* inst, int i, TriggerId id, float fallback) {
  CConnectorIn* in = inst->GetInput(i);
  return in && in->HasLinks() ? in->GetFloat(id) : fallback;
}

}  // namespace

CMotionTemplateDetector::~CMotionTemplateDetector() {
  if (m_detector) VisionShim().twcv_motion_free(m_detector);
}

int CMotionTemplateDetector::Run(const CVisionImage& frame, double timestamp, int threshold, CVisionImage& picture) {
  // Emptied before anything can fail, so a failed run leaves no regions of an earlier frame.
  for (FloatArray* list : {&centreX, &centreY, &width, &height, &direction}) list->clear();
  // The detector is used on its own as well as by its component: it opens the library itself.
  if (!m_detector && !OpenVisionShim()) return -1;
  // The same detector serves frame after frame, since motion is found by comparing with earlier
  // ones.
  if (!m_detector) m_detector = VisionShim().twcv_motion_new();
  const TwImage plainFrame = frame.Plain();
  TwImage plainPicture = picture.Plain();
  const float* regions = nullptr;
  int count = 0;
  const int result = VisionShim().twcv_motion_run(m_detector, &plainFrame, timestamp, threshold, duration, maxDelta,
                                                  minDelta, &plainPicture, &regions, &count);
  for (int k = 0; k < count; ++k) {
    // Regions lie end to end, five floats each, so region 2 starts at float 10.
    const float* r = regions + 5 * k;
    centreX.push_back(r[0]);
    centreY.push_back(r[1]);
    width.push_back(r[2]);
    height.push_back(r[3]);
    direction.push_back(r[4]);
  }
  return result;
}

CInstMotionDetect::CInstMotionDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

bool CInstMotionDetect::R2L_GetBoolean(TriggerId, int o) { return o == MD::Out::kFound && m_found; }

// The lists stay the detector's and are refilled by the next run; a consumer that needs the values
// longer has to copy them.
FloatArray* CInstMotionDetect::R2L_GetFloatArray(TriggerId, int o) {
  switch (o) {
    case MD::Out::kCentreX: return &m_detector.centreX;
    case MD::Out::kCentreY: return &m_detector.centreY;
    case MD::Out::kWidth: return &m_detector.width;
    case MD::Out::kHeight: return &m_detector.height;
    case MD::Out::kDirection: return &m_detector.direction;
    default: return nullptr;
  }
}

int CInstMotionDetect::Process(CVisionImage& in, CVisionImage& out) {
  const TriggerId t = NewTriggerId();
  m_detector.duration = InFloatOr(this, MD::In::kDuration, t, 1.0f);
  m_detector.minDelta = InFloatOr(this, MD::In::kMinDelta, t, 0.05f);
  m_detector.maxDelta = InFloatOr(this, MD::In::kMaxDelta, t, 0.5f);
  CConnectorIn* thresholdIn = GetInput(MD::In::kThreshold);
  const int threshold = thresholdIn && thresholdIn->HasLinks() ? thresholdIn->GetInt(t) : 30;
  const int result = m_detector.Run(in, SecondsSinceStart(), threshold, out);
  // After an error none of the outputs below fire.
  if (result != 0) return result;
  m_found = !m_detector.centreX.empty();
  // Needs kFound to kDirection to be consecutive in the enum (1 to 6). Output 0 is not fired here:
  // the base does that once the update is done.
  for (int o = MD::Out::kFound; o <= MD::Out::kDirection; ++o) FireOut(this, o, t);
  return 0;
}
