// The OpenCV shim: the only code that calls OpenCV, built as a library of its own with a plain C
// face (io/vision/VisionShimApi.h). Every entry catches OpenCV's errors and keeps their text.
#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/optflow/motempl.hpp>
#include <opencv2/video/tracking.hpp>
#include <opencv2/videoio.hpp>

#include "io/vision/VisionShimApi.h"

#define TW_SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One text per thread, so it must be read on the thread whose call failed. A later success does
// not clear it; only the return value tells whether a call failed.
thread_local std::string t_error;

// Wraps the caller's buffer without copying, so writes to the result land in that buffer, which
// must outlive it. A null or empty image becomes an empty matrix.
cv::Mat AsMat(const TwImage* image) {
  if (!image || !image->data || image->rows <= 0 || image->cols <= 0) return cv::Mat();
  return cv::Mat(image->rows, image->cols, CV_8UC(image->channels), image->data, image->step);
}

// Runs the work and turns an OpenCV error (or any other) into -1 with its text kept.
template <typename Work>
int Guarded(Work&& work) {
  // Keeps C++ exceptions from crossing the C interface. Work done before the throw stays, so
  // output buffers may already be partly changed when -1 comes back.
  try {
    return work();
  } catch (const std::exception& e) {  // OpenCV's errors are standard exceptions too
    t_error = e.what();
  }
  return -1;
}

