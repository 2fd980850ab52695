// The JSON form of layer lists: written compact with every key, read back equal, and read
// leniently (defaults for missing keys, unknown keys skipped) but never partly.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/tables.hpp"
#include "forms/layer.hpp"

namespace layer_json_tests {

namespace doc = ovik::doc;
using ovik::forms::layer_list_json_text;
using ovik::forms::read_layer_list_json;

TEST(LayerJson, WritesEveryKeyAndReadsBackEqual) {
  doc::Layer odd = doc::new_layer("Wände \"A\"");
  odd.color = ovik::colour::True{{12, 34, 56}};
  odd.linetype = "DASHED";
  odd.lineweight = doc::LineweightMm100{25};
  odd.on = false;
  odd.frozen = true;
  odd.locked = true;
  odd.plot = false;
  odd.transparency = 45;
  odd.description = "line\nbreak";
  odd.plotStyle = "Thin";
  odd.vpFreezeNew = true;
  doc::Layer by_block = doc::new_layer("B");
  by_block.lineweight = doc::LineweightByBlock{};
  const std::vector<doc::Layer> layers{doc::default_layer(), odd, by_block};
  const std::string text = layer_list_json_text(layers);
  EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 1) << text;  // the blank inside the name
  EXPECT_TRUE(text.starts_with(R"([{"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous",)"
                               R"("lineweight":"default","on":true,"frozen":false,"locked":false,"plot":true,)"
                               R"("transparency":0,"description":"","plotStyle":"Normal","vpFreezeNew":false},)"))
      << text;
  auto back = read_layer_list_json(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, layers);
}

TEST(LayerJson, ReadsLenientlyButNeverPartly) {
  struct Case {
    std::string text;
    bool reads;
  };
  const std::vector<Case> cases{
      {"[]", true},
      {"  [] \n", true},
      {"[] x", false},
      {R"([{"transparency":300}])", false},
      {R"([{"transparency":-1}])", false},
      {R"([{"name":"A","name":"B"}])", false},
      {R"([{"name":"A"},{"frozen":"yes"}])", false},
      {R"([1])", false},
      {R"({"name":"A"})", false},
      {"", false},
      {R"([["a",{"kind":"index","value":1},"X",{"mm100":50},false,true,true,false,9,"d","S",true,"extra"]])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(read_layer_list_json(c.text).has_value(), c.reads) << c.text;

  auto read = read_layer_list_json(
      R"([{},{"name":"F","frozen":true,"other":[1,{"x":2}]},["Only"],{"lineweight":{"mm100":50},"transparency":90}])");
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 4u);
  EXPECT_EQ((*read)[0], doc::default_layer());
  doc::Layer frozen = doc::new_layer("F");
  frozen.frozen = true;
  EXPECT_EQ((*read)[1], frozen);
  EXPECT_EQ((*read)[2], doc::new_layer("Only"));
  EXPECT_EQ((*read)[3].lineweight, doc::Lineweight(doc::LineweightMm100{50}));
  EXPECT_EQ((*read)[3].transparency, 90);
  const auto twice = read_layer_list_json(R"([{"name":"A","name":"B"}])");
  EXPECT_NE(twice.error().message.find("duplicate field `name`"), std::string::npos) << twice.error().message;
}

}  // namespace layer_json_tests
