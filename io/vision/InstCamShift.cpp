/*
 * Follows a coloured region from image to image. While nothing is tracked, a step starts the
 * tracker from the selection; once tracking, a step moves the box on by one frame. The stored box,
 * angle and flag are what the output getters answer, so they are updated before the outputs fire.
 * A reset drops only the flag, and the next step then needs a selection again.
 */
#include "io/vision/InstCamShift.h"

#include "engine/component/ConnectorIn.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"
#include "io/vision/VisionShim.h"

namespace CS = CamShiftPins;

CCamShiftTracker::~CCamShiftTracker() {
  if (m_tracker) VisionShim().twcv_camshift_free(m_tracker);
}

bool CCamShiftTracker::Start(const CVisionImage& frame, const int selection[4]) {
  // The tracker is used on its own as well as by its component: it opens the library itself.
  if (!m_tracker && !OpenVisionShim()) return false;
  // The handle is made once and reused when tracking starts again after a reset.
  if (!m_tracker) m_tracker = VisionShim().twcv_camshift_new();
  const TwImage plain = frame.Plain();
  return VisionShim().twcv_camshift_start(m_tracker, &plain, selection, minSaturation, minValue) == 0;
}

bool CCamShiftTracker::Track(const CVisionImage& frame, float box[5]) {
  // Before the first Start there is no handle, and the library may not have been opened either.
  if (!m_tracker) return false;
  const TwImage plain = frame.Plain();
  return VisionShim().twcv_camshift_track(m_tracker, &plain, minSaturation, minValue, box) == 0;
}

CInstCamShift::CInstCamShift(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

AreaValue* CInstCamShift::R2L_GetArea(TriggerId, int o) {
  return o == CS::Out::kBox && m_tracking ? &m_box : nullptr;
}
float CInstCamShift::R2L_GetFloat(TriggerId, int o) { return o == CS::Out::kAngle ? m_angle : 0.0f; }
bool CInstCamShift::R2L_GetBoolean(TriggerId, int o) { return o == CS::Out::kTracking && m_tracking; }

void CInstCamShift::L2R_TriggerId(TriggerId, int i) {
  if (i == CS::In::kStep) {
    if (CheckOpenCVDlls(true, true)) Step();
  } else if (i == CS::In::kReset) {
    // The box reads as null while the flag is false; the angle keeps its last value until tracking
    // starts again.
    m_tracking = false;
    FireAll(NewTriggerId());
  }
}

void CInstCamShift::FireAll(TriggerId id) {
  for (int o : {CS::Out::kBox, CS::Out::kAngle, CS::Out::kTracking}) FireOut(this, o, id);
}

void CInstCamShift::Step() {
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, CS::In::kImage);
  if (CVisionImage* frame = input.Get(); frame && frame->Channels() >= 3) {
    m_tracker.minSaturation = InInt(this, CS::In::kMinSaturation, t);
    m_tracker.minValue = InInt(this, CS::In::kMinValue, t);
    // Tracking errors are dropped: box, angle and flag stay as they were.
    if (!m_tracking) {
      CConnectorIn* in = GetInput(CS::In::kSelection);
      if (const AreaValue* selection = in ? in->R2L_GetArea(t) : nullptr) {
        // The tracker gets whole numbers cut toward zero (10.7 becomes 10), while m_box keeps the
        // selection's fractions.
        const int rect[4] = {static_cast<int>(selection->X), static_cast<int>(selection->Y),
                             static_cast<int>(selection->Width), static_cast<int>(selection->Height)};
        if (m_tracker.Start(*frame, rect)) {
          m_box = *selection;
          m_angle = 0.0f;
          m_tracking = true;
        }
      }
    } else if (float box[5]; m_tracker.Track(*frame, box)) {
      // From centre to corner: centre (50, 40) with size 20 by 10 gives X 40 and Y 35.
      m_box = AreaValue(box[0] - box[2] / 2, box[1] - box[3] / 2, box[2], box[3]);
      m_angle = box[4];
    }
  }
  // Fires even without an image or after a failed start or track; readers then get the values kept
  // from before.
  FireAll(t);
}
