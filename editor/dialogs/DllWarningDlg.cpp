/*
 * Walks the components of a schematic and opens a modal warning for each outside library family
 * they need. One table ties a family's bit to its template, library name and link; the templates
 * and the id lookup both read it. The walk passes two bit sets by reference through its recursion:
 * handled keeps a family from being shown twice, and hide collects the families whose box was
 * ticked. Both start from the saved setting, so a silenced family counts as handled before the
 * walk begins.
 */
#include "editor/dialogs/DllWarningDlg.h"

#include <mutex>

#include "engine/modules/InstCustom.h"
#include "plugin/base/AppSettings.h"
#include "theme/controls/StaticLink.h"

namespace {

// The nine bits of the table below taken together: 1 + 2 + 4 + ... + 256 = 511 = 0x1FF. A new row
// needs its bit here too, or the walk can end before that family is reached.
constexpr DllFamily kAllDllFamilies = 0x1FF;

struct DllWarningFamily {
  DllFamily bit;
  UINT templateId;
  const char* library;  // what the warning names
  const char* link;     // where the link leads: the package search for the library
};

const DllWarningFamily kDllWarningFamilies[] = {
    {1, 7503, "the OpenCV vision libraries", "https://packages.debian.org/search?keywords=libopencv"},
    {2, 7505, "the Phidgets library (libphidget21)", "https://packages.debian.org/search?keywords=phidget"},
    {4, 7507, "the game controller library (SDL2)", "https://packages.debian.org/search?keywords=libsdl2"},
    {8, 7506, "the VLC media libraries", "https://packages.debian.org/search?keywords=libvlc"},
    {16, 7501, "the LabJack driver", "https://packages.debian.org/search?keywords=labjack"},
    {32, 7508, "the XIMEA camera library (libm3api)", "https://packages.debian.org/search?keywords=m3api"},
    {64, 7502, "the ZigBee device library", "https://packages.debian.org/search?keywords=zigbee"},
    {128, 7504, "the energy monitor library", "https://packages.debian.org/search?keywords=owl"},
    {256, 7500, "the FTDI D2XX library (libftdi1)", "https://packages.debian.org/search?keywords=libftdi1"},
};

void RegisterDllWarningTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const DllWarningFamily& f : kDllWarningFamilies) {
      DialogTemplate t;
      t.caption = "Optional library";
      t.size = CSize(420, 150);
      const std::string text = std::string("Components of this schematic need ") + f.library +
                               ". Install it where the exported plug-in runs.";
      t.items = {
          {DialogItemKind::DefPushButton, IDOK, "OK", CRect(230, 112, 310, 138)},
          {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(320, 112, 408, 138)},
          {DialogItemKind::CheckBox, IDC_DLL_WARNING_HIDE, "Don't show this warning again", CRect(12, 82, 408, 102)},
          {DialogItemKind::Static, IDC_DLL_WARNING_LINK, f.link, CRect(12, 56, 408, 76)},
          {DialogItemKind::Static, IDC_STATIC, text, CRect(12, 10, 408, 50)},
      };
      RegisterDialogTemplate(f.templateId, t);
    }
  });
}

// Shows the warnings of the families a component needs that are not handled yet; false once every
// family is handled.
bool ShowDllWarningsInModule(CInstCustom* module, Window* parent, DllFamily& handled, DllFamily& hide) {
  for (int i = 0; i < module->GetChildCount(); ++i) {
    // With no family left to warn about, false travels up through the levels of the recursion and
    // ends the whole walk.
    if ((handled & kAllDllFamilies) == kAllDllFamilies) return false;
    CInst* child = module->GetChildAt(i);
    if (!child) continue;
    if (child->IsModule()) {
      if (auto* sub = dynamic_cast<CInstCustom*>(child); sub && !ShowDllWarningsInModule(sub, parent, handled, hide))
        return false;
      continue;
    }
    // Example: a child needing 5 while 1 is handled leaves 4, so just template 7507 opens.
    const DllFamily needed = child->GetRequiredDlls() & ~handled;
    for (const DllWarningFamily& f : kDllWarningFamilies) {
      if (!(needed & f.bit)) continue;
      CDLLWarningDlg dialog(f.templateId, parent);
      dialog.DoModal();
      if (dialog.m_dontShowAgain > 0) hide |= f.bit;
      // Marked whichever button closed the dialog, so a later component needing the same library
      // stays quiet.
      handled |= f.bit;
    }
  }
  return (handled & kAllDllFamilies) != kAllDllFamilies;
}

}  // namespace

CDLLWarningDlg::CDLLWarningDlg(UINT templateId, Window* parent) : CDialog(templateId, parent) {
  // Registered here so that a caller can go straight on to DoModal.
  RegisterDllWarningTemplates();
}

CDLLWarningDlg::~CDLLWarningDlg() = default;

bool CDLLWarningDlg::OnInitDialog() {
  // The static 7510 becomes the hyperlink, in its place and with its text.
  if (Window* text = GetDlgItem(IDC_DLL_WARNING_LINK)) {
    // Position and text are read first because the static is gone after Destroy. Its screen
    // rectangle has to become client coordinates, since the link is created as a child of this
    // dialog.
    const CRect screen = text->GetWindowRect();
    const CPoint topLeft = GetSafeHwnd()->ScreenToClient(CPoint(screen.left, screen.top));
    const CString link = GetWindowText(text);
    text->Destroy();
    m_link = std::make_unique<CStaticLink>();
    m_link->Create(link, SS_NOTIFY, CRect(topLeft.x, topLeft.y, topLeft.x + screen.Width(), topLeft.y + screen.Height()),
                   GetSafeHwnd(), IDC_DLL_WARNING_LINK);
  }
  return CDialog::OnInitDialog();
}

void CDLLWarningDlg::DoDataExchange(CDataExchange* dx) {
  bool ticked = m_dontShowAgain > 0;
  DDX_Check(dx, IDC_DLL_WARNING_HIDE, ticked);
  if (dx->m_bSaveAndValidate) m_dontShowAgain = ticked ? 1 : 0;
}

UINT DllWarningTemplateId(DllFamily family) {
  // The match is exact, not a bit test: 4 gives 7507, but 3 (1 and 2 together) gives 0.
  for (const DllWarningFamily& f : kDllWarningFamilies)
    if (f.bit == family) return f.templateId;
  return 0;
}

void ShowRequiredDllWarnings(CInstCustom* root, Window* parent) {
  if (!root) return;
  CAppSettings& app = CAppSettings::Instance();
  const DllFamily before = static_cast<DllFamily>(app.m_hideDllWarning);
  DllFamily hide = before, handled = before;
  ShowDllWarningsInModule(root, parent, handled, hide);
  if (hide != before) {
    app.m_hideDllWarning = static_cast<int32_t>(hide);
    app.Save();
  }
}
