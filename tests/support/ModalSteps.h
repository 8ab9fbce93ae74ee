#pragma once
// Steps that a test runs while a modal loop holds the UI thread: one step every 20 ms of the
// loop's clock (virtual in manual mode), each after the input of the step before was handled.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/window/UiLoop.h"

namespace twtest {

inline void RunStepsWhileModal(std::vector<std::function<void()>> steps) {
  auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto next = std::make_shared<size_t>(0);
  UiLoop::Instance().AddTimer(20, [shared, next](uint32_t id) {
    if (*next >= shared->size()) {
      UiLoop::Instance().RemoveTimer(id);
      return;
    }
    (*shared)[(*next)++]();
  });
}

}  // namespace twtest
