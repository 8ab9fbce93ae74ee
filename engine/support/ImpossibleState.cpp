#include "engine/support/ImpossibleState.h"

#include "platform/base/ProcessValues.h"
#include "platform/ui/dialogs/MessageBox.h"

// The message-box service posts boxes asked for off the UI thread, so this never blocks there.
void ReportImpossibleState(const CString& text) { ShowMessageBox(text, GetProductName(), MB_OK); }
