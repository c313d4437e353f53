// Which kernels may fuse, and how a kernel becomes a stage of a fused program (no GL needed).
#include <gtest/gtest.h>

#include "platform/kestrix/KXKernel.h"

namespace {
// Every kernel analysed through this helper is given the same four names, passed without the `kx_`
// prefix that the kernel text puts on them. Two inputs are declared, so a kernel that samples away
// from its pixel cannot count as a remap here; the remap tests call `intern` directly with one
// input.
std::shared_ptr<const KXKernelInfo> analyse(const std::string& kernel) {
  return KXKernelInfo::intern(kernel, {"input", "other"}, {"amount"}, {"center"}, false);
}
}  // namespace

// The verdict depends on how the text reads, not on what it would compute. `texelFetch` at
// `ivec2(kx_location)` is refused although it names the pixel's own position, and so is handing
// the sampler to a helper function. A kernel that reads no input at all still counts as pointwise.
TEST(KXKernelAnalysis, onlyKernelsReadingTheirInputsAtTheirPixelArePointwise) {
  struct Case {
    const char* kernel;
    bool pointwise;
  };
  // The refused rows each break the rule in one way: an offset, a mapped position, `texelFetch`, a
  // write to `kx_location`, a sampler passed as an argument, `discard`, and `textureSize`. Keeping
  // one cause per row lets a failure point to the rule that changed.
  const Case cases[] = {
      {"void main() { kx_output = texture(kx_input, kx_location).rgb * kx_amount; }", true},
      {"void main() { kx_output = texture( kx_input ,  kx_location ).rgb; }", true},
      {"void main() { kx_output = vec3(kx_location.x / 4.0); }", true},
      {"void main() { kx_output = texture(kx_input, kx_location + vec2(1.0)).rgb; }", false},
      {"void main() { kx_output = texture(kx_input, kx_toInputCoords(gl_FragCoord.xy)).rgb; }", false},
      {"void main() { kx_output = texelFetch(kx_input, ivec2(kx_location)).rgb; }", false},
      {"void main() { kx_location.x += 1.0; kx_output = texture(kx_input, kx_location).rgb; }", false},
      {"vec3 s(sampler2DRect t) { return texture(t, kx_location).rgb; } void main() { kx_output = s(kx_input); }", false},
      {"void main() { if (kx_amount > 0.5) discard; kx_output = vec3(1.0); }", false},
      {"void main() { vec2 q = vec2(textureSize(kx_input)); kx_output = vec3(q, 0.0); }", false},
  };
  // EXPECT rather than ASSERT, so one wrong verdict does not hide the rows after it. The streamed
  // kernel text identifies the row, since the line number is the same for them all.
  for (const auto& c : cases) EXPECT_EQ(analyse(c.kernel)->pointwise, c.pointwise) << c.kernel;
}

TEST(KXKernelAnalysis, stageTextRenamesTheKernelsOwnNamesPerStage) {
  // One kernel holds each kind of text the renaming must treat differently: a `#version` line, a
  // top-level constant, a helper, a parameter, `main`, and names with the `kx_` prefix.
  auto info = analyse(
      "#version 330\n"
      "const float K = 2.0;\n"
      "vec3 helper(vec3 c) { return c * K * kx_amount; }\n"
      "void main() { kx_output = helper(texture(kx_input, kx_location).rgb) + vec3(kx_center, 0.0); }\n");
  // The expected text below is the pointwise form, where a read becomes a plain variable. A
  // remapping kernel gets a sampling call instead, so going on after a wrong verdict would only
  // give misleading failures.
  ASSERT_TRUE(info->pointwise);
  // The stage number shows up in two ways: the kernel's own top-level names gain the suffix
  // `_kxs3`, while `kx_` names have it put inside the prefix, as in `kx_s3_amount`.
  const std::string stage = info->stageText(3);
  // GLSL accepts `#version` only ahead of all other code in a shader, so a stage placed inside a
  // larger program cannot carry its own.
  EXPECT_EQ(stage.find("#version"), std::string::npos);
  EXPECT_NE(stage.find("const float K_kxs3 = 2.0;"), std::string::npos) << stage;
  // The parameter `c` keeps its name: it is local to the helper and cannot clash with another
  // stage.
  EXPECT_NE(stage.find("vec3 helper_kxs3(vec3 c)"), std::string::npos) << stage;
  EXPECT_NE(stage.find("void kx_s3_main()"), std::string::npos) << stage;
  // The whole `texture(kx_input, kx_location)` call collapses to `kx_s3_input`, and the `.rgb`
  // that followed it stays in place.
  EXPECT_NE(stage.find("kx_s3_output = helper_kxs3(kx_s3_input.rgb)"), std::string::npos) << stage;
  EXPECT_NE(stage.find("kx_s3_amount"), std::string::npos) << stage;
  EXPECT_NE(stage.find("kx_s3_center"), std::string::npos) << stage;
  // The two calls build separate strings with equal contents, so equal ids show that identity
  // follows the text and not the string object.
  EXPECT_EQ(analyse("void main() { kx_output = vec3(1.0); }")->id, analyse("void main() { kx_output = vec3(1.0); }")->id);
}

