#pragma once
// Leader kinds: the leader and the multileader, whose content is a multiline text or blocks.

#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"

namespace ovik::doc {

struct Leader {
  std::vector<Vec3> vertices;
  std::string style;
  bool arrow = false;
  bool spline = false;
  friend bool operator==(const Leader&, const Leader&) = default;
};

struct MLeaderRoot {
  Vec3 landing;
  double dogleg = 0.0;
  std::vector<std::vector<Vec3>> leaders;
  friend bool operator==(const MLeaderRoot&, const MLeaderRoot&) = default;
};

struct MLeader {
  std::vector<MLeaderRoot> roots;
  std::optional<MText> text;
  std::string style = "Standard";
  double arrowSize = 1.0;
  bool spline = false;
  std::vector<Insert> blocks;
  std::optional<bool> annotative;
  std::optional<Color> leaderColor;
  std::optional<std::string> leaderLinetype;
  std::optional<std::string> arrow;
  std::optional<bool> textFrame;
  std::vector<double> scaleContexts;
  std::optional<double> landingGap;
  friend bool operator==(const MLeader&, const MLeader&) = default;
};

}  // namespace ovik::doc
