// The factory table: its fixed rows and creation through registered classes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "platform/base/ProcessValues.h"

// Stand-in component base for this test program only.
class CInst {
 public:
  // The five parameters after which the fakes model their constructors (id, engine, parent, x, y)
  // are the ones CreatePrimitive takes, in the same order; cls is added by each fake to show which
  // class was built.
  CInst(int asked, CSynth* engine, CInstCustom* parent, int x, int y, const char* cls)
      : asked(asked), engine(engine), parent(parent), x(x), y(y), cls(cls) {}
  // Tests delete the fakes through a CInst pointer, so the destructor has to be virtual.
  virtual ~CInst() = default;
  // The id as passed to CreatePrimitive, not the id it is created as: asking for 2 leaves 2 here,
  // although row 2 is created as 138.
  int asked;
  CSynth* engine;
  CInstCustom* parent;
  int x, y;
  // Points at a string literal in the fakes, so it is not owned and needs no release.
  const char* cls;
};

namespace {

class FakeAllIn : public CInst {
 public:
  FakeAllIn(int id, CSynth* e, CInstCustom* p, int x, int y) : CInst(id, e, p, x, y, "CInstAllIn") {}
};
class FakeStreamMath : public CInst {
 public:
  FakeStreamMath(int id, CSynth* e, CInstCustom* p, int x, int y) : CInst(id, e, p, x, y, "CInstStreamMath") {}
};
class FakeFallback : public CInst {
 public:
  FakeFallback(int id, CSynth* e, CInstCustom* p, int x, int y) : CInst(id, e, p, x, y, "fallback") {}
};

// The factory table is one object shared by the whole process, and a filled slot refuses a second
// registration. Tests that register classes use this fixture so that the next test finds the slots
// empty.
class FactoryTest : public ::testing::Test {
 protected:
  void TearDown() override { GetPrimitiveFactoryTable()->Clear(); }
};

}  // namespace

TEST(FactoryRows, CountsOfTheTable) {
  int count = 0;
  const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
  EXPECT_EQ(count, 779);
  int self = 0, retired = 0;
  std::map<std::string, int> idsPerClass;
  // Starting at 0 makes the first comparison also prove that the lowest id is positive.
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    const PrimitiveFactoryRow& row = rows[i];
    EXPECT_GT(row.id, previous);  // in id order, each id once
    EXPECT_LE(row.id, 1199);
    previous = row.id;
    // The comparison yields 0 or 1, so this counts the rows that are created as themselves.
    self += row.createdAs == row.id;
    retired += IsRetiredPrimitiveId(row.id);
    ++idsPerClass[row.className];
    // A legacy id is created as a current id of the same class (retired ids: as a module).
    const PrimitiveFactoryRow* target = GetPrimitiveFactoryTable()->GetRow(row.createdAs);
    // ASSERT rather than EXPECT, because the lines below dereference target.
    ASSERT_NE(target, nullptr) << row.id;
    // One step reaches the final id: 542 leads to 1, and 1 leads to itself. A caller need not
    // follow createdAs repeatedly.
    EXPECT_EQ(target->createdAs, target->id) << row.id;
    // Retired ids are left out because their class differs from the target's: row 7 is
    // CInstDeprecated but is created as 1, which is CInstCustom.
    if (!IsRetiredPrimitiveId(row.id)) {
      EXPECT_STREQ(target->className, row.className) << row.id;
    }
  }
  // The self-created rows and the rest must add up to the table: 565 + 214 = 779.
  EXPECT_EQ(self, 565);
  EXPECT_EQ(count - self, 214);
  EXPECT_EQ(retired, 91);
  EXPECT_EQ(idsPerClass.size(), 498u);
  // Classes with more than one id. The totals fit together: 498 - 55 = 443 classes with a single
  // id, and 443 + 336 = 779 rows.
  int shared = 0, sharedIds = 0;
  for (const auto& [cls, ids] : idsPerClass)
    if (ids > 1) ++shared, sharedIds += ids;
  EXPECT_EQ(shared, 55);
  EXPECT_EQ(sharedIds, 336);
}

// A class registers exactly the ids of its rows, whatever its name's place in the index by name.
TEST_F(FactoryTest, EveryClassRegistersExactlyItsRows) {
  int count = 0;
  const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
  std::map<std::string, std::set<int>> byClass;
  for (int i = 0; i < count; ++i) byClass[rows[i].className].insert(rows[i].id);
  CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  // Only registration is checked here and no primitive is created, so the factory can return null.
  // It captures nothing and therefore converts to a plain function pointer.
  auto factory = [](int, CSynth*, CInstCustom*, int, int) -> CInst* { return nullptr; };
  for (const auto& [name, ids] : byClass) {
    // Emptying the table per class makes HasClass report the class under test alone, not the ones
    // from earlier rounds.
    table->Clear();
    EXPECT_EQ(table->RegisterClass(name.c_str(), factory), static_cast<int>(ids.size())) << name;
    // Looks at the whole table, not just the class's own ids, so a registration that spills into a
    // neighbouring class's rows fails as well as one that misses a row.
    for (int i = 0; i < count; ++i) EXPECT_EQ(table->HasClass(rows[i].id), ids.count(rows[i].id) == 1) << name;
  }
  // A name without rows fills nothing and gives 0, even with the last class still registered.
  EXPECT_EQ(table->RegisterClass("CInstNoSuchClass", factory), 0);
}

