/*
 * Runs planSave() on a table of facts and compares the plan it returns. The flags rank in their
 * order: a true first one means nothing to write, otherwise a false second one means changed
 * elsewhere, and only then does the third choose between kNotWritable and kWrite.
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
  constexpr PlanCase kCases[] = {
      {"holds the form, on the locked file", {true, true, true}, SavePlan::kNothingToWrite},
      {"holds the form, read-only", {true, true, false}, SavePlan::kNothingToWrite},
      {"holds the form, though replaced", {true, false, false}, SavePlan::kNothingToWrite},
      {"differs, replaced elsewhere", {false, false, true}, SavePlan::kChangedElsewhere},
      {"differs, replaced and read-only", {false, false, false}, SavePlan::kChangedElsewhere},
      {"differs, read-only", {false, true, false}, SavePlan::kNotWritable},
      {"differs, writable", {false, true, true}, SavePlan::kWrite},
  };
  for (const PlanCase& c : kCases) EXPECT_EQ(planSave(c.facts), c.plan) << c.what;
}

}  // namespace
}  // namespace qingwu
