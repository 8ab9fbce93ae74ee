#pragma once
// A GUID as the registry and the export settings write it: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include "platform/base/Guid.h"
#include "platform/mfc/CString.h"

// Upper-case, with braces.
CString GuidToString(const GUID& guid);
// Exactly 38 characters with braces and dashes in place, hex digits of either case; on any other
// text false and guid all zero.
bool ParseGuidText(const CString& text, GUID& guid);
