#pragma once
// Tearing a script's window down at the end of its script, from the UI loop's top level.
#include <functional>

// Runs `teardown` on the UI thread (through `onUi`, which runs its argument there and waits) once
// no dialog's loop is up and no handler is letting waiting work run inside it, so that nothing
// the teardown frees is still in use further up that thread's stack. Until then `whileModal`, if
// given, runs while a dialog is up (to close it), and the try is repeated a millisecond later.
// Bounded, so that a loop that never ends cannot hold the exit: the last try tears down regardless.
void TeardownAtTopLevel(const std::function<void(const std::function<void()>&)>& onUi,
                        const std::function<void()>& teardown, const std::function<void()>& whileModal = {});
