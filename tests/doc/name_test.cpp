#include <gtest/gtest.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "doc/name.hpp"

using ovik::doc::Name;

TEST(Name, ComparesByExactTextLikeAString) {
  struct Case {
    std::string a, b;
  };
  // Case, spaces, UTF-8 and embedded NULs all matter, as they do for std::string.
  const std::vector<Case> cases = {
      {"0", "0"},           {"Walls", "WALLS"}, {"ByLayer", "BYLAYER"}, {"a", "a "},
      {"", "0"},            {"Ébauche", "ébauche"}, {std::string("x\0y", 3), std::string("x\0z", 3)},
      {"Walls", "Walls"},
  };
  for (const auto& c : cases) {
    const Name a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.a == c.b) << c.a << " / " << c.b;
    EXPECT_EQ(a == c.b, c.a == c.b) << c.a << " / " << c.b;
    EXPECT_EQ(a == std::string_view(c.b), c.a == c.b) << c.a << " / " << c.b;
    EXPECT_EQ(a < b, c.a < c.b) << c.a << " / " << c.b;
    EXPECT_EQ(a.str(), c.a);
    EXPECT_EQ(a.size(), c.a.size());
    EXPECT_EQ(std::hash<Name>{}(a), std::hash<std::string_view>{}(c.a));
  }
}

TEST(Name, EqualTextsShareOneCopyAndReadLikeAString) {
  const std::string text = "Layer with a rather long name that does not fit a small string";
  const Name a(text), b{std::string_view(text)}, c(text.c_str());
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_EQ(&a.str(), &c.str());
  EXPECT_EQ(Name().str(), "");
  EXPECT_TRUE(Name().empty());
  EXPECT_EQ(Name("0"), Name(std::string("0")));
  EXPECT_EQ(&Name("ByLayer").str(), &Name(std::string_view("ByLayer")).str());

  Name n = "Walls";
  n = std::string("Doors");
  EXPECT_EQ(n, "Doors");
  const std::string& as_string = n;
  const std::string_view as_view = n;
  EXPECT_EQ(as_string, "Doors");
  EXPECT_EQ(as_view, "Doors");
  EXPECT_EQ(n + "-1", "Doors-1");
  EXPECT_EQ("A-" + n, "A-Doors");
  EXPECT_EQ(fmt::format("[{}]", n), "[Doors]");
  EXPECT_STREQ(n.c_str(), "Doors");

  nlohmann::json j = n;
  EXPECT_EQ(j, "Doors");
  EXPECT_EQ(j.get<Name>(), n);

  std::set<Name> sorted = {Name("b"), Name("B"), Name("a")};
  EXPECT_EQ((std::vector<std::string>(sorted.begin(), sorted.end())), (std::vector<std::string>{"B", "a", "b"}));
  std::unordered_set<Name> unique = {Name("x"), Name(std::string("x")), Name("X")};
  EXPECT_EQ(unique.size(), 2u);
}

TEST(Name, ThreadsMakingTheSameNamesGetTheSameCopies) {
  constexpr int kThreads = 8;
  constexpr int kNames = 300;
  std::vector<std::vector<const std::string*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen] {
      // Each thread makes every name several times, in its own order, so that new names are
      // made on several threads at once.
      for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kNames; ++i) {
          const int k = (i * 7 + t * 13) % kNames;
          const Name n("threaded layer " + std::to_string(k));
          if (round == 0) seen[t].push_back(&n.str());
          else EXPECT_EQ(&n.str(), seen[t][static_cast<std::size_t>(i)]);
        }
    });
  }
  for (auto& th : threads) th.join();
  for (int i = 0; i < kNames; ++i) {
    const Name n("threaded layer " + std::to_string(i));
    EXPECT_EQ(n, "threaded layer " + std::to_string(i));
    for (int t = 0; t < kThreads; ++t) {
      // Thread t made name k at position i where k = (7i + 13t) mod kNames.
      const int k = (i * 7 + t * 13) % kNames;
      EXPECT_EQ(seen[t][static_cast<std::size_t>(i)], &Name("threaded layer " + std::to_string(k)).str());
    }
  }
}
