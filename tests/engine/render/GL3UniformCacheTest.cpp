// The GL3 program and state layer against a counting fake GL: redundant program switches,
// texture-unit and vertex-array changes and uniform writes never reach GL; locations are looked up
// once; failed builds are reported.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/gl3/FfiShared.h"
#include "engine/render/gl3/GL3.h"
#include "engine/render/gl3/GL3Stateful.h"
#include "engine/render/gl3/Program.h"
#include "engine/render/gl3/Shader.h"

namespace {

using namespace qrvn_gl3_core;

// Counts every call; answers zero unless a test sets an answer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class CountingGL3Base : public GL3 {
 public:
  // Keyed by function name without the gl prefix. Reading a function that was never called inserts
  // and returns 0, so tests can compare any count directly.
  std::map<std::string, int> calls;
// Expanded once for each entry of the function list, so a function added there gets a counting
// default automatically. The expression ret() yields zero or null, and is also valid when ret is
// void.
#define COUNTING_DEFINE(name, ret, params, args) \
  ret name params override {                     \
    ++calls[#name];                              \
    return ret();                                \
  }
  HZX_GL_FUNCTIONS(COUNTING_DEFINE)
#undef COUNTING_DEFINE
};
#pragma GCC diagnostic pop

// Overrides the calls whose answers matter to a build or a uniform lookup. Each override has to
// increment its own counter, since it replaces the counting default.
class FakeGL3 : public CountingGL3Base {
 public:
  // Not advanced by CreateProgram, so successive builds get the same name until a test changes it.
  // That is how the tests imitate GL reusing the name of a deleted program.
  GLuint nextProgram = 7;
  int compileStatus = 1;
  int linkStatus = 1;
  int fragDataLocation = 0;
  // Names missing from this map get location -1, GL's answer for a uniform that is not active.
  std::map<std::string, GLint> uniforms = {{"count", 3}, {"level", 4}};
  std::vector<std::pair<GLint, GLint>> uniform1i;

  GLuint CreateProgram() override {
    ++calls["CreateProgram"];
    return nextProgram;
  }
  GLuint CreateShader(GLenum) override {
    ++calls["CreateShader"];
    return 100 + calls["CreateShader"];
  }
  // The queried property is ignored, so compileStatus answers every query about a shader.
  void GetShaderiv(GLuint, GLenum, GLint* v) override {
    ++calls["GetShaderiv"];
    *v = compileStatus;
  }
  void GetShaderInfoLog(GLuint, GLsizei max, GLsizei*, GLchar* log) override {
    ++calls["GetShaderInfoLog"];
    std::snprintf(log, size_t(max), "0:1(1): error: syntax error");
  }
  // Also ignores the queried property: a failed link answers 40 to everything, the link status
  // included. The build therefore has to accept only 1 as linked, not merely any non-zero value.
  void GetProgramiv(GLuint, GLenum, GLint* v) override {
    ++calls["GetProgramiv"];
    *v = linkStatus == 1 ? 1 : 40;
  }
  void GetProgramInfoLog(GLuint, GLsizei max, GLsizei*, GLchar* log) override {
    ++calls["GetProgramInfoLog"];
    std::snprintf(log, size_t(max), "error: unresolved function f");
  }
  GLint GetFragDataLocation(GLuint, const GLchar*) override {
    ++calls["GetFragDataLocation"];
    return fragDataLocation;
  }
  GLint GetUniformLocation(GLuint, const GLchar* name) override {
    ++calls["GetUniformLocation"];
    auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
  }
  void Uniform1i(GLint l, GLint v) override {
    ++calls["Uniform1i"];
    uniform1i.push_back({l, v});
  }
};

}  // namespace

// Tests act through wrapper and count on gl, so the difference between the two is what the caching
// layer held back. The wrapper is built from gl and must stay declared after it.
class GL3LayerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeGL3> gl = std::make_shared<FakeGL3>();
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper = std::make_shared<qrvn_gl3_stateful::GL3Stateful>(gl);

  // Builds a program under the given name and moves it out of the optional. The moved-from program
  // must not delete the name; a later test expects exactly one DeleteProgram. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  qrvn_gl3::program::Program build(GLuint name) {
    gl->nextProgram = name;
    auto program = qrvn_gl3::program::Program::build(wrapper, "vertex", "fragment");
    EXPECT_TRUE(program);
    return std::move(*program);
  }
};

