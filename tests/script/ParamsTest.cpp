// The parameter store: missing values, duplicate definitions and the
// namespace rules scenes rely on.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/Params.h"

using demomath::Color3;
using demomath::Color4;
using demomath::Range;
using demomath::Vector3;

// Params is a singleton, so each test starts and ends with a reset store to keep definitions and
// namespaces from leaking into the next.
class ParamsTest : public ::testing::Test {
 protected:
  void SetUp() override { params.reset(); }
  void TearDown() override { params.reset(); }
  Params& params = Params::instance();
  // Captures the log so tests can compare its exact lines.
  CapturedLog log{0};
};

TEST_F(ParamsTest, MissingValuesReadAsNeutralWithTypeWordInLog) {
  params.setNamespace("space");
  // One-argument getters read from the namespace just set.
  EXPECT_EQ(params.getFloat("glow"), 0.0f);
  EXPECT_EQ(params.getInt("count"), 0);
  // Each missing value falls back to zero, empty or default-built, except a bool, which reads
  // true.
  EXPECT_TRUE(params.getBool("enabled")) << "a missing bool reads as true";
  EXPECT_EQ(params.getBlendMode("blend"), 0);
  EXPECT_EQ(params.getVector3("pos"), Vector3());
  EXPECT_EQ(params.getColor3("tint"), Color3());
  // getColor4 is read twice, so two identical lines are expected; a missing Color4 still has an
  // alpha scale of 1.
  EXPECT_EQ(params.getColor4("fill"), Color4(0, 0, 0, 0));
  EXPECT_EQ(params.getColor4("fill").alphaScale, 1.0f);
  EXPECT_EQ(params.getRange("spread"), Range());
  EXPECT_EQ(params.getString("label"), "");

  const std::vector<std::string> expected = {
      "trying to get float \"glow\" from params though it doesn't exist!",
      "trying to get int \"count\" from params though it doesn't exist!",
      "trying to get bool \"enabled\" from params though it doesn't exist!",
      "trying to get blendmode \"blend\" from params though it doesn't exist!",
      "trying to get Vector3 \"pos\" from params though it doesn't exist!",
      "trying to get Color3 \"tint\" from params though it doesn't exist!",
      "trying to get Color4 \"fill\" from params though it doesn't exist!",
      "trying to get Color4 \"fill\" from params though it doesn't exist!",
      "trying to get range \"spread\" from params though it doesn't exist!",
      "trying to get string \"label\" from params though it doesn't exist!",
  };
  // The whole list is compared, so any extra, missing or reordered line fails.
  EXPECT_EQ(log.messages(), expected);
}

