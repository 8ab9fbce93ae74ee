#pragma once
// The channel connectors of the ASIO components: one Mono connector per channel of the open
// driver. Connectors beyond the channel count go to a hidden pool while they have no links and
// come back first, in their order, when a driver offers more channels; linked ones stay, typed 20
// and named "*not applicable", so no link is ever lost.
#include <functional>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "platform/mfc/CString.h"

constexpr int kNotApplicableType = 20;

// connectors: the component's list from the first channel connector on (firstIndex is the
// position of that connector in the component's list); make builds connector k of the list.
template <class Connector>
void RebuildChannelConnectors(std::vector<Connector*>& list, int firstIndex, std::vector<Connector*>& pool, int channels,
                              const std::function<Connector*(int index)>& make,
                              const std::function<CString(int channel)>& name, bool onRight, float width) {
  while (!pool.empty()) {
    Connector* c = pool.back();
    pool.pop_back();
    c->SetIndex(static_cast<int>(list.size()));
    c->SetDataType(CT_Mono);
    list.push_back(c);
  }
  while (static_cast<int>(list.size()) - firstIndex < channels) list.push_back(make(static_cast<int>(list.size())));
  while (static_cast<int>(list.size()) - firstIndex > channels && !list.back()->HasLinks()) {
    pool.push_back(list.back());
    list.pop_back();
  }
  for (int k = firstIndex; k < static_cast<int>(list.size()); ++k) {
    const int channel = k - firstIndex;
    Connector* c = list[static_cast<size_t>(k)];
    c->SetIndex(k);
    c->SetDataType(channel < channels ? CT_Mono : kNotApplicableType);
    c->SetPinOffset(static_cast<int16_t>(onRight ? width : 0.0f), static_cast<int16_t>(2 * channel + 3));
    c->SetName(channel < channels ? name(channel) : CString("*not applicable"));
  }
}