TEST_F(GL3LayerTest, sameIntegerTwiceIsOneCallAndANewValueIsAnother) {
  auto program = build(7);
  wrapper->UseProgram(7);
  // The setters return an error only when the name has no location, so false means the value was
  // accepted, whether or not it was sent to GL.
  EXPECT_FALSE(program.set_uniform1i_named("count", 2));
  EXPECT_FALSE(program.set_uniform1i_named("count", 2));
  EXPECT_EQ(gl->calls["Uniform1i"], 1);
  EXPECT_FALSE(program.set_uniform1i_named("count", 3));
  EXPECT_EQ(gl->calls["Uniform1i"], 2);
  EXPECT_EQ(gl->uniform1i.back(), (std::pair<GLint, GLint>{3, 3}));
}

TEST_F(GL3LayerTest, cachedValuesSurviveSwitchingToAnotherProgramAndBack) {
  auto a = build(7);
  auto b = build(8);
  wrapper->UseProgram(7);
  a.set_uniform1i_named("count", 5);
  wrapper->UseProgram(8);
  b.set_uniform1i_named("count", 5);  // another program: its own record
  wrapper->UseProgram(7);
  a.set_uniform1i_named("count", 5);
  // One write for each program. The third call matches the value recorded for program 7 before the
  // switch, so it is held back.
  EXPECT_EQ(gl->calls["Uniform1i"], 2);
  wrapper->UseProgram(7);
  EXPECT_EQ(gl->calls["UseProgram"], 3) << "a switch to the current program reaches GL";
}

// NaN never compares equal to itself, so a cached NaN cannot match and each write goes through.
// The following 0.5 differs from NaN and is sent once, which makes three calls.
TEST_F(GL3LayerTest, nanIsWrittenEveryTime) {
  auto program = build(7);
  wrapper->UseProgram(7);
  program.set_uniform1f_named("level", std::nanf(""));
  program.set_uniform1f_named("level", std::nanf(""));
  EXPECT_EQ(gl->calls["Uniform1f"], 2);
  program.set_uniform1f_named("level", 0.5f);
  program.set_uniform1f_named("level", 0.5f);
  EXPECT_EQ(gl->calls["Uniform1f"], 3);
}

TEST_F(GL3LayerTest, withNoCurrentProgramEveryWriteReachesGl) {
  auto program = build(7);
  // Building does not make the program current. Values are recorded per current program, so
  // without one there is nothing to compare with and both writes have to go out.
  program.set_uniform1i_named("count", 1);
  program.set_uniform1i_named("count", 1);
  EXPECT_EQ(gl->calls["Uniform1i"], 2);
  EXPECT_FALSE(wrapper->state().current_program);
}

TEST_F(GL3LayerTest, valuesOfADeletedProgramDoNotSuppressWritesToANewOneWithItsName) {
  {
    auto old = build(7);
    wrapper->UseProgram(7);
    old.set_uniform1i_named("count", 9);
  }  // released: program 0 current, record stale, deleted
  // Confirms that the program was deleted on leaving the block, so the next build really reuses a
  // freed name. GL gives a new program default uniform values, and skipping the write of 9 would
  // leave it without that value.
  EXPECT_EQ(gl->calls["DeleteProgram"], 1);
  auto fresh = build(7);
  wrapper->UseProgram(7);
  fresh.set_uniform1i_named("count", 9);
  EXPECT_EQ(gl->calls["Uniform1i"], 2);
}

TEST_F(GL3LayerTest, aRecordOfADeletedNameIsEmptiedWhenTheNameReturnsBeforeAnySwitch) {
  auto old = build(7);
  wrapper->UseProgram(7);
  old.set_uniform1i_named("count", 9);
  // GL hands out name 7 again while the old record still exists (no switch in between).
  gl->nextProgram = 7;
  auto again = qrvn_gl3::program::Program::build(wrapper, "vertex", "fragment");
  ASSERT_TRUE(again);
  again->set_uniform1i_named("count", 9);
  // Program 7 was current all along, so no switch could have reset the record. The build itself
  // has to empty it, or the second write of 9 would be dropped.
  EXPECT_EQ(gl->calls["Uniform1i"], 2);
}

