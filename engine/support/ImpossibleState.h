#pragma once
// Impossible states are shown in a message box (OK button) whose text names the class, the
// operation and the failed condition ("CLink::CLink>pParentInstCustom==NULL"); the program goes
// on. Off the UI thread the box is queued for the UI thread and the caller returns at once.
#include "platform/mfc/CString.h"

void ReportImpossibleState(const CString& text);
