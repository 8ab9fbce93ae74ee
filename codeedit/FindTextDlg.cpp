#include "codeedit/FindTextDlg.h"

#include "platform/ui/MessageBox.h"

// Stand-in until the dialog window is built: the dialog is cancelled.
int CFindTextDlg::DoModal() { return IDCANCEL; }
