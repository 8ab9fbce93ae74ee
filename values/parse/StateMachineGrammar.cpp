// The description grammar of the state machine, on the white-space-skipping phrase scanner:
// "s" number ";" declares a state, number "->" number ";" adds a transition to the state declared
// last. The parse scratch lives in the call, so two descriptions never share it.
#include <boost/spirit/include/classic_assign_actor.hpp>
#include <boost/spirit/include/classic_core.hpp>

#include "values/parse/InstStateMachine.h"

namespace sp = boost::spirit::classic;

namespace {

bool IsDescriptionSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Scratch {
  StateList* created = nullptr;
  CSMachState* filling = nullptr;
  int number = 0;
  int value = 0;
  int target = 0;
};

struct DeclareState {
  Scratch* s;
  void operator()(char) const {
    s->created->push_back(std::make_unique<CSMachState>(s->number));
    s->filling = s->created->back().get();
  }
};

struct AddTransition {
  Scratch* s;
  void operator()(char) const {
    // Before the first state declaration there is no state to take it: it is dropped.
    if (s->filling) s->filling->AddTransition(s->value, s->target);
  }
};

}  // namespace

bool ParseStateMachineDescription(const char* text, StateList& created) {
  if (!text) return false;
  Scratch scratch;
  scratch.created = &created;
  const sp::int_parser<int, 10, 1, -1> number;
  const auto state = sp::ch_p('s') >> number[sp::assign_a(scratch.number)] >> sp::ch_p(';')[DeclareState{&scratch}];
  const auto transition = number[sp::assign_a(scratch.value)] >> sp::str_p("->") >>
                          number[sp::assign_a(scratch.target)] >> sp::ch_p(';')[AddTransition{&scratch}];
  const auto description = *(state | transition);

  const char* first = text;
  while (IsDescriptionSpace(*first)) ++first;
  const char* last = first + std::char_traits<char>::length(first);
  using Scanner =
      sp::scanner<char const*, sp::scanner_policies<sp::skipper_iteration_policy<>, sp::match_policy, sp::action_policy>>;
  Scanner scan(first, last);
  const bool hit = description.parse(scan) ? true : false;
  return hit && first == last;
}
