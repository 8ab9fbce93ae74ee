/*
 * Gathers the variables, their blocks and the envelope records of a poly section as plain
 * pointers, each once however often a pass meets it.
 */
#include "audio/stream/PolyStreamEndPoint.h"

#include <algorithm>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"

CPolyStreamEndPoints::CPolyStreamEndPoints() {
  // Clearing in Reset keeps this capacity, so passes within these counts do not allocate.
  envelopes.reserve(16);
  variables.reserve(1024);
  valueOutputs.reserve(1024);
}

void CPolyStreamEndPoints::Reset() {
  envelopes.clear();
  variables.clear();
  variableOwners.clear();
  valueOutputs.clear();
  passId = -1;
  head = nullptr;
  polySection = nullptr;
  collecting = 0;
  firstPass = 0;
}

void CPolyStreamEndPoints::AddVariables(CAsmMem* block) {
  if (!block) return;
  for (CVar* var : block->Vars())
    if (var->GetName().Left(2) != "in") AddVariable(block, var);
}

void CPolyStreamEndPoints::AddVariable(CAsmMem* block, CVar* var) {
  if (!var || std::find(variables.begin(), variables.end(), var) != variables.end()) return;
  variables.push_back(var);
  // A block is listed once, so the two lists do not run in step: three variables of one block add
  // a single owner.
  if (block && std::find(variableOwners.begin(), variableOwners.end(), block) == variableOwners.end())
    variableOwners.push_back(block);
}

void CPolyStreamEndPoints::AddEnvelope(const SEnvelopeRecord* record) {
  if (record && std::find(envelopes.begin(), envelopes.end(), record) == envelopes.end()) envelopes.push_back(record);
}
