/*
 * Turns a component tree into indented text by walking it depth first. Each module prints its
 * children, every child module followed at once by its own contents, and then its links. Links
 * name components by the bracketed index of the child lines at the same indent.
 */
#include "tools/twschem/SchematicDump.h"

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/ConnectorIn.h"
#include "engine/ConnectorOut.h"
#include "engine/InstCustom.h"
#include "engine/Link.h"
#include "platform/mfc/CString.h"

namespace {

std::string TypeName(int type) {
  const CString name = GetConnectorTypeName(static_cast<unsigned>(type));
  // A type without a name still shows its number: a nameless 7 prints as "type7".
  return name.IsEmpty() ? FormatCLocale("type%d", type) : name.str();
}

template <typename Connector>
std::string Connectors(const char* title, const std::vector<Connector*>& list) {
  // A component without connectors on this side gets no brackets at all.
  if (list.empty()) return std::string();
  std::string text = std::string(" ") + title + "[";
  for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + TypeName(list[i]->GetDataType());
  return text + "]";
}

std::string Line(CInst* inst) {
  const char* className = GetPrimitiveClassName(inst->GetTypeId());
  std::string text = FormatCLocale("%d %s \"%s\" at %d,%d", inst->GetTypeId(),
                                   className ? className : (inst->IsModule() ? "CInstCustom" : "?"),
                                   inst->GetLabel().GetString(), inst->GetX(), inst->GetY());
  return text + Connectors("in", inst->GetInputs()) + Connectors("out", inst->GetOutputs());
}

void DumpModule(CInstCustom* module, const std::string& indent, std::string& out) {
  CSchematicContents* contents = module->GetContents();
  for (CInst* child : contents->GetChildren()) {
    out += indent + FormatCLocale("[%d] ", child->GetIndexInParent()) + Line(child) + "\n";
    if (child->IsModule()) DumpModule(static_cast<CInstCustom*>(child), indent + "    ", out);
  }
  for (CLink* link : contents->GetLinks()) {
    // "link 0.1 -> 2.0" joins connector 1 of child 0 to connector 0 of child 2.
    out += indent + FormatCLocale("link %d.%d -> %d.%d\n", link->GetSource()->GetOwner()->GetIndexInParent(),
                                  link->GetSource()->GetIndex(), link->GetTarget()->GetOwner()->GetIndexInParent(),
                                  link->GetTarget()->GetIndex());
  }
}

}  // namespace

std::string DumpSchematic(CInst* top) {
  std::string out = Line(top) + "\n";
  if (top->IsModule()) DumpModule(static_cast<CInstCustom*>(top), "    ", out);
  return out;
}