TEST(KXKernelAnalysis, swizzlesAndFieldsKeepTheirNamesWhenTheKernelDeclaresTheSameName) {
  // Top-level names `r` and `x` are renamed per stage; `.r` and `.x` after a value are not names.
  auto info = analyse(
      "const float r = 0.5;\n"
      "float x(vec3 c) { return c.x * r; }\n"
      "void main() { vec3 c = texture(kx_input, kx_location).rgb; kx_output = vec3(c.r, x(c), texture(kx_other, kx_location).x); }\n");
  ASSERT_TRUE(info->pointwise);
  const std::string stage = info->stageText(1);
  EXPECT_NE(stage.find("const float r_kxs1 = 0.5;"), std::string::npos) << stage;
  EXPECT_NE(stage.find("float x_kxs1(vec3 c) { return c.x * r_kxs1; }"), std::string::npos) << stage;
  // One expression holds both uses of each kind: `c.r` stays, the call `x(c)` is renamed, and the
  // `.x` after the replaced read of `kx_other` stays.
  EXPECT_NE(stage.find("vec3(c.r, x_kxs1(c), kx_s1_other.x)"), std::string::npos) << stage;
  // The searches above are satisfied by a single correct occurrence. These two cover the whole
  // stage, so a suffix added to any field access fails the test.
  EXPECT_EQ(stage.find(".r_kxs1"), std::string::npos) << stage;
  EXPECT_EQ(stage.find(".x_kxs1"), std::string::npos) << stage;
}

TEST(KXKernelAnalysis, equivalentSpellingsOfThePointSampleArePointwise) {
  struct Case {
    const char* kernel;
    bool pointwise;
  };
  // `.xy` and `.st` name the same components in the same order, whereas `.yx` swaps them: a pixel
  // at (3, 7) would read (7, 3). A local copy of `kx_location` stands for the pixel only while
  // nothing changes it, whether by a field write, an assignment, `++` or an `inout` argument.
  const Case cases[] = {
      {"void main() { kx_output = texture(kx_input, kx_location.xy).rgb; }", true},
      {"void main() { kx_output = texture(kx_input,kx_location . st).rgb; }", true},
      {"void main() { kx_output = texture ( kx_input /* here */ , kx_location\n ) .rgb; }", true},
      {"void main() { vec2 p = kx_location; kx_output = texture(kx_input, p).rgb * texture(kx_other, p.xy).r; }", true},
      {"void main() { const vec2 p = kx_location.xy; kx_output = texture(kx_input, p).rgb; }", true},
      {"void main() { kx_output = texture(kx_input, kx_location.yx).rgb; }", false},
      {"void main() { vec2 p = kx_location; p.x += 1.0; kx_output = texture(kx_input, p).rgb; }", false},
      {"void main() { vec2 p = kx_location; p = p * 0.5; kx_output = texture(kx_input, p).rgb; }", false},
      {"void main() { vec2 p = kx_location; ++p; kx_output = texture(kx_input, p).rgb; }", false},
      {"void move(inout vec2 q) { q += 1.0; }\n"
       "void main() { vec2 p = kx_location; move(p); kx_output = texture(kx_input, p).rgb; }", false},
      {"void main() { vec2 p = kx_location + 1.0; kx_output = texture(kx_input, p).rgb; }", false},
  };
  for (const auto& c : cases) EXPECT_EQ(analyse(c.kernel)->pointwise, c.pointwise) << c.kernel;
  // The refusal also has to name the input whose read caused it.
  EXPECT_NE(analyse("void main() { kx_output = texture(kx_input, kx_location.yx).rgb; }")->notPointwiseReason.find("kx_input"),
            std::string::npos);
}

