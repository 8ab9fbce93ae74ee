#include "codeedit/GotoTextDlg.h"

#include "platform/ui/MessageBox.h"

// Stand-in until the dialog window is built: the dialog is cancelled.
int CGotoTextDlg::DoModal() { return IDCANCEL; }
