// The one line the screen shows for a shader that does not build, from the
// info logs different GLSL compilers write.
#include <gtest/gtest.h>

#include "render/ShaderManager.h"

namespace {

// From each compiler's log the line number is taken (12 from "0:12(3)", 5 from "0(5)", 9 from
// "ERROR: 0:9:") and set after the file name.
TEST(ShaderErrorLine, TheFirstErrorBecomesFileLineAndText) {
  const std::string file = "data/shaders/glow.fs";
  struct Case {
    const char* compiler;
    std::string infoLog;
    // Warnings before an error are skipped. With no line number, the trimmed text follows the file
    // name. An empty or blank log gives "did not compile".
    std::string shown;
  } cases[] = {
      {"Mesa", "0:12(3): error: syntax error, unexpected '}', expecting ',' or ';'\n",
       "data/shaders/glow.fs:12: error: syntax error, unexpected '}', expecting ',' or ';'"},
      {"Mesa, a warning before the error",
       "0:2(10): warning: `x' used uninitialized\n0:7(1): error: `y' undeclared\n",
       "data/shaders/glow.fs:7: error: `y' undeclared"},
      {"NVIDIA", "0(5) : error C0000: syntax error, unexpected '}' at token \"}\"\n",
       "data/shaders/glow.fs:5: error C0000: syntax error, unexpected '}' at token \"}\""},
      {"AMD", "ERROR: 0:9: 'foo' : undeclared identifier\nERROR: 1 compilation errors.\n",
       "data/shaders/glow.fs:9: ERROR: 'foo' : undeclared identifier"},
      {"no line number", "\n  error: linking with uncompiled shader  \n",
       "data/shaders/glow.fs: error: linking with uncompiled shader"},
      {"no error word", "something went wrong\n", "data/shaders/glow.fs: something went wrong"},
      {"empty", "", "data/shaders/glow.fs: did not compile"},
      {"only blank lines", "\n \r\n", "data/shaders/glow.fs: did not compile"},
  };
  // The compiler's name is printed on failure, to tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(firstShaderError(c.infoLog, file), c.shown) << c.compiler;
}

}  // namespace
