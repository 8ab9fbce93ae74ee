/*
 * Renders a loaded component tree as indented text, and a plug-in header as a list of fields. The
 * walk starts at the top component and goes down through the modules' contents, appending to one
 * string, with one formatter for every component line. The graphics that labels are measured on is
 * made once per dump and handed down as a pointer; null there also means that no geometry is
 * wanted. Labels, titles and header texts are quoted, so a line break inside one can't split a
 * line.
 */
#include "tools/schemfile/SchematicDump.h"

#include <memory>

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "editor/handle/InstHandle.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/Link.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "plugin/vst2/PluginHeader.h"

namespace {

// A type with an empty name still prints distinctly: an unnamed type 99 gives type99.
std::string TypeName(int type) {
  const CString name = GetConnectorTypeName(static_cast<unsigned>(type));
  return name.IsEmpty() ? FormatCLocale("type%d", type) : name.str();
}

// The leading space lets the result be appended straight to a line, and an empty list adds
// nothing, not even the title.
template <typename Connector>
std::string Connectors(const char* title, const std::vector<Connector*>& list) {
  if (list.empty()) return std::string();
  std::string text = std::string(" ") + title + "[";
  for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + TypeName(list[i]->GetDataType());
  return text + "]";
}

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for less than
    // 0x20; as unsigned they stay out of it and are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      out += FormatCLocale("\\x%02X", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string DumpComponentLine(CInst* inst) {
  const char* className = GetPrimitiveClassName(inst->GetTypeId());
  // The class name can be null, which must not reach %s: a module then prints as CInstCustom,
  // anything else as a question mark.
  std::string text = FormatCLocale("%d %s ", inst->GetTypeId(), className ? className : (inst->IsModule() ? "CInstCustom" : "?")) +
                     QuotedText(inst->GetLabel().str()) + FormatCLocale(" at %d,%d", inst->GetX(), inst->GetY());
  text += Connectors("in", inst->GetInputs()) + Connectors("out", inst->GetOutputs());
  // The title its symbol shows (a module draws its own label instead).
  const CPrimitiveSymbol* symbol = inst->IsModule() ? nullptr : inst->GetSymbol();
  if (symbol && !symbol->m_name.IsEmpty()) text += " title " + QuotedText(symbol->m_name.str());
  return text;
}

namespace {

constexpr float kLabelScale = 8.0f;  // pixels a grid unit: the editor at zoom 1

// " rect X,Y,W,H pins X,Y,W,H ... label X,Y,W,H": the rounded rectangle, each pin's rectangle, and
// the label's hit area as the editor measures it at 8 pixels a grid unit (zeros without a label), in grid units.
std::string Geometry(CInst* inst, Gdiplus::Graphics* measure) {
  const CInstHandle h(inst);
  const SIntRect r = h.GetRect();
  std::string text = FormatCLocale(" rect %d,%d,%d,%d pins", r.x, r.y, r.width, r.height);
  for (int pin = 0; pin < h.GetPinCount(); ++pin) {
    // At scale 1 the pin rectangles come in grid units, so unlike the label's they need no
    // division.
    const Gdiplus::RectF p = h.GetPinRect(pin, 1.0f);
    text += FormatCLocale(" %g,%g,%g,%g", p.X, p.Y, p.Width, p.Height);
  }
  Gdiplus::RectF label;
  if (!h.GetLabel().IsEmpty()) label = h.GetLabelRect(measure, kLabelScale);
  // Back from pixels to grid units: a label area 36 pixels wide prints as 4.5.
  text += FormatCLocale(" label %g,%g,%g,%g", label.X / kLabelScale, label.Y / kLabelScale, label.Width / kLabelScale,
                        label.Height / kLabelScale);
  return text;
}

// The graphics labels are measured on, when geometry is asked for.
struct SMeasure {
  // One pixel is enough, since the graphics only measures and nothing is drawn on it. When off,
  // both pointers stay null.
  explicit SMeasure(bool on) {
    if (!on) return;
    bitmap = std::make_unique<Gdiplus::Bitmap>(1, 1);
    graphics = std::make_unique<Gdiplus::Graphics>(bitmap.get());
  }
  Gdiplus::Graphics* Get() const { return graphics.get(); }
  // Declared before the graphics so that it is destroyed after it, as the graphics refers to this
  // bitmap.
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  std::unique_ptr<Gdiplus::Graphics> graphics;
};

// measure: null for the plain dump.
void DumpModule(CInstCustom* module, const std::string& indent, Gdiplus::Graphics* measure, std::string& out) {
  CSchematicContents* contents = module->GetContents();
  for (CInst* child : contents->GetChildren()) {
    // The bracketed number is the child's index in its parent, by which the link lines below name
    // their ends.
    out += indent + FormatCLocale("[%d] ", child->GetIndexInParent()) + DumpComponentLine(child) +
           (measure ? Geometry(child, measure) : std::string()) + "\n";
    // A sub-module's children and links come out in full before its next sibling; this module's
    // own links follow all its children.
    if (child->IsModule()) DumpModule(static_cast<CInstCustom*>(child), indent + "    ", measure, out);
  }
  for (CLink* link : contents->GetLinks()) {
    // For example, "link 0.1 -> 2.0" joins connector 1 of child 0 to connector 0 of child 2.
    out += indent + FormatCLocale("link %d.%d -> %d.%d\n", link->GetSource()->GetOwner()->GetIndexInParent(),
                                  link->GetSource()->GetIndex(), link->GetTarget()->GetOwner()->GetIndexInParent(),
                                  link->GetTarget()->GetIndex());
  }
}

}  // namespace

std::string DumpSchematic(CInst* top, bool geometry) {
  const SMeasure measure(geometry);
  std::string out = DumpComponentLine(top) + (geometry ? Geometry(top, measure.Get()) : std::string()) + "\n";
  if (top->IsModule()) DumpModule(static_cast<CInstCustom*>(top), "    ", measure.Get(), out);
  return out;
}

std::string DumpPluginHeader(const CPluginHeader& h) {
  std::string out = "plug-in header:\n";
  out += "  name: " + QuotedText(h.effectName.str()) + "\n";
  out += "  vendor: " + QuotedText(h.vendorName.str()) + "\n";
  VstInt32 id = 0;
  out += "  id: " + QuotedText(h.idText.str());
  // The id is printed only when the call reports success; the cast gives %X the unsigned value it
  // expects.
  out += h.GetUniqueId(&id) ? FormatCLocale(" (unique id 0x%08X)\n", static_cast<unsigned>(id)) : " (no unique id)\n";
  out += FormatCLocale("  version: %d\n", h.vendorVersion);
  out += FormatCLocale("  programs: %u\n", h.numPrograms);
  out += FormatCLocale("  parameters: %u\n", h.numParams);
  out += FormatCLocale("  instrument: %s\n", h.instrument ? "yes" : "no");
  out += FormatCLocale("  editor zoom: %g\n", h.editorZoom);
  out += FormatCLocale("  reserved: %g\n", h.reserved1);
  out += FormatCLocale("  export date: %04u-%02u-%02u\n", h.exportYear, h.exportMonth, h.exportDay);
  out += FormatCLocale("  file version: %u\n", h.fileVersion);
  out += FormatCLocale("  wave tables in memory: %s\n", h.waveTablesInMemory ? "yes" : "no");
  out += FormatCLocale("  maximum code size: %d\n", h.maxCodeSize);
  out += FormatCLocale("  Ruby timeout: %d ms\n", h.rubyTimeout);
  out += FormatCLocale("  trigger-limit mode: %d\n", h.triggerLimitMode);
  return out;
}