TEST(KXKernelAnalysis, structMembersKeepTheirNamesWhenAHelperHasTheSameName) {
  // `gain(t.gain)` is the hard case: the same word is a helper to rename and, after the dot, a
  // member to leave alone.
  auto info = analyse(
      "struct Tone { float gain; vec3 tint, shade; float w[2]; };\n"
      "float gain(float x) { return x * 0.5; }\n"
      "void main() { Tone t = Tone(kx_amount, vec3(1.0), vec3(0.0), float[2](1.0, 2.0));\n"
      "  kx_output = texture(kx_input, kx_location).rgb * gain(t.gain) * t.tint; }\n");
  ASSERT_TRUE(info->pointwise);
  const std::string stage = info->stageText(2);
  // Only the struct's name changes. The members must survive in all three forms of declaration:
  // single, comma-separated and array.
  EXPECT_NE(stage.find("struct Tone_kxs2 { float gain; vec3 tint, shade; float w[2]; };"), std::string::npos) << stage;
  EXPECT_NE(stage.find("float gain_kxs2(float x)"), std::string::npos) << stage;
  EXPECT_NE(stage.find("gain_kxs2(t.gain)"), std::string::npos) << stage;
  // The type name has to change both where it declares the variable and where it is called as a
  // constructor, or the stage would refer to a struct that no longer exists under that name.
  EXPECT_NE(stage.find("Tone_kxs2 t = Tone_kxs2("), std::string::npos) << stage;
}

