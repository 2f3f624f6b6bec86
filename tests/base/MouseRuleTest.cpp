// The mouse rule that ends a full-screen saver, as a sequence of positions: the first is only
// remembered, the same one again changes nothing, any other (one coordinate is enough) ends it,
// and the origin stays the first position (even a (-1, -1) that comes later is a movement).
#include <gtest/gtest.h>

#include <vector>

#include "MouseRule.h"

namespace mirukiwa {
namespace {

struct MouseCase {
  const char* name;
  std::vector<MousePoint> moves;
  std::vector<bool> ends;  // what the rule says for each move
};

class MouseRuleTest : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseRuleTest, EndsOnlyAwayFromTheFirstPosition) {
  const MouseCase& c = GetParam();
  MousePoint origin = NoMouseOrigin;
  for (size_t i = 0; i < c.moves.size(); ++i) {
    EXPECT_EQ(MouseMovedAway(origin, c.moves[i]), c.ends[i]) << "move " << i;
  }
  EXPECT_EQ(origin, c.moves.front());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MouseRuleTest,
    testing::Values(
        MouseCase{"FirstOnly", {{100, 200}}, {false}},
        MouseCase{"SameAgain", {{100, 200}, {100, 200}, {100, 200}}, {false, false, false}},
        MouseCase{"OnlyX", {{100, 200}, {101, 200}}, {false, true}},
        MouseCase{"OnlyY", {{100, 200}, {100, 199}}, {false, true}},
        MouseCase{"BackAfterAway", {{5, 5}, {6, 6}, {5, 5}}, {false, true, false}},
        MouseCase{"AtZero", {{0, 0}, {0, 0}, {0, 1}}, {false, false, true}},
        MouseCase{"LaterNoOrigin", {{7, 8}, {-1, -1}}, {false, true}},
        MouseCase{"NegativeOrigin", {{-20, -3}, {-20, -3}, {-19, -3}}, {false, false, true}}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirukiwa
