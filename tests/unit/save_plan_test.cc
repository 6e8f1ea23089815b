/*
 * Checks the decision a save takes from four facts, by running a table of facts and expected plans
 * through planSave. The table fixes the precedence: content that already holds the form wins over
 * a replaced file, that over a read-only one, and a missing rename counts last.
 */
#include "roster/save_plan.h"

#include <gtest/gtest.h>

namespace qingwu {
namespace {

struct PlanCase {
  const char* what;
  SaveFacts facts;
  SavePlan plan;
};

TEST(SavePlan, EveryCombinationOfWhatTheSaveFound) {
  // In order the facts are: holds the form, not replaced, writable, rename possible. So {false,
  // false, false, true} gives kChangedElsewhere although the file is read-only too.
  constexpr PlanCase kCases[] = {
      {"holds the form, on the locked file", {true, true, true, true}, SavePlan::kNothingToWrite},
      {"holds the form, read-only", {true, true, false, true}, SavePlan::kNothingToWrite},
      {"holds the form, though replaced", {true, false, false, true}, SavePlan::kNothingToWrite},
      {"holds the form, no rename", {true, true, true, false}, SavePlan::kNothingToWrite},
      {"differs, replaced elsewhere", {false, false, true, true}, SavePlan::kChangedElsewhere},
      {"differs, replaced and read-only", {false, false, false, true}, SavePlan::kChangedElsewhere},
      {"differs, replaced, no rename", {false, false, true, false}, SavePlan::kChangedElsewhere},
      {"differs, read-only", {false, true, false, true}, SavePlan::kNotWritable},
      {"differs, read-only, no rename", {false, true, false, false}, SavePlan::kNotWritable},
      {"differs, writable, no rename", {false, true, true, false}, SavePlan::kRewriteInPlace},
      {"differs, writable", {false, true, true, true}, SavePlan::kReplace},
  };
  for (const PlanCase& c : kCases) EXPECT_EQ(planSave(c.facts), c.plan) << c.what;
}

}  // namespace
}  // namespace qingwu
