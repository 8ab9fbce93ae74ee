/*
 * Keeps the process-wide run mode and driver state, starting as editor and stopped, and passes
 * each mode change on to three subsystems.
 */
#include "engine/core/RunMode.h"

#include "asm/run/WaveTables.h"
#include "catalogue/PrimitiveSymbol.h"
#include "theme/themes/Theme.h"

std::atomic<ERunMode> RunMode{ERunMode::Editor};
EAudioDriverState AudioDriverState = EAudioDriverState::Stopped;

void SetRunMode(ERunMode mode) {
  RunMode = mode;
  const bool editor = mode == ERunMode::Editor;
  SetWaveTablesFilledInBackground(editor);
  SetSymbolLabelsDrawn(editor);
  SetThemeUserFilesRead(editor);
}
