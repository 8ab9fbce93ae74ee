/*
 * Builds the templates of the export dialogs in code and registers them under their ids.
 * ExportLayout gathers controls by position and size, with helpers for the common kinds, and Done
 * sorts them and hands the template over. The page and program builders keep a running y that
 * moves down after each row, so an inserted row shifts what follows, but the template's fixed
 * height has to be raised by hand.
 */
#include "editor/dialogs/ExportDialogTemplates.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/dialogs/MessageBox.h"

namespace {

using ExportItemKind = DialogItemKind;

// A template under construction; its controls are put in id order at the end, so Tab walks the
// ids in order, the dialog's own OK and Cancel last (labels, which nobody asks for by id, take no
// focus).
struct ExportLayout {
  // Moves OK and Cancel behind the other ids, where their small numbers would otherwise put them
  // first: IDOK, which is 1, sorts as 0x10001, while a control such as 8719 keeps its number.
  static unsigned Order(UINT id) { return id == IDOK || id == IDCANCEL ? 0x10000u + id : id; }
  DialogTemplate t;
  void Add(ExportItemKind kind, UINT id, const char* text, int x, int y, int w, int h) {
    t.items.push_back({kind, id, text, CRect(x, y, x + w, y + h)});
  }
  void Header(UINT id, const char* text, int y) { Add(ExportItemKind::Static, id, text, 8, y, 460, 20); }
  // Two units down and 20 high, so the text sits in the middle of a 24-high edit on the same row;
  // Check does the same.
  void Label(const char* text, int x, int y, int w = 90) { Add(ExportItemKind::Static, IDC_STATIC, text, x, y + 2, w, 20); }
  void Edit(UINT id, int x, int y, int w) { Add(ExportItemKind::Edit, id, "", x, y, w, 24); }
  void Check(UINT id, const char* text, int x, int y, int w = 210) { Add(ExportItemKind::CheckBox, id, text, x, y + 2, w, 20); }
  void Button(UINT id, const char* text, int x, int y, int w = 90) { Add(ExportItemKind::PushButton, id, text, x, y, w, 24); }
  DialogTemplate Done() {
    // Stable, because the labels share IDC_STATIC and so keep the order they were added in. For
    // the rest the id decides: the program's name field is added near the top, yet with id 8719 it
    // comes after the browse buttons 8717 and 8718.
    std::stable_sort(t.items.begin(), t.items.end(),
                     [](const DialogItemTemplate& a, const DialogItemTemplate& b) { return Order(a.id) < Order(b.id); });
    return t;
  }
};

// The two plug-in pages share their frame: identity rows, the 32- and 64-bit rows, options.
DialogTemplate PluginPage(bool vst3) {
  // Controls placed by offset have the same offset on both pages, so base + 9 is kName as 8909 or
  // as 9009. Renumbering such an id in one of the two enums breaks this arithmetic.
  const UINT base = vst3 ? 9000 : 8900;
  ExportLayout l;
  // The VST 3 page is 60 taller for its two extra rows of 30, E-mail and URL.
  l.t.size = CSize(480, vst3 ? 420 : 360);
  int y = 4;
  l.Header(base + 1, "Plug-in", y);
  y += 24;
  l.Label("Name", 16, y);
  l.Edit(base + 9, 110, y, 200);
  l.Add(ExportItemKind::ComboBox, base + 10, "", 320, y, 150, 24);
  y += 30;
  l.Label("Vendor", 16, y);
  l.Edit(base + 12, 110, y, 200);
  l.Label("Version", 320, y, 60);
  l.Edit(base + 13, 380, y, 90);
  y += 30;
  if (vst3) {
    l.Label("E-mail", 16, y);
    l.Edit(Vst3Ctl::kEmail, 110, y, 200);
    y += 30;
    l.Label("URL", 16, y);
    l.Edit(Vst3Ctl::kUrl, 110, y, 360);
    y += 30;
    l.Header(base + 2, "Class id", y);
    y += 24;
    l.Edit(Vst3Ctl::kClassId, 16, y, 340);
    l.Button(Vst3Ctl::kNewClassId, "New id", 370, y, 100);
  } else {
    l.Header(base + 2, "Plug-in id", y);
    y += 24;
    l.Edit(Vst2Ctl::kPluginId, 16, y, 90);
    l.Button(Vst2Ctl::kNewId, "New id", 120, y, 100);
  }
  y += 34;
  l.Header(base + 3, "32-bit hosts", y);
  y += 24;
  l.Check(base + 7, "Export 32-bit", 16, y, 120);
  l.Edit(base + 14, 140, y, 230);
  l.Button(base + 16, "Browse...", 380, y);
  y += 30;
  l.Header(base + 4, "64-bit hosts", y);
  y += 24;
  l.Check(base + 8, "Export 64-bit", 16, y, 120);
  l.Edit(base + 15, 140, y, 230);
  l.Button(base + 17, "Browse...", 380, y);
  y += 30;
  l.Header(base + 5, "Options", y);
  y += 24;
  if (vst3) {
    l.Check(Vst3Ctl::kWaveTables, "Wave table files", 16, y, 150);
    l.Check(Vst3Ctl::kEmbedDlls, "Embed libraries", 170, y, 140);
    l.Check(Vst3Ctl::kHostResizing, "Host resizes editor", 315, y, 160);
  } else {
    l.Check(Vst2Ctl::kWaveTables, "Wave table files", 16, y, 200);
    l.Check(Vst2Ctl::kEmbedDlls, "Embed libraries", 220, y, 200);
  }
  y += 30;
  l.Header(base + 6, "", y);
  // The two kExport values are of different enum types, so each is made a UINT before the choice
  // between them.
  l.Add(ExportItemKind::DefPushButton, vst3 ? UINT{Vst3Ctl::kExport} : UINT{Vst2Ctl::kExport}, "Export", 380, y, 90, 26);
  return l.Done();
}

DialogTemplate ProgramDialog() {
  ExportLayout l;
  l.t.caption = "Export Program";
  l.t.size = CSize(500, 470);
  int y = 8;
  l.Header(8701, "Program", y);
  y += 24;
  l.Label("Name", 16, y);
  l.Edit(ExeCtl::kName, 110, y, 370);
  y += 32;
  // Columns: header, export box, picture, choose icon, default icon, folder, browse. The loop
  // picks them by number, so this order must not change alone.
  const UINT rows[2][7] = {{8702, ExeCtl::kExport32, ExeCtl::kIcon32, ExeCtl::kChooseIcon32, ExeCtl::kDefaultIcon32,
                            ExeCtl::kFolder32, ExeCtl::kBrowse32},
                           {8703, ExeCtl::kExport64, ExeCtl::kIcon64, ExeCtl::kChooseIcon64, ExeCtl::kDefaultIcon64,
                            ExeCtl::kFolder64, ExeCtl::kBrowse64}};
  for (int r = 0; r < 2; ++r) {
    l.Header(rows[r][0], r == 0 ? "32-bit" : "64-bit", y);
    y += 24;
    l.Check(rows[r][1], r == 0 ? "Export 32-bit" : "Export 64-bit", 16, y, 120);
    l.Edit(rows[r][5], 140, y, 240);
    l.Button(rows[r][6], "Browse...", 390, y);
    y += 30;
    l.Add(ExportItemKind::Picture, rows[r][2], "", 16, y, 40, 40);
    l.Button(rows[r][3], "Icon...", 70, y + 8);
    l.Button(rows[r][4], "Default icon", 170, y + 8, 110);
    // A record takes 24 + 30 + 48 = 102 units, which puts the 32-bit header at 64 and the 64-bit
    // one at 166.
    y += 48;
  }
  l.Header(8704, "Window", y);
  y += 24;
  l.Check(ExeCtl::kFullScreen, "Start full screen", 16, y);
  l.Check(ExeCtl::kEscapeQuits, "Escape quits", 250, y);
  y += 24;
  l.Check(ExeCtl::kRightClickMenu, "Right-click menu", 16, y);
  l.Check(ExeCtl::kDevicesMenu, "Devices menu", 250, y);
  y += 24;
  l.Check(ExeCtl::kLoadingScreen, "Loading screen", 16, y);
  l.Check(ExeCtl::kDefaultAudio, "Start default audio", 250, y);
  y += 28;
  l.Header(8705, "Build", y);
  y += 24;
  l.Check(ExeCtl::kLaunch, "Launch when done", 16, y);
  l.Check(ExeCtl::kUpx, "Compress", 250, y);
  y += 24;
  l.Check(ExeCtl::kEmbedDlls, "Embed libraries", 16, y);
  l.Check(ExeCtl::kWaveTables, "Wave table files", 250, y);
  y += 28;
  l.Header(8706, "", y);
  // Placed from the bottom edge rather than from y: 470 - 36 = 434.
  l.Add(ExportItemKind::DefPushButton, IDOK, "Export", 290, l.t.size.cy - 36, 90, 26);
  l.Add(ExportItemKind::PushButton, IDCANCEL, "Cancel", 390, l.t.size.cy - 36, 90, 26);
  return l.Done();
}

}  // namespace

void RegisterExportDialogTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The pages carry their own Export button, while the frame registered after them adds just the
    // tab control and Cancel.
    RegisterDialogTemplate(IDD_EXPORT_VST2, PluginPage(false));
    RegisterDialogTemplate(IDD_EXPORT_VST3, PluginPage(true));
    ExportLayout plugin;
    plugin.t.caption = "Export Plug-in";
    plugin.t.size = CSize(520, 520);
    // At 500 by 464 the tab control leaves a margin around the larger page, which is 480 by 420.
    plugin.Add(ExportItemKind::TabControl, IDC_EXPORT_TABS, "", 10, 10, 500, 464);
    plugin.Add(ExportItemKind::PushButton, IDCANCEL, "Cancel", 420, 484, 90, 26);
    RegisterDialogTemplate(IDD_EXPORT_VST, plugin.Done());
    RegisterDialogTemplate(IDD_EXPORT_EXE, ProgramDialog());
    ExportLayout overwrite;
    overwrite.t.caption = "File exists";
    overwrite.t.size = CSize(440, 150);
    // Unlike the plain label after it, this static has an id of its own, so the code running the
    // dialog can reach it to set the path.
    overwrite.Add(ExportItemKind::Static, IDC_OVERWRITE_PATH, "", 12, 12, 416, 40);
    overwrite.Add(ExportItemKind::Static, IDC_STATIC, "The file exists. Replace it?", 12, 56, 416, 20);
    overwrite.Check(IDC_OVERWRITE_DONT_ASK, "Don't ask again", 12, 80, 300);
    overwrite.Add(ExportItemKind::DefPushButton, IDOK, "Replace", 240, 112, 90, 26);
    overwrite.Add(ExportItemKind::PushButton, IDCANCEL, "Cancel", 338, 112, 90, 26);
    RegisterDialogTemplate(IDD_OVERWRITE_FILE, overwrite.Done());
    ExportLayout progress;
    progress.t.caption = "Exporting";
    progress.t.size = CSize(360, 110);
    progress.Add(ExportItemKind::Static, IDC_PROGRESS_STATUS, "", 12, 10, 336, 20);
    progress.Add(ExportItemKind::ProgressBar, IDC_PROGRESS_BAR, "", 12, 38, 336, 18);
    progress.Add(ExportItemKind::PushButton, IDCANCEL, "Cancel", 258, 72, 90, 26);
    RegisterDialogTemplate(IDD_EXPORT_PROGRESS, progress.Done());
  });
}
