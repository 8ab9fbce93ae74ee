#pragma once
// Leak checking of the targets whose inputs reach the drawing library's picture decoders. That
// library keeps what it allocated when it refuses a damaged picture (nothing of ours holds it):
// - a damaged JPEG: the decoder's memory pools, made when the decompressor is created;
// - a damaged PNG: a few bytes of the loader itself, whose own frame has no name, so the rule
//   names the library's entry that loads a picture.
// Every other leak, in the drawing library too, is a finding. The library is built without frame
// pointers: the slow unwinder follows its frames back to those entries.
#define TW_DRAWING_LEAK_SUPPRESSIONS "leak:jpeg_CreateDecompress\nleak:GdipLoadImageFromFile\n"
#define TW_DRAWING_LEAK_OPTIONS "fast_unwind_on_malloc=0"
