/* A stand-in for the industrial camera library: records the calls it gets and hands out a 6 x 4
   picture of the format last set (mono 8: grey level 10 * x + y). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* The caller fills in size before the call; xiGetImage compares it with this layout, so a change
   of the fields here has to match the caller's structure. */
struct Image {
  uint32_t size;
  void* bp;
  uint32_t bp_size;
  int32_t frm;
  uint32_t width, height, nframe, tsSec, tsUSec, GPI_level, black_level, padding_x, AbsoluteOffsetX,
      AbsoluteOffsetY;
};

static char g_log[8192];
/* Room for 6 x 4 pixels of up to four bytes, the most that formats 0 to 3 need. Each xiGetImage
   call writes over the picture before. */
static uint8_t g_pixels[6 * 4 * 4];
static int g_format;
static int g_handle = 1;

static void Log(const char* line) {
  /* The 2 stands for the line feed and the closing zero. A line that no longer fits is dropped
     whole. */
  if (strlen(g_log) + strlen(line) + 2 < sizeof g_log) {
    strcat(g_log, line);
    strcat(g_log, "\n");
  }
}

__attribute__((visibility("default"))) const char* fake_xi_log(void) { return g_log; }
__attribute__((visibility("default"))) void fake_xi_clear(void) { g_log[0] = 0; }

__attribute__((visibility("default"))) int xiOpenDevice(uint32_t device, void** handle) {
  char line[64];
  snprintf(line, sizeof line, "open %u", device);
  Log(line);
  *handle = &g_handle;
  return 0;
}

__attribute__((visibility("default"))) int xiCloseDevice(void* handle) {
  (void)handle;
  Log("close");
  return 0;
}

__attribute__((visibility("default"))) int xiSetParam(void* handle, const char* name, void* value, uint32_t size,
                                                      int type) {
  char line[128];
  (void)handle;
  /* Type 1 is read as a float and other types as an int; memcpy avoids reading the value through a
     pointer of the wrong type. */
  if (type == 1) {
    float f;
    memcpy(&f, value, 4);
    snprintf(line, sizeof line, "set %s %g float %u", name, f, size);
  } else {
    int v;
    memcpy(&v, value, 4);
    snprintf(line, sizeof line, "set %s %d int %u", name, v, size);
    if (strcmp(name, "imgdataformat") == 0) g_format = v;
  }
  Log(line);
  return 0;
}

__attribute__((visibility("default"))) int xiGetImage(void* handle, uint32_t timeout, struct Image* image) {
  char line[64];
  (void)handle;
  snprintf(line, sizeof line, "image size %u timeout %u", image->size, timeout);
  Log(line);
  /* A wrong size returns 11 and leaves the caller's picture fields as they were, but the call has
     already been logged. */
  if (image->size != sizeof(struct Image)) return 11;
  /* Format 0 gives one byte a pixel and format 3 gives four. Byte 2 of pixel (5, 3) is 50 + 3 +
     200 = 253; byte 3 would be 353 and wraps to 97. */
  const int bytes = g_format + 1;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int b = 0; b < bytes; ++b) g_pixels[(y * 6 + x) * bytes + b] = (uint8_t)(10 * x + y + 100 * b);
  image->bp = g_pixels;
  image->bp_size = 6 * 4 * bytes;
  image->frm = g_format;
  image->width = 6;
  image->height = 4;
  return 0;
}