// A 1-channel input comes back as the same pixels, not a copy: callers must not write into the
// result. Two channels make cvtColor throw.
cv::Mat Grey(const cv::Mat& in) {
  if (in.channels() == 1) return in;
  cv::Mat grey;
  cv::cvtColor(in, grey, in.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

// Writes a result that OpenCV may have reallocated back into the caller's buffer.
int CopyInto(const cv::Mat& result, TwImage* out) {
  cv::Mat target = AsMat(out);
  // OpenCV silently allocates a new matrix when the given one has the wrong shape, so the size and
  // type are compared here before anything is copied.
  if (target.empty() || result.size() != target.size() || result.type() != target.type()) {
    t_error = "result does not fit the output image";
    return -1;
  }
  // Equal pointers mean OpenCV wrote straight into the caller's buffer and nothing is left to
  // copy.
  if (result.data != target.data) result.copyTo(target);
  return 0;
}

// Follows a colour by its hue histogram. Start learns the histogram from a selected rectangle;
// Track marks how well each pixel fits it and moves the window there. Start must come first, as
// Track has no histogram of its own to search with.
class CamShiftTracker {
 public:
  static constexpr int kBins = 30;
  void Start(const cv::Mat& frame, const cv::Rect& selection, int minSaturation, int minValue) {
    Prepare(frame, minSaturation, minValue);
    // Clipped to the frame, because taking a sub-matrix beyond its edges throws.
    const cv::Rect inside = selection & cv::Rect(0, 0, frame.cols, frame.rows);
    const cv::Mat hue = m_hue(inside), mask = m_mask(inside);
    const int channels[] = {0};
    const int size[] = {kBins};
    const float range[] = {0.0f, 180.0f};
    const float* ranges[] = {range};
    // The 180 hues fall into 30 bins of 6, so hue 100 counts in bin 16. Pixels outside the mask
    // are not counted.
    cv::calcHist(&hue, 1, channels, mask, m_histogram, 1, size, ranges, true, false);
    double largest = 0.0;
    cv::minMaxLoc(m_histogram, nullptr, &largest);
    // Stretches the fullest bin to 255 to use the whole 8-bit range of the back projection: with a
    // largest count of 80, a count of 40 becomes 127.5. An empty histogram is scaled by 0, which
    // avoids dividing by zero.
    m_histogram.convertTo(m_histogram, m_histogram.type(), largest > 0.0 ? 255.0 / largest : 0.0);
    m_window = selection;
  }
  cv::RotatedRect Track(const cv::Mat& frame, int minSaturation, int minValue) {
    Prepare(frame, minSaturation, minValue);
    const int channels[] = {0};
    const float range[] = {0.0f, 180.0f};
    const float* ranges[] = {range};
    cv::calcBackProject(&m_hue, 1, channels, m_histogram, m_backProjection, ranges);
    // Pixels too grey or too dark have an unreliable hue, so they are removed before the search.
    m_backProjection &= m_mask;
    // CamShift also updates m_window, which makes this frame's result the starting point for the
    // next. The search stops after 10 rounds or once the window moves by less than a pixel.
    cv::RotatedRect box = cv::CamShift(
        m_backProjection, m_window, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 1));
    box.angle = -box.angle;
    return box;
  }

 private:
  // Fills m_hue and m_mask for both Start and Track. The frame needs 3 or 4 channels; a grey one
  // makes cvtColor throw.
  void Prepare(const cv::Mat& frame, int minSaturation, int minValue) {
    constexpr int kMaxValue = 256;
    cv::Mat bgr = frame;
    if (frame.channels() == 4) cv::cvtColor(frame, bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, m_hsv, cv::COLOR_BGR2HSV);
    const int low = std::min(minValue, kMaxValue), high = std::max(minValue, kMaxValue);
    // The hue bounds let every hue pass, so only saturation and value decide. An upper bound of
    // 256 lies above any 8-bit value and therefore sets no limit.
    cv::inRange(m_hsv, cv::Scalar(0, minSaturation, low), cv::Scalar(180, 256, high), m_mask);
    // mixChannels does not allocate its target, so m_hue needs its size beforehand.
    m_hue.create(m_hsv.size(), CV_8UC1);
    cv::mixChannels(std::vector<cv::Mat>{m_hsv}, std::vector<cv::Mat>{m_hue}, {0, 0});
  }
  cv::Mat m_hsv, m_hue, m_mask, m_backProjection, m_histogram;
  cv::Rect m_window;
};

// Finds moving regions by comparing each frame with the one three runs earlier and keeping a
// per-pixel time of last motion. The matrices persist between runs, so one detector must serve one
// stream, with timestamps that rise and use the same unit as duration.
class MotionDetector {
 public:
  static constexpr int kRing = 4;
  void Run(const cv::Mat& frame, double timestamp, int threshold, double duration, double maxDelta, double minDelta,
           cv::Mat picture) {
    m_regions.clear();
    const cv::Mat grey = Grey(frame);
    if (m_history.empty() || m_history.size() != frame.size()) {
      // A first frame (or one of a new size) fills the whole ring, so it shows no motion against
      // frames that never were.
      for (cv::Mat& entry : m_ring) entry = grey.clone();
      m_history = cv::Mat::zeros(frame.size(), CV_32FC1);
      m_orientation.create(frame.size(), CV_32FC1);
      m_segments.create(frame.size(), CV_32FC1);
      m_valid.create(frame.size(), CV_8UC1);
    }
    // Overwrites the silhouette that the previous run left in this slot.
    grey.copyTo(m_ring[m_last]);
    const int previous = m_last;
    m_last = (m_last + 1) % kRing;
    // The next slot holds the oldest frame. It is used up here: the difference replaces it, and
    // the following run stores its own frame there. This is why each ring entry needs separate
    // memory.
    cv::Mat& silhouette = m_ring[m_last];
    cv::absdiff(m_ring[previous], silhouette, silhouette);
    // Moving pixels become 1, not 255, so that their sum further down is a pixel count.
    cv::threshold(silhouette, silhouette, threshold, 1, cv::THRESH_BINARY);

    cv::motempl::updateMotionHistory(silhouette, m_history, timestamp, duration);
    // Maps age to brightness: motion right now gives 255, motion a full duration ago gives 0. With
    // duration 1 and timestamp 5, a history value of 4.5 gives 128 and anything up to 4 gives 0.
    m_history.convertTo(m_valid, CV_8U, 255.0 / duration, (duration - timestamp) * 255.0 / duration);
    // The picture must be filled before calcMotionGradient, which overwrites m_valid with its own
    // mask. A picture of another size is left untouched.
    if (!picture.empty() && picture.size() == frame.size()) {
      picture.setTo(cv::Scalar::all(0));
      if (picture.channels() == 1) {
        m_valid.copyTo(picture);
      } else {
        cv::mixChannels(std::vector<cv::Mat>{m_valid}, std::vector<cv::Mat>{picture}, {0, 0});
      }
    }
    cv::motempl::calcMotionGradient(m_history, m_valid, m_orientation, maxDelta, minDelta, 3);
    std::vector<cv::Rect> regions;
    cv::motempl::segmentMotion(m_history, m_segments, regions, timestamp, maxDelta);
    for (const cv::Rect& r : regions) {
      // Drops small regions: 60 by 50 passes with 110, 50 by 40 does not with 90.
      if (r.width + r.height < 100) continue;
      const double angle = cv::motempl::calcGlobalOrientation(m_orientation(r), m_valid(r), m_history(r), timestamp,
                                                              duration);
      const double count = cv::norm(silhouette(r), cv::NORM_L1);
      // At least 5 percent of the box must have moved in this run: 150 pixels for 60 by 50.
      // Regions that live only on older history fall out here.
      if (count < r.width * r.height * 0.05) continue;
      // Five floats per region, the layout that twcv_motion_run counts by. The angle is mirrored,
      // so 90 becomes 270.
      m_regions.insert(m_regions.end(), {static_cast<float>(r.x + r.width / 2), static_cast<float>(r.y + r.height / 2),
                                         static_cast<float>(r.width), static_cast<float>(r.height),
                                         static_cast<float>(360.0 - angle)});
    }
  }
  const std::vector<float>& Regions() const { return m_regions; }

 private:
  cv::Mat m_ring[kRing];
  int m_last = 0;
  cv::Mat m_history, m_orientation, m_segments, m_valid;
  std::vector<float> m_regions;
};

// Keeps the last frame beside its camera, because twcv_capture_read hands out a pointer into it.
struct Capture {
  cv::VideoCapture capture;
  cv::Mat frame;
};

}  // namespace

