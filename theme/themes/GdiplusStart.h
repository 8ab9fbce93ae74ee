#pragma once
// Process-wide drawing start-up and small GDI+ helpers that several subsystems share.
#include <vector>

#include "platform/gdiplus/base/GdiplusEnums.h"
#include "platform/gdiplus/base/GdiplusStatus.h"
#include "platform/mfc/CString.h"

// Adds the theme's font rules to fontconfig, then starts GDI+ once per process.
Gdiplus::Status StartGdiplus();
// The same, deferred to the process's first drawing (a plug-in being scanned draws nothing).
void StartGdiplusOnFirstDrawing();

// The index of the GDI+ image encoder whose MIME type equals mimeType exactly (letter case
// included), with its class id in clsid; -1 (clsid untouched) when there is none.
int GetEncoderClsid(const CString& mimeType, Gdiplus::CLSID* clsid);

// The family names of the installed fonts, in fontconfig's order, as ANSI text.
std::vector<CString> GetInstalledFontNames();