// Samples of both kinds of row. A class may have several current ids: CInstWirelessOut keeps 419
// as itself, while its legacy ids 187 and 202 become 401.
TEST(FactoryRows, CreatedAsIds) {
  struct Case {
    int id, createdAs;
    const char* cls;
  } cases[] = {
      {1, 1, "CInstCustom"},          {542, 1, "CInstCustom"},         {543, 1, "CInstCustom"},
      {7, 1, "CInstDeprecated"},      {1190, 1, "CInstDeprecated"},    {2, 138, "CInstAllIn"},
      {135, 138, "CInstAllIn"},       {136, 139, "CInstAllOut"},       {419, 419, "CInstWirelessOut"},
      {187, 401, "CInstWirelessOut"}, {202, 401, "CInstWirelessOut"},  {203, 402, "CInstWirelessIn"},
      {322, 318, "CInstStreamCompare"}, {325, 321, "CInstStreamCompare"}, {296, 294, "CInstStreamMath"},
      {1016, 1054, "CInstAllLSwitch"}, {39, 412, "CInstFloatMaths"},  {25, 236, "CInstMultiLineEdit"},
      {117, 117, "CInstAllEdit"},     {207, 207, "CInstStreamVstInput"}, {332, 332, "CInstStreamVstOutput"},
      {1019, 1019, "CInstMidiToMultiVoice"}, {486, 486, "CInstMidiToVoices"}, {1199, 1199, "CInstAllHypot"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrimitiveCreatedAsId(c.id), c.createdAs) << c.id;
    EXPECT_STREQ(GetPrimitiveClassName(c.id), c.cls) << c.id;
  }
  // Ids without a row: 0 and -1 lie below the range, 1200 and 1296 above the last id 1199, and the
  // others are gaps inside it. All answer 0 and a null name.
  for (int id : {0, -1, 1200, 14, 429, 430, 1018, 296 + 1000}) {
    EXPECT_EQ(GetPrimitiveCreatedAsId(id), 0) << id;
    EXPECT_EQ(GetPrimitiveClassName(id), nullptr) << id;
  }
}

TEST(FactoryRows, AgreeWithTheLowerSymbols) {
  // With labels off, symbols get no parts and no layout, so this test installs no text measurer.
  SetSymbolLabelsDrawn(false);
  // Ids up to 295 that are created as themselves and yet have no symbol. A further one would fail
  // in the last branch below until it is listed here.
  const std::set<int> ownIdNoSymbol = {117, 118, 119, 207};
  // An id with neither symbol nor row, such as 14, passes through without a check.
  for (int id = 1; id <= 295; ++id) {
    const PrimitiveFactoryRow* row = GetPrimitiveFactoryTable()->GetRow(id);
    CPrimitiveSymbol* symbol = GetPrimitiveSymbol(id);
    if (symbol) {
      // Every lower symbol has a class that creates it as itself.
      ASSERT_NE(row, nullptr) << id;
      EXPECT_EQ(row->createdAs, id);
    } else if (row && row->createdAs != id) {
      // A legacy id takes the symbol of its current id.
      if (row->createdAs <= 295) {
        // Only targets inside the lower range are looked up: 2 leads to 138 and is checked, 39
        // leads to 412 and is skipped.
        EXPECT_NE(GetPrimitiveSymbol(row->createdAs), nullptr) << id;
      }
    } else if (row) {
      EXPECT_EQ(ownIdNoSymbol.count(id), 1u) << id;
    }
  }
  // This is a plain TEST without a TearDown, so it drops the symbols made with labels off and
  // turns the labels back on itself.
  FreePrimitiveSymbols();
  SetSymbolLabelsDrawn(true);
}

