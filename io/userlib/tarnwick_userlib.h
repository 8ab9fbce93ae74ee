/* The calling contract between the external library component and a user library (x86_64).
 *
 * A user library exports a C function
 *     void NAME(int32_t count, tw_slot* ins, tw_slot* outs);
 * called with the component's row count and two arrays of count slots: ins[r] holds row r's
 * input value, and the function writes row r's result into outs[r]. Each slot is 8 bytes and is
 * read by the row's data type:
 *   Float, Int   the 32-bit value in the slot's low 4 bytes;
 *   Boolean      0 or 1 in the slot's low byte only (the other bytes are left as they were);
 *   String       a zero-terminated Windows-1252 text, null for an empty text;
 *   arrays       a tw_float_array, tw_int_array or tw_string_array block, null when empty;
 *   Bitmap       a tw_bitmap block, null when there is no picture;
 *   Value        a tw_frame block (audio frames); ins[r] and outs[r] hold the same pointer, so the
 *                function may change the samples in place.
 * Blocks in ins belong to the component and stay valid only during the call. Blocks the
 * function puts into outs stay the library's: the component reads them (and copies what it
 * keeps) until the function is called again or the library is released. */
#ifndef TARNWICK_USERLIB_H
#define TARNWICK_USERLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef union tw_slot {
  float f;
  int32_t i;
  uint8_t b;
  void* p;
  const char* s;
} tw_slot;

typedef struct tw_float_array {
  int32_t count;
  int32_t pad;
  float values[];
} tw_float_array;

typedef struct tw_int_array {
  int32_t count;
  int32_t pad;
  int32_t values[];
} tw_int_array;

typedef struct tw_string_array {
  int32_t count;
  int32_t pad;
  char* values[]; /* null for an empty text */
} tw_string_array;

/* Pixels top row first, rows back to back without padding: width * height * bytesPerPixel bytes.
 * 1 byte: 8-bit indexed; 2: RGB 555; 3: B, G, R; 4: B, G, R, A. */
typedef struct tw_bitmap {
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
  int32_t pad;
  uint8_t pixels[];
} tw_bitmap;

typedef struct tw_frame {
  int32_t count;
  int32_t pad;
  float samples[];
} tw_frame;

typedef void (*tw_userlib_function)(int32_t count, tw_slot* ins, tw_slot* outs);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(tw_slot) == 8, "a slot is 8 bytes");
static_assert(sizeof(tw_float_array) == 8 && sizeof(tw_bitmap) == 16 && sizeof(tw_frame) == 8, "block headers");
#else
_Static_assert(sizeof(tw_slot) == 8, "a slot is 8 bytes");
#endif

#endif
