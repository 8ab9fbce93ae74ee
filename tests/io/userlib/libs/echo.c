/* A user library that hands every row's input back as its output. Blocks are copied into the
 * library's own memory and kept until the next call, as the calling contract asks. The slots do
 * not say their types: the test tells the library through set_types before it calls. */
#include <stdlib.h>
#include <string.h>

#include "io/userlib/tarnwick_userlib.h"

#define MAX_ROWS 16
static void* g_kept[MAX_ROWS];
static char g_types[MAX_ROWS + 1];

/* The row types, one letter each: f float, i int, b boolean, s string, F float array, I int
 * array, S string array, B bitmap. */
__attribute__((visibility("default"))) void set_types(const char* types) {
  strncpy(g_types, types, MAX_ROWS);
}

static void* Keep(int r, const void* block, size_t size) {
  free(g_kept[r]);
  g_kept[r] = NULL;
  if (!block) return NULL;
  g_kept[r] = malloc(size);
  memcpy(g_kept[r], block, size);
  return g_kept[r];
}

__attribute__((visibility("default"))) void echo(int32_t count, tw_slot* ins, tw_slot* outs) {
  for (int32_t r = 0; r < count && r < MAX_ROWS; ++r) {
    switch (g_types[r]) {
      case 'f': outs[r].f = ins[r].f; break;
      case 'i': outs[r].i = ins[r].i; break;
      case 'b': outs[r].b = ins[r].b; break;
      case 's': outs[r].p = ins[r].s ? Keep(r, ins[r].s, strlen(ins[r].s) + 1) : NULL; break;
      case 'F': {
        const tw_float_array* a = (const tw_float_array*)ins[r].p;
        outs[r].p = a ? Keep(r, a, sizeof *a + (size_t)a->count * sizeof(float)) : NULL;
        break;
      }
      case 'I': {
        const tw_int_array* a = (const tw_int_array*)ins[r].p;
        outs[r].p = a ? Keep(r, a, sizeof *a + (size_t)a->count * sizeof(int32_t)) : NULL;
        break;
      }
      case 'S': {
        /* The block of pointers is kept; the texts are the component's until the next call. */
        const tw_string_array* a = (const tw_string_array*)ins[r].p;
        outs[r].p = a ? Keep(r, a, sizeof *a + (size_t)a->count * sizeof(char*)) : NULL;
        break;
      }
      case 'B': {
        const tw_bitmap* b = (const tw_bitmap*)ins[r].p;
        outs[r].p = b ? Keep(r, b, sizeof *b + (size_t)b->width * (size_t)b->height * (size_t)b->bytesPerPixel) : NULL;
        break;
      }
      default: break;
    }
  }
}

/* Writes into row 0's output a 24-bit picture 5 pixels wide and 2 high, rows back to back (15
 * bytes each): pixel (x, y) is blue 200 - x, green 100 + y, red 10 x. */
__attribute__((visibility("default"))) void make_bitmap(int32_t count, tw_slot* ins, tw_slot* outs) {
  (void)ins;
  if (count < 1) return;
  free(g_kept[0]);
  tw_bitmap* b = (tw_bitmap*)malloc(sizeof *b + 5 * 2 * 3);
  g_kept[0] = b;
  b->width = 5;
  b->height = 2;
  b->bytesPerPixel = 3;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      b->pixels[15 * y + 3 * x + 0] = (uint8_t)(200 - x);
      b->pixels[15 * y + 3 * x + 1] = (uint8_t)(100 + y);
      b->pixels[15 * y + 3 * x + 2] = (uint8_t)(10 * x);
    }
  outs[0].p = b;
}