TEST_F(GL3LayerTest, locationsAreLookedUpOnceIncludingMisses) {
  auto program = build(7);
  EXPECT_FALSE(program.get_uniform_location("absent"));
  EXPECT_FALSE(program.get_uniform_location("absent"));
  EXPECT_EQ(program.get_uniform_location("count"), 3);
  EXPECT_EQ(program.get_uniform_location("count"), 3);
  // Four calls but two lookups, one per name: the miss for "absent" is remembered as well, so a
  // missing uniform does not query GL every frame.
  EXPECT_EQ(gl->calls["GetUniformLocation"], 2);
  program.get_attrib_location("position");
  program.get_attrib_location("position");
  EXPECT_EQ(gl->calls["GetAttribLocation"], 1);
  auto error = program.set_uniform1i_named("absent", 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->name, "absent");
  // A name without a location is reported to the caller and nothing is written.
  EXPECT_EQ(gl->calls["Uniform1i"], 0);
}

TEST_F(GL3LayerTest, textureUnitAndVertexArrayChangesAreIssuedOnlyWhenTheyChange) {
  wrapper->ActiveTexture(0x84C0);
  wrapper->ActiveTexture(0x84C0);
  wrapper->ActiveTexture(0x84C1);
  wrapper->BindVertexArray(0);
  wrapper->BindVertexArray(0);
  // The first selection of unit 0 is sent because no unit has been recorded yet, the repeat is
  // skipped, and unit 1 is sent: two calls.
  EXPECT_EQ(gl->calls["ActiveTexture"], 2);
  EXPECT_EQ(gl->calls["BindVertexArray"], 1) << "the first binding always reaches GL, even of 0";
}

TEST_F(GL3LayerTest, buildReportsCompileErrorsUnusedOutputsAndLinkFailures) {
  testing::internal::CaptureStdout();
  // Location -1 means the fragment output is not in use. That only prints a warning, and the build
  // still returns a program.
  gl->fragDataLocation = -1;
  auto withoutOutput = qrvn_gl3::program::Program::build(wrapper, "vertex", "fragment");
  // Capturing ends before the expectations run, so their own failure output reaches the console,
  // and the next capture can start.
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(withoutOutput);
  EXPECT_NE(printed.find("Warning: Unused fragment data location named 'outColor' in OpenGL Shader Program."),
            std::string::npos)
      << printed;

  testing::internal::CaptureStdout();
  gl->compileStatus = 0;
  gl->linkStatus = 0;
  auto failed = qrvn_gl3::program::Program::build(wrapper, "vertex", "fragment");
  printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(failed) << "a program that did not link is no program";
  EXPECT_NE(printed.find("Shader failed to compile: \n0:1(1): error: syntax error\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Could not link OpenGL Shader Program:\nerror: unresolved function f"), std::string::npos)
      << printed;
  // The first program is still held by withoutOutput, so this single deletion belongs to the
  // failed build.
  EXPECT_EQ(gl->calls["DeleteProgram"], 1) << "the failed program is deleted";
  EXPECT_EQ(gl->calls["DeleteShader"], 4) << "both shaders of both builds are released";
}

TEST(GL3LayerDeathTest, nestedBorrowAndNulInANameStopTheProcess) {
  auto wrapper = std::make_shared<qrvn_gl3_stateful::GL3Stateful>(std::make_shared<FakeGL3>());
  // The statement runs in a child process, so the parent's wrapper stays unborrowed. The first
  // borrow needs a named variable: a temporary would release it before the second one.
  EXPECT_DEATH(
      {
        auto outer = wrapper->borrow();
        auto inner = wrapper->borrow();
      },
      "already borrowed");
  // The explicit length of 3 keeps the NUL inside the string. Passed on as a C string, the name
  // would silently end at "a" and refer to something else.
  EXPECT_DEATH(qrvn_gl3::ffi_shared::to_c_string(std::string("a\0b", 3)), "NUL");
}
