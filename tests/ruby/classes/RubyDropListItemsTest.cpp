// The script class DropListItems: the drop list's item grammar seen from scripts, as tables of
// scripts and their inspect texts, copies that share nothing, and Marshal round trips. The system
// ruby's reading of the dumps is checked with the other text classes (RubyTextClassesTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruby/classes/RubyDropListItems.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"
#include "views/dialogs/DropListItems.h"

namespace rubydroplistitems {

using rubytest::EvalInspect;

using rubytest::Case;
using rubytest::ExpectCases;

// Builds the inspect text of one option hash, with the keys in the order the class stores them.
// The text is inserted without escaping, so this suits plain texts but not ones with quotes or
// backslashes.
std::string Item(const char* text, int index, int level, bool popup) {
  return std::string("{:text=>\"") + text + "\", :index=>" + std::to_string(index) + ", :level=>" +
         std::to_string(level) + ", :isPopup=>" + (popup ? "true" : "false") + "}";
}

class RubyDropListItems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

// '<<' makes the item before it a sub menu and '>>' ends it; neither becomes an item. The sub
// menu's own entry takes index -1, so B, C and D get 0, 1 and 2: four items, highest index 2.
// Fractions are cut, 1.9 finding index 1. The rows share $d and so depend on their order; the last
// one releases it.
TEST_F(RubyDropListItems, ItemsOfASubMenu) {
  ExpectCases({
      {"$d = DropListItems.new('A, <<, B, C, >>, D'); [$d.count, $d.highestIndex]", "[4, 2]"},
      {"$d.options", "[" + Item("A", -1, 0, true) + ", " + Item("B", 0, 1, false) + ", " + Item("C", 1, 1, false) +
                         ", " + Item("D", 2, 0, false) + "]"},
      {"$d.getOptionByIndex(1.9)", Item("C", 1, 1, false)},
      {"$d.getOptionByIndex('x')", Item("B", 0, 1, false)},  // not a number: index 0
      {"[$d.getOptionByIndex(-1), $d.getOptionByIndex(3), $d.getOptionByIndex(nil).nil?]", "[nil, nil, false]"},
      {"$d.options[0][:text].encoding.name", "\"Windows-1252\""},
      {"$d.getOptionByIndex", "!ArgumentError: wrong number of arguments (given 0, expected 1)"},
      {"$d = nil", "nil"},
  });
}

// In 'a,-----,b' the separator uses up index 1, which moves b to 2, yet a lookup of 1 gives nil.
// An empty list also reports 0 as its highest index, so count is what tells it from a list of one.
// A to_s that raises is swallowed and leaves an empty list.
TEST_F(RubyDropListItems, TextsSeparatorsAndEmptyLists) {
  ExpectCases({
      // The item text comes back unchanged; the items carry trimmed texts.
      {"d = DropListItems.new(\" a ,\\r\\nb \"); [d.items, d.options.map { |o| o[:text] }]",
       "[\" a ,\\r\\nb \", [\"a\", \"b\"]]"},
      // A separator is numbered but never found by its number.
      {"d = DropListItems.new('a,-----,b'); [d.count, d.getOptionByIndex(1), d.getOptionByIndex(2)[:text]]",
       "[3, nil, \"b\"]"},
      {"d = DropListItems.new('a,-----,b'); d.options[1]", Item("-----", 1, 0, false)},
      {"d = DropListItems.new; [d.count, d.options, d.highestIndex, d.items]", "[0, [], 0, \"\"]"},
      {"[DropListItems.new(nil).items, DropListItems.new(:x, 'ignored').items, DropListItems.new(12).items]",
       "[\"\", \"x\", \"12\"]"},
      {"DropListItems.new(Object.new.tap { |o| def o.to_s; raise 'no'; end }).count", "0"},
  });
}

// The dump is just the item text, and loading parses it again, so equal options show that the text
// carries the whole state. _load insists on a String, although new accepts a number.
TEST_F(RubyDropListItems, CopiesAndMarshal) {
  ExpectCases({
      {"d = DropListItems.new('a,b'); e = d.dup; e.send(:initialize, 'x'); [d.items, e.items, d.count, e.count]",
       "[\"a,b\", \"x\", 2, 1]"},
      {"d = DropListItems.new('a, <<, b, >>'); e = d.clone; [e.options == d.options, e.items]", "[true, \"a, <<, b, >>\"]"},
      {"d = DropListItems.new('p, <<, q, r, >>, s'); e = Marshal.load(Marshal.dump(d)); [e.class, e.options == d.options]",
       "[DropListItems, true]"},
      {"DropListItems._load('a,b').count", "2"},
      {"DropListItems._load(5)", "!TypeError: no implicit conversion of Integer into String"},
      {"DropListItems.new('a')._dump(0)", "\"a\""},
      {"class MyItems < DropListItems; end; MyItems._load('a,b').class", "MyItems"},
  });
}

TEST_F(RubyDropListItems, NativeItemsOnlyForTheExactClass) {
  ASSERT_TRUE(rubytest::RunOnRuby([] {
    int state = 0;
    // The array literal is evaluated from left to right, so the class assigned in the second
    // element is ready for the third.
    VALUE list = EvalCode("[DropListItems.new('a,b'), MyItems2 = Class.new(DropListItems), MyItems2.new('a'), Color.new]",
                          &state);
    // A non-zero state means that the script raised, and list could then not be indexed.
    ASSERT_EQ(state, 0);
    const CDropListItems* items = RubyDropListItemsNative(rb_ary_entry(list, 0));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetCount(), 2);
    EXPECT_EQ(RubyDropListItemsNative(rb_ary_entry(list, 2)), nullptr);
    EXPECT_EQ(RubyDropListItemsNative(rb_ary_entry(list, 3)), nullptr);
    EXPECT_EQ(RubyDropListItemsNative(Qnil), nullptr);
    // Keeps list on the stack to this point. Without it the compiler could drop the variable early
    // and a collection could free the objects while items is still in use.
    RB_GC_GUARD(list);
  }));
}

}  // namespace rubydroplistitems