TEST_F(FactoryTest, CreatesThroughRegisteredClassesWithTheAskedId) {
  // Each register row holds class name, factory, input count and output count. The result is the
  // number of ids filled over all rows, here 30.
  EXPECT_EQ(RegisterPrimitiveClasses({{"CInstAllIn", MakePrimitive<FakeAllIn>, 0, 1},
                                      {"CInstStreamMath", MakePrimitive<FakeStreamMath>, kPinsVariable, 1}}),
            14 + 16);  // 138 and 13 legacy ids; ten own ids and six legacy ids
  // Every id of a class carries the pin counts of its register row.
  for (auto [id, expectedInputs] : {std::pair{2, 0}, {138, 0}, {15, kPinsVariable}, {1133, kPinsVariable}}) {
    // The start value differs from the expected 0 and 1, so a count that was not written shows up.
    int inputs = -5, outputs = -5;
    ASSERT_TRUE(GetPrimitiveFactoryTable()->GetPinCounts(id, &inputs, &outputs)) << id;
    EXPECT_EQ(inputs, expectedInputs) << id;
    EXPECT_EQ(outputs, 1) << id;
  }
  // Id 139 has a row, but its class CInstAllOut is not registered; id 0 has no row at all.
  EXPECT_FALSE(GetPrimitiveFactoryTable()->GetPinCounts(139, nullptr, nullptr));
  EXPECT_FALSE(GetPrimitiveFactoryTable()->GetPinCounts(0, nullptr, nullptr));
  // Marker addresses that are only stored and compared, not dereferenced. They differ from each
  // other, as do 3 and 4 below, so swapped arguments would be noticed.
  auto* engine = reinterpret_cast<CSynth*>(0x10);
  auto* parent = reinterpret_cast<CInstCustom*>(0x20);
  CInst* in = CreatePrimitive(2, engine, parent, 3, 4);
  ASSERT_NE(in, nullptr);
  EXPECT_STREQ(in->cls, "CInstAllIn");
  EXPECT_EQ(in->asked, 2);  // the class itself brings the id forward
  EXPECT_EQ(in->engine, engine);
  EXPECT_EQ(in->parent, parent);
  EXPECT_EQ(in->x, 3);
  EXPECT_EQ(in->y, 4);
  // The caller owns what CreatePrimitive returns.
  delete in;
  CInst* math = CreatePrimitive(1133, nullptr, nullptr, 0, 0);
  ASSERT_NE(math, nullptr);
  EXPECT_STREQ(math->cls, "CInstStreamMath");
  delete math;
  // The last id, 139, does have a row; it gives null because its class is unregistered and this
  // test sets no fallback.
  for (int id : {0, -1, 1200, 14, 429, 1018, 139}) EXPECT_EQ(CreatePrimitive(id, nullptr, nullptr, 0, 0), nullptr) << id;
}

TEST_F(FactoryTest, SlotsAreFilledOnce) {
  CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  EXPECT_EQ(table, GetPrimitiveFactoryTable());
  EXPECT_EQ(table->RegisterClass("CInstNoSuchClass", MakePrimitive<FakeAllIn>), 0);
  EXPECT_FALSE(table->RegisterId(139, "CInstAllIn", MakePrimitive<FakeAllIn>));  // another class's id
  EXPECT_TRUE(table->RegisterId(138, "CInstAllIn", MakePrimitive<FakeAllIn>));
  int inputs = 0, outputs = 0;
  ASSERT_TRUE(table->GetPinCounts(138, &inputs, &outputs));  // one id's slot states no counts
  EXPECT_EQ(inputs, kPinsVariable);
  EXPECT_EQ(outputs, kPinsVariable);
  // A taken slot refuses another factory even under the right class name, and the first one stays,
  // as the Get(138) check below confirms.
  EXPECT_FALSE(table->RegisterId(138, "CInstAllIn", MakePrimitive<FakeStreamMath>));
  // Registering a class is all or nothing: 138 is taken, so none of the class's 14 ids is filled
  // and 2 stays empty.
  EXPECT_EQ(table->RegisterClass("CInstAllIn", MakePrimitive<FakeStreamMath>), 0);  // partly filled already
  EXPECT_EQ(table->Get(2), nullptr);
  EXPECT_EQ(table->Get(138), &MakePrimitive<FakeAllIn>);
  table->Clear();
  EXPECT_EQ(table->Get(138), nullptr);
}

TEST_F(FactoryTest, FallbackServesRowsWithoutAClassOnly) {
  // The fallback is set before the class is registered, yet the registered class still wins for
  // 138 below.
  GetPrimitiveFactoryTable()->SetFallbackFactory(MakePrimitive<FakeFallback>);
  RegisterPrimitiveClasses({{"CInstAllIn", MakePrimitive<FakeAllIn>, 0, 1}});
  // Id 460 has a row whose class is not registered, which is the case the fallback serves; it
  // receives the asked id unchanged.
  CInst* a = CreatePrimitive(460, nullptr, nullptr, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->cls, "fallback");
  EXPECT_EQ(a->asked, 460);
  delete a;
  CInst* b = CreatePrimitive(138, nullptr, nullptr, 0, 0);
  EXPECT_STREQ(b->cls, "CInstAllIn");
  delete b;
  // Without a row there is no creation, fallback or not.
  EXPECT_EQ(CreatePrimitive(429, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(CreatePrimitive(0, nullptr, nullptr, 0, 0), nullptr);
}

TEST(FactoryRows, IdsWithoutSymbolKeepTheirOwnIdAndSymbolOnlyIdsHaveNoRow) {
  // Created as themselves although no symbol describes them: the component must save this id.
  for (int id : {117, 118, 119, 207, 332, 486, 487, 500, 1019}) {
    // An id without a row would answer 0, so equality also proves that the row exists.
    EXPECT_EQ(GetPrimitiveCreatedAsId(id), id) << id;
    EXPECT_FALSE(IsRetiredPrimitiveId(id)) << id;
  }
  for (int id : {429, 430, 594, 651, 652, 654, 655, 656, 658, 1018}) {
    EXPECT_EQ(GetPrimitiveFactoryTable()->GetRow(id), nullptr) << id;
    EXPECT_EQ(CreatePrimitive(id, nullptr, nullptr, 0, 0), nullptr) << id;
  }
}
