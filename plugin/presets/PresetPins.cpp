/*
 * Appends a pin for each listed type whose index lies past the end of the owner's pins, so pins
 * already present keep their type and place.
 */
#include "plugin/presets/PresetPins.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"

void AddMissingPins(CInst* owner, std::vector<CConnectorIn*>& inputs, std::vector<CConnectorOut*>& outputs,
                    std::initializer_list<int> inputTypes, std::initializer_list<int> outputTypes) {
  int n = 0;
  for (int type : outputTypes) {
    if (n >= static_cast<int>(outputs.size())) {
      // The last argument grows by two per pin: indices 0, 1 and 2 give 1, 3 and 5.
      auto* out = new CConnectorOut(owner, n, 8, static_cast<int16_t>(2 * n + 1));
      out->SetDataType(type);
      outputs.push_back(out);
    }
    ++n;
  }
  n = 0;
  for (int type : inputTypes) {
    if (n >= static_cast<int>(inputs.size())) {
      auto* in = new CConnectorIn(owner, n, 0, static_cast<int16_t>(2 * n + 1));
      in->SetDataType(type);
      inputs.push_back(in);
    }
    ++n;
  }
}