// A kernel with one input that samples it at a position it computes remaps: it may run its input
// chain at those positions. Anything else that is not pointwise still stops fusion.
TEST(KXKernelAnalysis, aKernelSamplingItsOneInputAtComputedPositionsRemaps) {
  struct Case {
    const char* kernel;
    bool pointwise, remaps;
  };
  // No row expects both flags. One computed position is enough to make a remap even when another
  // read is at the pixel. `gl_FragCoord` and `textureSize` are accepted only for placing a sample:
  // used in the colour itself, they leave both flags false.
  const Case cases[] = {
      {"void main() { kx_output = texture(kx_input, kx_location).rgb; }", true, false},
      {"void main() { kx_output = texture(kx_input, kx_location + vec2(1.0)).rgb; }", false, true},
      {"void main() { vec2 p = kx_location * 0.5; p.x += 1.0; kx_output = texture( kx_input , p ).rgb; }", false, true},
      {"void main() { kx_output = texture(kx_input, kx_location).rgb + texture(kx_input, kx_location * 0.5).rgb; }",
       false, true},
      // The output position, the map to input coordinates and the input's size may place the sample.
      {"void main() { kx_output = texture(kx_input, gl_FragCoord.xy).rgb; }", false, true},
      {"void main() { vec2 s = kx_toInputCoords(gl_FragCoord.xy * 0.5) / vec2(textureSize(kx_input));\n"
       "  kx_output = texture(kx_input, s).rgb; }", false, true},
      {"void main() { kx_output = vec3(gl_FragCoord.x); }", false, false},
      {"void main() { kx_output = texture(kx_input, kx_location).rgb * float(textureSize(kx_input).x); }", false, false},
      {"void main() { kx_output = texelFetch(kx_input, ivec2(gl_FragCoord.xy)).rgb; }", false, false},
      {"void main() { kx_output = texelFetch(kx_input, ivec2(kx_location)).rgb; }", false, false},
      {"void main() { kx_location.x += 1.0; kx_output = texture(kx_input, kx_location * 2.0).rgb; }", false, false},
      {"vec3 s(sampler2DRect t) { return texture(t, kx_location).rgb; } void main() { kx_output = s(kx_input); }",
       false, false},
  };
  for (const auto& c : cases) {
    // Declared with a single input, unlike `analyse`, because `remaps` depends on the number of
    // declared inputs.
    const auto info = KXKernelInfo::intern(c.kernel, {"input"}, {}, {}, false);
    EXPECT_EQ(info->pointwise, c.pointwise) << c.kernel;
    EXPECT_EQ(info->remaps, c.remaps) << c.kernel;
  }
  // With two inputs a sample elsewhere is not pointwise, and not a remap either.
  const auto two = KXKernelInfo::intern("void main() { kx_output = texture(kx_input, kx_location * 2.0).rgb; }",
                                        {"input", "other"}, {}, {}, false);
  // This kernel never reads `kx_other`; declaring the second input is enough to rule out a remap.
  EXPECT_FALSE(two->pointwise);
  EXPECT_FALSE(two->remaps);
  EXPECT_NE(two->notPointwiseReason.find("away from the pixel"), std::string::npos) << two->notPointwiseReason;

  // As a stage, every read of the input goes through the stage's sampling function.
  const auto info = KXKernelInfo::intern(
      "void main() { kx_output = texture(kx_input, kx_location).rgb + texture(kx_input, kx_location + vec2(kx_amount)).rgb; }",
      {"input"}, {"amount"}, {}, false);
  const std::string text = info->stageText(2);
  // The read at the pixel goes through the sampling function too, though alone it would have
  // become a plain variable.
  EXPECT_NE(text.find("kx_s2_sample_input(kx_location).rgb"), std::string::npos) << text;
  // The space after the bracket is left over from the source, where it followed the comma after
  // `kx_input`. These searches compare exact text, so a change in spacing fails them.
  EXPECT_NE(text.find("kx_s2_sample_input( kx_location + vec2(kx_s2_amount)).rgb"), std::string::npos) << text;
  // The bare word is searched for, so a leftover `textureSize` would be caught as well.
  EXPECT_EQ(text.find("texture"), std::string::npos) << text;
  EXPECT_NE(info->unfusedFragment.find("texture(kx_input, kx_location + vec2(kx_amount))"), std::string::npos)
      << "its own pass samples the texture as written";
  const auto placed = KXKernelInfo::intern(
      "void main() { vec2 s = kx_toInputCoords(gl_FragCoord.xy) / vec2(textureSize(kx_input));\n"
      "  kx_output = texture(kx_input, s).rgb; }",
      {"input"}, {}, {}, false);
  const std::string placedText = placed->stageText(1);
  // Inside a stage, the mapping function, the fragment position and the input's size all become
  // names belonging to that stage; the kernel's own pass, checked next, keeps the originals.
  EXPECT_NE(placedText.find("kx_s1_toInputCoords(kx_s1_fragCoord.xy) / vec2(kx_s1_inputSize)"), std::string::npos)
      << placedText;
  EXPECT_NE(placed->unfusedFragment.find("kx_toInputCoords(gl_FragCoord.xy) / vec2(textureSize(kx_input))"),
            std::string::npos);
}

// What a specialised program may write in (a control the kernel compares) and where a fused program
// gives a kernel its inputs as stored (a kernel that steps), read from the text; comments do not count,
// and a compared control's comparisons read the constant in a stage that asks for it.
TEST(KXKernelAnalysis, comparedControlsAndSteppingKernelsAreFoundInTheText) {
  struct Case {
    const char* kernel;
    bool compared;
    bool steps;
  };
  // The flags are separate: each compared control here also makes the kernel step, but `step`,
  // `fract` and an `int` conversion step without comparing a control. The control may stand on
  // either side of the operator, and passing it to `max` counts as neither.
  const Case cases[] = {
      {"void main() { kx_output = texture(kx_input, kx_location).rgb * kx_amount; }", false, false},
      {"void main() { kx_output = max(texture(kx_input, kx_location).rgb, vec3(kx_amount)); }", false, false},
      {"void main() { vec3 c = texture(kx_input, kx_location).rgb; if (kx_amount == 2.0) c = c.bgr; kx_output = c; }",
       true, true},
      {"void main() { kx_output = vec3(1.0 < kx_amount ? 1.0 : 0.0); }", true, true},
      {"void main() { kx_output = step(0.5, texture(kx_input, kx_location).rgb); }", false, true},
      {"void main() { kx_output = fract(texture(kx_input, kx_location).rgb * kx_amount); }", false, true},
      {"void main() { kx_output = vec3(float(int(kx_amount * 4.0)) / 4.0); }", false, true},
      {"// not if (x < 1.0), nor step\nvoid main() { kx_output = texture(kx_input, kx_location).rgb; }", false, false},
  };
  for (const auto& c : cases) {
    const auto info = analyse(c.kernel);
    // There is one entry per control, present even when the kernel never mentions `kx_amount`;
    // `center` adds none. ASSERT protects the index on the following line.
    ASSERT_EQ(info->comparedControls.size(), 1u);
    EXPECT_EQ(info->comparedControls[0], c.compared) << c.kernel;
    EXPECT_EQ(info->steps, c.steps) << c.kernel;
  }
  // Row 2 is the kernel testing `kx_amount == 2.0`. The index is tied to the table's order, so
  // inserting a row before it breaks the checks below.
  const auto modal = analyse(cases[2].kernel);
  const std::string baked = modal->stageText(1, 1);
  EXPECT_NE(baked.find("kx_s1_amount_compared == 2.0"), std::string::npos) << baked;
  // Without the second argument the comparison keeps reading the ordinary control.
  EXPECT_EQ(modal->stageText(1).find("_compared"), std::string::npos);
}