// The pointer refers to this thread's string, so copy the text before another failing call
// replaces it.
TW_SHIM_EXPORT const char* twcv_error(void) { return t_error.c_str(); }

TW_SHIM_EXPORT int twcv_canny(const TwImage* in, TwImage* out, double threshold1, double threshold2, int aperture) {
  return Guarded([&] {
    cv::Mat edges;
    // The last argument selects the sum of the absolute gradients as edge strength, which is the
    // scale the two thresholds are measured on.
    cv::Canny(Grey(AsMat(in)), edges, threshold1, threshold2, aperture, false);
    return CopyInto(edges, out);
  });
}

TW_SHIM_EXPORT int twcv_gaussian_blur(const TwImage* in, TwImage* out, int width, int height, double sigmaX,
                                      double sigmaY) {
  return Guarded([&] {
    cv::Mat target = AsMat(out);
    // Writes directly into the caller's buffer if its shape matches the input's; otherwise target
    // gets new memory and CopyInto reports the mismatch. OpenCV throws on even kernel sizes.
    cv::GaussianBlur(AsMat(in), target, cv::Size(width, height), sigmaX, sigmaY, cv::BORDER_REFLECT_101);
    return CopyInto(target, out);
  });
}

TW_SHIM_EXPORT int twcv_color_detect(const TwImage* image, const float l[3], const float u[3], int minArea,
                                     TwImage* output, TwColorRegions* found) {
  *found = TwColorRegions{};
  return Guarded([&] {
    const cv::Mat in = AsMat(image);
    cv::Mat out = AsMat(output);
    cv::Mat bgr = in, hsv, mask;
    if (in.channels() == 4) cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    // Hue comes on a 0..360 scale (OpenCV's is 0..180); the upper bound is inclusive.
    cv::inRange(hsv, cv::Scalar(l[0] / 2.0, l[1], l[2]), cv::Scalar(u[0] / 2.0 + 1.0, u[1] + 1.0, u[2] + 1.0), mask);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(11, 11), cv::Point(5, 5));
    // Closing fills gaps up to 10 pixels wide, then the median removes specks: a pixel stays white
    // when at least 85 of the 169 around it are.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element, cv::Point(5, 5), 1);
    cv::medianBlur(mask, mask, 13);

    cv::Mat labels, stats, centroids;
    const int regions = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<uint8_t> keep(static_cast<size_t>(regions), 0);
    int largest = 0, largestArea = -1;
    // Label 0 is the background, so counting starts at 1 and keep[0] stays 0. With minArea 50,
    // areas of 30, 200 and 80 give a count of 2 and label 2 as largest; on a tie the lower label
    // wins.
    for (int k = 1; k < regions; ++k) {
      const int area = stats.at<int>(k, cv::CC_STAT_AREA);
      if (area < minArea) continue;
      ++found->count;
      keep[static_cast<size_t>(k)] = 255;
      if (area > largestArea) {
        largestArea = area;
        largest = k;
      }
    }
    // The kept regions in one pass over the labels.
    cv::Mat kept(mask.size(), CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
      const int* label = labels.ptr<int>(y);
      uint8_t* row = kept.ptr<uint8_t>(y);
      for (int x = 0; x < labels.cols; ++x) row[x] = keep[static_cast<size_t>(label[x])];
    }
    // With no region kept, box and centre keep the zeros set at the start.
    if (found->count > 0) {
      const cv::Rect box(stats.at<int>(largest, cv::CC_STAT_LEFT), stats.at<int>(largest, cv::CC_STAT_TOP),
                         stats.at<int>(largest, cv::CC_STAT_WIDTH), stats.at<int>(largest, cv::CC_STAT_HEIGHT));
      found->box[0] = box.x;
      found->box[1] = box.y;
      found->box[2] = box.width;
      found->box[3] = box.height;
      // The centre is the mean of the points of the region's outer contour (traced within its box).
      std::vector<std::vector<cv::Point>> contours;
      // Comparing with the label leaves out other regions that reach into the same box; passing
      // box.tl() to findContours shifts the points back to image coordinates.
      cv::Mat region = labels(box) == largest;
      cv::findContours(region, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, box.tl());
      size_t best = 0;
      for (size_t c = 1; c < contours.size(); ++c) {
        if (contours[c].size() > contours[best].size()) best = c;
      }
      if (!contours.empty() && !contours[best].empty()) {
        double sx = 0, sy = 0;
        for (const cv::Point& p : contours[best]) {
          sx += p.x;
          sy += p.y;
        }
        const double n = static_cast<double>(contours[best].size());
        // The mean is cut to whole pixels, and for a bent shape it may lie outside the region.
        found->centreX = static_cast<int>(sx / n);
        found->centreY = static_cast<int>(sy / n);
      }
    }
    out.setTo(cv::Scalar::all(0));
    // A 4-channel output gets alpha 0 even where it is white. The mask must have the output's
    // size, or OpenCV throws.
    out.setTo(cv::Scalar(255, 255, 255, 0), kept);
    return 0;
  });
}

