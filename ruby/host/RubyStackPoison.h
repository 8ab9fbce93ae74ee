#pragma once
// The interpreter raises with a jump the address sanitizer cannot see, so the shadow of the frames
// it skips stays poisoned and later frames at the same addresses report false overflows.

// Clears the sanitizer's marks on the unused part of the calling thread's stack (below the
// caller's frame). Call it where a raise may have been caught; nothing in a plain build.
void ClearAbandonedStackPoison();
