// The text allowance of an entity list converted into DXF groups.

#include <gtest/gtest.h>

#include "lisp/entity_list.hpp"

namespace lisp_entity_list_tests {

using ovik::lisp::EntityListTextBudget;

TEST(LispEntityList, TextAllowanceOf32MiB) {
  // Strings of 33,554,432 bytes in all fit, the last one exactly; one byte more does not.
  EntityListTextBudget budget;
  ASSERT_TRUE(budget.charge(0));
  ASSERT_TRUE(budget.charge(33554431));
  ASSERT_TRUE(budget.charge(1));
  EXPECT_EQ(budget.remaining(), 0u);
  ASSERT_TRUE(budget.charge(0));
  const auto refused = budget.charge(1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "out of memory: the entity list holds too much text");
  EXPECT_EQ(refused.error().kind, 0);  // an ordinary error, caught like any other

  // A refused string charges nothing; what remains can still be used.
  EntityListTextBudget fresh;
  ASSERT_TRUE(fresh.charge(10));
  EXPECT_FALSE(fresh.charge(33554423));
  EXPECT_EQ(fresh.remaining(), 33554422u);
  EXPECT_TRUE(fresh.charge(33554422));
  EXPECT_FALSE(EntityListTextBudget{}.charge(SIZE_MAX));
}

}  // namespace lisp_entity_list_tests