// The caller owns the tracker and gives it back through twcv_camshift_free, which accepts null.
TW_SHIM_EXPORT void* twcv_camshift_new(void) { return new CamShiftTracker; }
TW_SHIM_EXPORT void twcv_camshift_free(void* tracker) { delete static_cast<CamShiftTracker*>(tracker); }

TW_SHIM_EXPORT int twcv_camshift_start(void* tracker, const TwImage* frame, const int s[4], int minSaturation,
                                       int minValue) {
  return Guarded([&] {
    static_cast<CamShiftTracker*>(tracker)->Start(AsMat(frame), cv::Rect(s[0], s[1], s[2], s[3]), minSaturation,
                                                  minValue);
    return 0;
  });
}

TW_SHIM_EXPORT int twcv_camshift_track(void* tracker, const TwImage* frame, int minSaturation, int minValue,
                                       float box[5]) {
  return Guarded([&] {
    const cv::RotatedRect r = static_cast<CamShiftTracker*>(tracker)->Track(AsMat(frame), minSaturation, minValue);
    box[0] = r.center.x;
    box[1] = r.center.y;
    box[2] = r.size.width;
    box[3] = r.size.height;
    box[4] = r.angle;
    return 0;
  });
}

TW_SHIM_EXPORT void* twcv_motion_new(void) { return new MotionDetector; }
TW_SHIM_EXPORT void twcv_motion_free(void* detector) { delete static_cast<MotionDetector*>(detector); }

TW_SHIM_EXPORT int twcv_motion_run(void* detector, const TwImage* frame, double timestamp, int threshold,
                                   double duration, double maxDelta, double minDelta, TwImage* picture,
                                   const float** regions, int* count) {
  auto* d = static_cast<MotionDetector*>(detector);
  *regions = nullptr;
  *count = 0;
  return Guarded([&] {
    // Passes the picture as a view, so the detector draws into the caller's buffer. The regions
    // pointer leads into the detector's own vector, which the next run clears; 10 floats there
    // mean a count of 2. After a failure the caller sees null and 0.
    d->Run(AsMat(frame), timestamp, threshold, duration, maxDelta, minDelta, AsMat(picture));
    *regions = d->Regions().data();
    *count = static_cast<int>(d->Regions().size() / 5);
    return 0;
  });
}