// Selecting means each output channel is some value read from an input, unaltered. With a = (0.2,
// 0.7, 0.5), `max(a.r, min(a.g, a.b))` gives max(0.2, 0.5) = 0.5, which is `a.b`.
TEST(KXKernelAnalysis, aKernelSelectingFromItsInputsValuesIsFoundInTheText) {
  struct Case {
    const char* kernel;
    bool selects;
  };
  // The text decides here too: multiplying by 1.0 is refused although it changes nothing, and a
  // conditional is refused although both of its branches are input values.
  const Case cases[] = {
      {"void main() { kx_output = max(texture(kx_input, kx_location).rgb, texture(kx_other, kx_location).rgb); }", true},
      {"void main() {\n  vec3 a = texture(kx_input, kx_location).rgb;\n  // brightest\n"
       "  kx_output = vec3(max(a.r, min(a.g, a.b)));\n}\n",
       true},
      {"void main() { vec4 c = texture(kx_input, kx_location); kx_output = c.bgr; }", true},
      // Arithmetic, a number, a control, a choice, a position: not a value read from an input.
      {"void main() { kx_output = texture(kx_input, kx_location).rgb * 1.0; }", false},
      {"void main() { kx_output = max(texture(kx_input, kx_location).rgb, vec3(0.0)); }", false},
      {"void main() { kx_output = max(texture(kx_input, kx_location).rgb, vec3(kx_amount)); }", false},
      {"void main() { vec3 a = texture(kx_input, kx_location).rgb; kx_output = -a; }", false},
      {"void main() { vec3 a = texture(kx_input, kx_location).rgb; kx_output = a.r < a.g ? a : a.bgr; }", false},
      {"void main() { kx_output = vec3(kx_location.x); }", false},
      {"vec3 f(vec3 c) { return c * 0.5; }\nvoid main() { kx_output = f(texture(kx_input, kx_location).rgb); }", false},
  };
  for (const auto& c : cases) EXPECT_EQ(analyse(c.kernel)->selects, c.selects) << c.kernel;
  // A remapping kernel: its output is its input sampled, wherever it samples; not when it works on it.
  const Case remapping[] = {
      {"void main() { vec2 p = kx_location * 2.0; if (p.x > 3.0) p.x = 1.0; kx_output = texture(kx_input, p).rgb; }",
       true},
      {"void main() { kx_output = texture(kx_input, vec2(kx_location.y, kx_location.x)).rgb * 0.5; }", false},
      {"void main() { kx_output = texture(kx_input, kx_location * 2.0).rgb; kx_output.r = 1.0; }", false},
  };
  // In the first row the comparison and the constant affect only the position: x = 2 doubles to 4,
  // exceeds 3, and becomes 1. The output is still an untouched sample. Scaling the sample or
  // overwriting one output channel afterwards ends that.
  for (const auto& c : remapping) {
    const auto info = KXKernelInfo::intern(c.kernel, {"input"}, {}, {}, false);
    // `selects` is being checked for remapping kernels in particular, so a row that is not one
    // would test the wrong case.
    ASSERT_TRUE(info->remaps) << c.kernel;
    EXPECT_EQ(info->selects, c.selects) << c.kernel;
  }
}
