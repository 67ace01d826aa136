// A front-end for tests on the virtual clock: each wait of the program runs the next scripted
// step (a key, a check, nothing), one frame apart; the script's end closes the program.
#pragma once

#include <deque>
#include <functional>

#include "pc/frontend.h"
#include "pc/machine.h"

namespace lvn::testing {

class StepFrontEnd : public FrontEnd {
 public:
  void present(const Machine&) override {}
  void pump(std::optional<TimePoint>) override {
    if (steps.empty()) throw ProgramClosed{"script ended"};
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    frameTick();
  }
  bool usesVirtualClock() const override { return true; }

  std::deque<std::function<void()>> steps;
};

}  // namespace lvn::testing