TEST_F(ParamsTest, StoredValuesComeBackWithoutLog) {
  // Two-argument calls name the namespace directly, without setNamespace.
  params.addFloat("s", "f", 2.5f);
  params.addInt("s", "i", -7);
  params.addBool("s", "b", false);
  params.addBlendMode("s", "m", 0x0302);
  params.addVector3("s", "v", Vector3(1, 2, 3));
  params.addColor3("s", "c", Color3(0.1f, 0.2f, 0.3f));
  // Color3 and Color4 both use "c" without a duplicate line, since each type keeps its own names.
  params.addColor4("s", "c", Color4(0.1f, 0.2f, 0.3f, 0.4f));
  params.addRange("s", "r", Range(4, 8));
  params.addString("s", "t", "hello world");
  EXPECT_EQ(params.getFloat("s", "f"), 2.5f);
  EXPECT_EQ(params.getInt("s", "i"), -7);
  EXPECT_FALSE(params.getBool("s", "b"));
  EXPECT_EQ(params.getBlendMode("s", "m"), 0x0302);
  EXPECT_EQ(params.getVector3("s", "v"), Vector3(1, 2, 3));
  EXPECT_EQ(params.getColor3("s", "c"), Color3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(params.getColor4("s", "c"), Color4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(params.getRange("s", "r"), Range(4, 8));
  EXPECT_EQ(params.getString("s", "t"), "hello world");
  EXPECT_EQ(log.text(), "");
}

TEST_F(ParamsTest, FirstDefinitionWinsAndDuplicateIsLogged) {
  params.addFloat("s", "a", 1.0f);
  params.addFloat("s", "a", 2.25f);
  params.addInt("s", "n", 1);
  params.addInt("s", "n", 42);
  params.addBlendMode("s", "m", 1);
  params.addBlendMode("s", "m", 770);
  params.addBool("s", "b", true);
  params.addBool("s", "b", false);
  params.addVector3("s", "v", Vector3(1, 1, 1));
  params.addVector3("s", "v", Vector3());
  params.addColor3("s", "c", Color3(1, 1, 1));
  params.addColor3("s", "c", Color3());
  params.addColor4("s", "k", Color4(1, 1, 1, 1));
  params.addColor4("s", "k", Color4());
  params.addRange("s", "r", Range(1, 2));
  params.addRange("s", "r", Range());
  params.addString("s", "t", "first");
  params.addString("s", "t", "second");

  EXPECT_EQ(params.getFloat("s", "a"), 1.0f);
  EXPECT_EQ(params.getInt("s", "n"), 1);
  EXPECT_EQ(params.getBlendMode("s", "m"), 1);
  EXPECT_TRUE(params.getBool("s", "b"));
  EXPECT_EQ(params.getVector3("s", "v"), Vector3(1, 1, 1));
  EXPECT_EQ(params.getColor3("s", "c"), Color3(1, 1, 1));
  EXPECT_EQ(params.getColor4("s", "k"), Color4(1, 1, 1, 1));
  EXPECT_EQ(params.getRange("s", "r"), Range(1, 2));
  EXPECT_EQ(params.getString("s", "t"), "first");

  // Float, int and blend-mode duplicates name the rejected value; the others name only the
  // parameter.
  const std::vector<std::string> expected = {
      "trying to add float \"a\" with value 2.25 into params though it already exists!",
      "trying to add int \"n\" with value 42 into params though it already exists!",
      "trying to add int \"m\" with value 770 into params though it already exists!",
      "trying to add bool \"b\" into params though it already exists!",
      "trying to add vector3 \"v\" into params though it already exists!",
      "trying to add color3 \"c\" into params though it already exists!",
      "trying to add color4 \"k\" into params though it already exists!",
      "trying to add range \"r\" into params though it already exists!",
      "trying to add string  \"t\" into params though it already exists!",
  };
  EXPECT_EQ(log.messages(), expected);
}

TEST_F(ParamsTest, DuplicateFloatLogsSixSignificantDigits) {
  params.addFloat("s", "a", 1);
  // Written with six significant digits, 3.14159265 appears as 3.14159.
  params.addFloat("s", "a", 3.14159265f);
  EXPECT_TRUE(log.hasLine("trying to add float \"a\" with value 3.14159 into params though it already exists!"))
      << log.text();
}

TEST_F(ParamsTest, EachTypeHasItsOwnNames) {
  params.addFloat("s", "size", 1.5f);
  // A float and an int sharing a name are not duplicates of each other.
  params.addInt("s", "size", 3);
  EXPECT_EQ(params.getFloat("s", "size"), 1.5f);
  EXPECT_EQ(params.getInt("s", "size"), 3);
  EXPECT_EQ(log.text(), "");
}

TEST_F(ParamsTest, SetNamespaceLowerCasesForOneArgumentGetters) {
  params.addFloat("mordvale", "groundsquaresize", 12);
  // The stored namespace is lower-cased, so "Mordvale" reaches values added under "mordvale".
  params.setNamespace("Mordvale");
  EXPECT_EQ(params.currentNamespace(), "mordvale");
  EXPECT_EQ(params.getFloat("groundsquaresize"), 12.0f);
  // Only A-Z change; parameter names are not converted.
  params.setNamespace("\xC3\x84X_1");
  // Bytes outside A-Z pass unchanged; only the X becomes x.
  EXPECT_EQ(params.currentNamespace(), "\xC3\x84x_1");
  params.setNamespace("mordvale");
  // Parameter names keep their case, so the mixed-case name misses, reads 0 and logs.
  EXPECT_EQ(params.getFloat("GroundSquareSize"), 0.0f);
}

TEST_F(ParamsTest, ReadingUnknownNamespaceLeavesItEmpty) {
  EXPECT_FALSE(params.hasNamespace("ghost"));
  // Reading through an unknown namespace creates it, and the miss adds no int to it.
  EXPECT_EQ(params.getInt("ghost", "x"), 0);
  ASSERT_TRUE(params.hasNamespace("ghost"));
  EXPECT_TRUE(params.namespaces().at("ghost").ints.empty());
}

TEST_F(ParamsTest, ClearEmptiesValuesButKeepsNamespaces) {
  params.addFloat("title", "fade", 1);
  params.addString("title", "text", "x");
  params.setNamespace("title");
  // Values go, but each namespace and the current one stay.
  params.clear();
  EXPECT_TRUE(params.hasNamespace("title"));
  EXPECT_EQ(params.currentNamespace(), "title");
  EXPECT_EQ(params.getFloat("fade"), 0.0f);
  EXPECT_EQ(params.getString("text"), "");
  // Old names now read as missing and log like any other miss.
  EXPECT_TRUE(log.hasLine("trying to get float \"fade\" from params though it doesn't exist!"));
  params.addFloat("title", "fade", 2);
  EXPECT_EQ(params.getFloat("fade"), 2.0f) << "a cleared name can be added again";
}