TW_SHIM_EXPORT void* twcv_cascade_load(const char* path) {
  try {
    auto cascade = std::make_unique<cv::CascadeClassifier>();
    // Ownership passes to the caller only on success; otherwise the unique_ptr frees the object.
    // An empty path or a plain load failure stores no error text, so null may come with an older
    // message.
    if (path && *path && cascade->load(path) && !cascade->empty()) return cascade.release();
  } catch (const std::exception& e) {
    t_error = e.what();
  }
  return nullptr;
}

TW_SHIM_EXPORT void twcv_cascade_free(void* cascade) { delete static_cast<cv::CascadeClassifier*>(cascade); }

TW_SHIM_EXPORT int twcv_cascade_detect(void* cascade, const TwImage* frame, int flags, int minSize, int box[4],
                                       int* count) {
  *count = 0;
  return Guarded([&] {
    std::vector<cv::Rect> objects;
    // The search window grows by 10 percent per pass, and a hit needs at least 3 overlapping
    // neighbours. When nothing is found, box keeps its old contents, so check count first.
    static_cast<cv::CascadeClassifier*>(cascade)->detectMultiScale(Grey(AsMat(frame)), objects, 1.1, 3, flags,
                                                                    cv::Size(minSize, minSize));
    *count = static_cast<int>(objects.size());
    if (!objects.empty()) {
      box[0] = objects[0].x;
      box[1] = objects[0].y;
      box[2] = objects[0].width;
      box[3] = objects[0].height;
    }
    return 0;
  });
}

TW_SHIM_EXPORT void* twcv_writer_open(const char* path, int fourcc, double framesPerSecond, int width, int height) {
  try {
    // Opened for colour frames of this fixed size, which is why twcv_writer_write turns the other
    // formats into 3 channels.
    auto writer = std::make_unique<cv::VideoWriter>(path, cv::CAP_FFMPEG, fourcc, framesPerSecond,
                                                     cv::Size(width, height), true);
    if (writer->isOpened()) return writer.release();
  } catch (const std::exception& e) {
    t_error = e.what();
  }
  return nullptr;
}

// Destroying the writer also closes the file, so a recording is complete only after this call.
TW_SHIM_EXPORT void twcv_writer_free(void* writer) { delete static_cast<cv::VideoWriter*>(writer); }

TW_SHIM_EXPORT int twcv_writer_write(void* writer, const TwImage* frame) {
  return Guarded([&] {
    const cv::Mat in = AsMat(frame);
    if (in.channels() == 3) {
      static_cast<cv::VideoWriter*>(writer)->write(in);
    } else {
      cv::Mat bgr;
      cv::cvtColor(in, bgr, in.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
      static_cast<cv::VideoWriter*>(writer)->write(bgr);
    }
    return 0;
  });
}

TW_SHIM_EXPORT void* twcv_capture_open(int index) {
  try {
    auto capture = std::make_unique<Capture>();
    // A camera by number is a video device (/dev/videoN): only that back end is asked. The others
    // would each search on every try, the photo-camera one through every USB device of the machine.
    if (capture->capture.open(index, cv::CAP_V4L2) && capture->capture.isOpened()) return capture.release();
  } catch (const std::exception& e) {
    t_error = e.what();
  }
  return nullptr;
}

TW_SHIM_EXPORT void twcv_capture_free(void* capture) { delete static_cast<Capture*>(capture); }

TW_SHIM_EXPORT void twcv_capture_set(void* capture, int property, double value) {
  try {
    // The caller gets no sign of a refusal, and no error text is stored.
    static_cast<Capture*>(capture)->capture.set(property, value);
  } catch (const std::exception&) {
    // A property the camera does not know is left as it is.
  }
}

TW_SHIM_EXPORT int twcv_capture_read(void* handle, TwImage* frame) {
  auto* c = static_cast<Capture*>(handle);
  try {
    // No frame, a failed read and pixels that are not 8-bit all answer 0; only an exception leaves
    // a text.
    if (!c->capture.grab() || !c->capture.retrieve(c->frame, 0) || c->frame.empty() || c->frame.depth() != CV_8U) {
      return 0;
    }
  } catch (const std::exception& e) {
    t_error = e.what();
    return 0;
  }
  // Makes the rows follow each other without gaps, so 640 pixels of 3 channels always have a step
  // of 1920. The clone replaces c->frame and so lives until the next read.
  if (!c->frame.isContinuous()) c->frame = c->frame.clone();
  *frame = TwImage{c->frame.rows, c->frame.cols, c->frame.channels(), c->frame.step[0], c->frame.data};
  return 1;
}
