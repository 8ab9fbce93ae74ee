#pragma once
// The schematic window's connector commands, for components that grow and shrink their own
// connectors from their face (script components, the external library component). The schematic
// editor's window implements it beside ISchematicWindow; a component finds it on its engine's
// schematic window.
#include "platform/mfc/CString.h"

class CInst;

class ISchematicConnectorCommands {
 public:
  virtual ~ISchematicConnectorCommands() = default;
  // Runs "*Add" or "*Delete" as one undoable action that calls the component's InsertInput /
  // InsertOutput notice (with the new index) before inserting, DeleteInput / DeleteOutput before
  // removing. index counts inputs first, then outputs; -1 is the place before the first input,
  // -2 the place before the first output. "*Add" inserts after the connector at index. A "$" in
  // the command joins the step to the one before (an input and its output as one user step).
  virtual void DoConnectorCommand(CInst* inst, int index, const CString& command) = 0;
};
