// Every message of the link table travels through connectors, links, a module and its boundary
// primitives to the component that answers it, arriving with the index of the connector it comes
// through; the messages that never cross a module boundary stop at the module.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/engine/modules/ModuleTestKit.h"

namespace {

// Answers every message with the neutral value and records it with the connector index.
class SpyInst : public CInst {
 public:
  SpyInst(CInstCustom* parent, int inputs, int outputs) : CInst(0, nullptr, parent, 0, 0) {
    for (int k = 0; k < inputs; ++k) Inputs().push_back(new CConnectorIn(this, k, 0, 0));
    for (int k = 0; k < outputs; ++k) Outputs().push_back(new CConnectorOut(this, k, 0, 0));
  }
  std::vector<std::pair<std::string, int>> received;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                      \
  TW_LM_OWNER_##crossing(result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) override { \
    received.emplace_back(TW_LM_TEXT(family, name), i);                                         \
    return LinkNeutral<result>();                                                               \
  })
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
#pragma GCC diagnostic pop
};

// Calls a message on a connector with value-initialised arguments.
template <class C, class R, class... A>
void SendDefault(C* connector, R (C::*message)(A...)) {
  (connector->*message)(std::decay_t<A>{}...);
}

struct Message {
  std::string name;
  std::string fan;
  bool crosses;
  std::function<void()> send;
};

// Outside:  notifier.out0 -> module input 0;  module output 0 -> asker.in0
// Inside:   input boundary -> listener.in1;   answerer.out1 -> output boundary
struct ModuleChain {
  CInstCustom* root = new CInstCustom(1, nullptr, nullptr, 0, 0);
  CInstCustom* module = AddModule(root);
  SpyInst* notifier = Add(root, new SpyInst(root, 0, 1));
  SpyInst* asker = Add(root, new SpyInst(root, 1, 0));
  SpyInst* listener = Add(module, new SpyInst(module, 2, 0));
  SpyInst* answerer = Add(module, new SpyInst(module, 0, 2));

  ModuleChain() {
    AddInput(module);
    AddOutput(module);
    root->LinkChildren(notifier, 0, module, 0);
    root->LinkChildren(module, 0, asker, 0);
    module->LinkChildren(module->InputBoundaries()[0], 0, listener, 1);
    module->LinkChildren(answerer, 1, module->OutputBoundaries()[0], 0);
  }
  ~ModuleChain() { delete root; }

  std::vector<Message> Requests() {
    std::vector<Message> list;
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                 \
  TW_LM_REQUEST_##family(list.push_back({TW_LM_TEXT(family, name), #fan, std::string(#crossing) == "Pass", \
                                         [this] { SendDefault(asker->GetInput(0), &CConnectorIn::TW_LM_SLOT(family, name)); }});)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
    return list;
  }

  std::vector<Message> Notices() {
    std::vector<Message> list;
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_NOTICE_##family(TW_LM_OWNER_##crossing(list.push_back(             \
      {TW_LM_TEXT(family, name), #fan, std::string(#crossing) == "Pass",   \
       [this] { SendDefault(notifier->GetOutputAt(0), &CConnectorOut::TW_LM_SLOT(family, name)); }});))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
    return list;
  }
};

// Messages whose carriers look at more than the message: the stream passes and the end-point
// collection act on stream connectors only, the type passes and timed events have tests of their own.
bool CarriedPlainly(const Message& m) {
  static const std::set<std::string> kOwnRules = {"R2L_SetInOutType", "L2R_ReLink2", "T_Event",
                                                  "R2L_GetPolyStreamEndPoints", "R2L_BusGetPolyStreamEndPoints",
                                                  "L2R_GetPolyStreamEndPoints", "L2R_BusGetPolyStreamEndPoints"};
  return m.fan != "Own" && !kOwnRules.count(m.name);
}

TEST(LinkMessages, RequestsReachTheAnsweringOutputThroughAModule) {
  ModuleChain chain;
  int sent = 0;
  for (const Message& m : chain.Requests()) {
    if (!CarriedPlainly(m)) continue;
    ++sent;
    chain.answerer->received.clear();
    m.send();
    SCOPED_TRACE(m.name);
    if (m.crosses) {
      ASSERT_EQ(chain.answerer->received.size(), 1u);
      EXPECT_EQ(chain.answerer->received[0], std::make_pair(m.name, 1));
    } else {
      EXPECT_TRUE(chain.answerer->received.empty());  // the module gives the neutral answer
    }
  }
  EXPECT_GT(sent, 40);
}

TEST(LinkMessages, NoticesReachTheListeningInputThroughAModule) {
  ModuleChain chain;
  int sent = 0;
  for (const Message& m : chain.Notices()) {
    if (!CarriedPlainly(m)) continue;
    ++sent;
    chain.listener->received.clear();
    m.send();
    SCOPED_TRACE(m.name);
    if (m.crosses) {
      ASSERT_EQ(chain.listener->received.size(), 1u);
      EXPECT_EQ(chain.listener->received[0], std::make_pair(m.name, 1));
    } else {
      EXPECT_TRUE(chain.listener->received.empty());
    }
  }
  EXPECT_GT(sent, 20);
}

// Only these three stay on their side of a module boundary.
TEST(LinkMessages, StayingMessagesAreTheSpecifiedThree) {
  ModuleChain chain;
  std::set<std::string> staying;
  for (const auto& list : {chain.Requests(), chain.Notices()})
    for (const Message& m : list)
      if (!m.crosses) staying.insert(m.name);
  EXPECT_EQ(staying, (std::set<std::string>{"R2L_GetPointArray", "R2L_GetMat", "L2R_GetTemplateType"}));
}

// Bus values sum like plain values: one link passes its answer unchanged, the sign of zero too.
class BusFloatInst : public CInst {
 public:
  BusFloatInst(CInstCustom* parent, float v) : CInst(0, nullptr, parent, 0, 0), value(v) {
    Outputs().push_back(new CConnectorOut(this, 0, 0, 0));
  }
  float R2L_BusGetFloat(const CString&, TriggerId, int) override { return value; }
  float value;
};

TEST(LinkMessages, BusFloatsSumFromTheFirstAnswer) {
  CInstCustom root(1, nullptr, nullptr, 0, 0);
  auto* a = Add(&root, new BusFloatInst(&root, -0.0f));
  auto* b = Add(&root, new BusFloatInst(&root, 2.5f));
  auto* one = Add(&root, new SpyInst(&root, 1, 0));
  auto* two = Add(&root, new SpyInst(&root, 1, 0));
  root.LinkChildren(a, 0, one, 0);
  root.LinkChildren(a, 0, two, 0);
  root.LinkChildren(b, 0, two, 0);
  EXPECT_TRUE(std::signbit(one->GetInput(0)->R2L_BusGetFloat("x", 1)));
  EXPECT_EQ(two->GetInput(0)->R2L_BusGetFloat("x", 1), 2.5f);
}

}  // namespace
