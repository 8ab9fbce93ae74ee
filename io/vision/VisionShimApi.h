#pragma once
// The plain C face of the OpenCV shim: a small library of our own (io/vision/shim) that is the only
// code calling OpenCV. It is carried inside this library and opened, with OpenCV behind it, the
// first time a vision component asks. Images are 8-bit pixel buffers with 1 to 4 channels (blue,
// green, red, alpha); every call takes and fills buffers that the caller owns unless it says
// otherwise. A call answers 0, or -1 after an OpenCV error, whose text twcv_error gives.
#include <stddef.h>

extern "C" {

struct TwImage {
  int rows, cols, channels;
  size_t step;  // bytes from one row to the next
  unsigned char* data;
};

// The text of this thread's last error.
typedef const char* (*TwcvError)(void);

// Canny edges of the image (grey first where it has colour) into a 1-channel image of its size.
typedef int (*TwcvCanny)(const TwImage* in, TwImage* out, double threshold1, double threshold2, int aperture);
// Gaussian blur (reflected border) into an image of the input's size and channels.
typedef int (*TwcvGaussianBlur)(const TwImage* in, TwImage* out, int width, int height, double sigmaX, double sigmaY);

// Colour detection: regions within the HSV bounds (hue 0..360, upper bounds inclusive) of at least
// minArea pixels are drawn white into out (cleared first); the largest gives box and centre.
struct TwColorRegions {
  int count;
  int box[4];  // x, y, width, height of the largest region
  int centreX, centreY;
};
typedef int (*TwcvColorDetect)(const TwImage* in, const float lower[3], const float upper[3], int minArea,
                                TwImage* out, TwColorRegions* found);

// CamShift colour tracking, one tracker per component.
typedef void* (*TwcvCamShiftNew)(void);
typedef void (*TwcvCamShiftFree)(void* tracker);
typedef int (*TwcvCamShiftStart)(void* tracker, const TwImage* frame, const int selection[4], int minSaturation,
                                  int minValue);
// box: centre x, centre y, width, height, angle (degrees, negated from OpenCV's rotated box).
typedef int (*TwcvCamShiftTrack)(void* tracker, const TwImage* frame, int minSaturation, int minValue, float box[5]);

// Motion templates, one detector per component. A run fills picture's channel 0 with the valid
// mask when the picture has the frame's size, and answers the regions found: five floats each
// (centre x, centre y, width, height, direction), owned by the detector until its next run.
typedef void* (*TwcvMotionNew)(void);
typedef void (*TwcvMotionFree)(void* detector);
typedef int (*TwcvMotionRun)(void* detector, const TwImage* frame, double timestamp, int threshold, double duration,
                              double maxDelta, double minDelta, TwImage* picture, const float** regions, int* count);

// Haar cascades: null when the file does not load as one.
typedef void* (*TwcvCascadeLoad)(const char* path);
typedef void (*TwcvCascadeFree)(void* cascade);
// count: objects found; box (x, y, width, height) of the first.
typedef int (*TwcvCascadeDetect)(void* cascade, const TwImage* frame, int flags, int minSize, int box[4], int* count);

// AVI files; null when the file cannot be opened with that codec.
typedef void* (*TwcvWriterOpen)(const char* path, int fourcc, double framesPerSecond, int width, int height);
typedef void (*TwcvWriterFree)(void* writer);
// Writes a frame of 1, 3 or 4 channels.
typedef int (*TwcvWriterWrite)(void* writer, const TwImage* frame);

// Cameras by index (-1: any); null when none opens.
typedef void* (*TwcvCaptureOpen)(int index);
typedef void (*TwcvCaptureFree)(void* capture);
typedef void (*TwcvCaptureSet)(void* capture, int property, double value);
// One frame, whose pixels stay the capture's until its next read; 1 when a frame came, else 0.
typedef int (*TwcvCaptureRead)(void* capture, TwImage* frame);

}  // extern "C"

// The shim's exported names, each with its type above: twcv_error, twcv_canny ...
#define TW_VISION_SHIM_CALLS(X)                                                                              \
  X(twcv_error, TwcvError) X(twcv_canny, TwcvCanny) X(twcv_gaussian_blur, TwcvGaussianBlur)                  \
  X(twcv_color_detect, TwcvColorDetect) X(twcv_camshift_new, TwcvCamShiftNew)                                \
  X(twcv_camshift_free, TwcvCamShiftFree) X(twcv_camshift_start, TwcvCamShiftStart)                          \
  X(twcv_camshift_track, TwcvCamShiftTrack) X(twcv_motion_new, TwcvMotionNew) X(twcv_motion_free, TwcvMotionFree) \
  X(twcv_motion_run, TwcvMotionRun) X(twcv_cascade_load, TwcvCascadeLoad) X(twcv_cascade_free, TwcvCascadeFree) \
  X(twcv_cascade_detect, TwcvCascadeDetect) X(twcv_writer_open, TwcvWriterOpen)                              \
  X(twcv_writer_free, TwcvWriterFree) X(twcv_writer_write, TwcvWriterWrite) X(twcv_capture_open, TwcvCaptureOpen) \
  X(twcv_capture_free, TwcvCaptureFree) X(twcv_capture_set, TwcvCaptureSet) X(twcv_capture_read, TwcvCaptureRead)
