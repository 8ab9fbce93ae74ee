// The undo stack on actions that log what runs: pushing, the clean marker, user steps back and
// forth, and deleting discarded actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/undo/Action.h"
#include "editor/undo/UndoStack.h"

namespace {

class LogAction : public CAction {
 public:
  LogAction(std::string name, std::string* log, bool grouped = false)
      : CAction(nullptr, grouped), m_name(std::move(name)), m_log(log) {}
  ~LogAction() override { *m_log += "~" + m_name + " "; }
  void Do() override { *m_log += "do" + m_name + " "; }
  void Undo() override { *m_log += "undo" + m_name + " "; }
  bool AfterDoUndo(bool, bool redone, bool undone) override {
    *m_log += std::string(redone ? "r" : undone ? "u" : "d") + "after" + m_name + " ";
    return true;
  }
  bool NeedsStreamRecompile() const override { return m_name == "S"; }

 private:
  std::string m_name;
  std::string* m_log;
};

// An action that tries to step the stack while it runs.
class ReentrantAction : public CAction {
 public:
  explicit ReentrantAction(CUndoStack* stack) : CAction(nullptr, false), m_stack(stack) {}
  void Do() override { steps += m_stack->Undo().actions + m_stack->Redo().actions; }
  void Undo() override { steps += m_stack->Undo().actions + m_stack->Redo().actions; }
  int steps = 0;

 private:
  CUndoStack* m_stack;
};

TEST(UndoStackTest, PushRunsDoOnceAndMarksTheActionDone) {
  std::string log;
  CUndoStack stack;
  EXPECT_FALSE(stack.IsModified());
  auto* a = new LogAction("A", &log);
  EXPECT_FALSE(a->IsDone());
  stack.Push(a);
  EXPECT_EQ(log, "doA ");
  EXPECT_TRUE(a->IsDone());
  EXPECT_TRUE(stack.IsModified());
  EXPECT_EQ(stack.GetCleanMarker(), a);
  stack.Push(nullptr);
  EXPECT_EQ(stack.GetDone().size(), 1u);
  stack.Clear();
  EXPECT_FALSE(stack.IsModified());
  EXPECT_EQ(log, "doA ~A ");
  stack.Clear();
  EXPECT_EQ(log, "doA ~A ");
}

// Each row: a sequence of operations (a letter pushes that action, u undoes, r redoes, c clears)
// and whether the stack reports a change afterwards.
struct ModifiedCase {
  const char* steps;
  bool modified;
};

TEST(UndoStackTest, ModifiedFollowsTheCleanMarker) {
  const ModifiedCase cases[] = {
      {"", false},     {"A", true},      {"Au", false},  {"Aur", true},   {"ABuu", false},
      {"ABu", true},   {"ABuur", true},  {"AuB", true},  {"AuBu", false}, {"ABc", false},
      {"ABcC", true},  {"ABcCu", false}, {"Auu", false}, {"Arr", true},   {"ABuuB", true},
  };
  for (const ModifiedCase& c : cases) {
    std::string log;
    CUndoStack stack;
    for (const char* p = c.steps; *p; ++p) {
      if (*p == 'u') stack.Undo();
      else if (*p == 'r') stack.Redo();
      else if (*p == 'c') stack.Clear();
      else stack.Push(new LogAction(std::string(1, *p), &log));
    }
    EXPECT_EQ(stack.IsModified(), c.modified) << c.steps;
    stack.Clear();
  }
}

TEST(UndoStackTest, StepsGoByUserStepAndTheDoneFlagFollows) {
  std::string log;
  CUndoStack stack;
  auto* a = new LogAction("A", &log);
  auto* b = new LogAction("B", &log);
  auto* s = new LogAction("S", &log, true);
  auto* c = new LogAction("C", &log, true);
  for (CAction* x : {static_cast<CAction*>(a), static_cast<CAction*>(b), static_cast<CAction*>(s),
                     static_cast<CAction*>(c)})
    stack.Push(x);
  log.clear();
  // B with the two grouped after it form one step; the first undo takes them back, latest first.
  SUndoStep step = stack.Undo();
  EXPECT_EQ(step.actions, 3);
  EXPECT_TRUE(step.streamRecompile);
  EXPECT_EQ(log, "undoC undoS undoB uafterC uafterS uafterB ");
  EXPECT_FALSE(b->IsDone());
  EXPECT_FALSE(c->IsDone());
  EXPECT_TRUE(a->IsDone());
  ASSERT_EQ(stack.GetUndone().size(), 3u);
  EXPECT_EQ(stack.GetUndone().back(), b);
  log.clear();
  step = stack.Undo();
  EXPECT_EQ(step.actions, 1);
  EXPECT_FALSE(step.streamRecompile);
  EXPECT_EQ(log, "undoA uafterA ");
  EXPECT_FALSE(stack.IsModified());
  EXPECT_EQ(stack.Undo().actions, 0);
  log.clear();
  EXPECT_EQ(stack.Redo().actions, 1);
  EXPECT_EQ(stack.Redo().actions, 3);
  EXPECT_EQ(log, "doA rafterA doB doS doC rafterB rafterS rafterC ");
  EXPECT_TRUE(c->IsDone());
  EXPECT_EQ(stack.Redo().actions, 0);
  // A push after an undo discards what was undone, the latest action first.
  stack.Undo();
  log.clear();
  stack.Push(new LogAction("D", &log));
  EXPECT_EQ(log, "doD ~C ~S ~B ");
  log.clear();
  stack.Clear();
  EXPECT_EQ(log, "~D ~A ");
}

TEST(UndoStackTest, NothingStepsWhileAnActionRuns) {
  std::string log;
  CUndoStack stack;
  stack.Push(new LogAction("A", &log));
  auto* r = new ReentrantAction(&stack);
  stack.Push(r);
  stack.Undo();
  EXPECT_EQ(r->steps, 0);
  EXPECT_EQ(stack.GetDone().size(), 1u);
  stack.Clear();
}

}  // namespace
