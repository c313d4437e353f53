/*
 * Turns the text of a GLSL kernel into a list of pieces that can be printed as a fragment shader
 * of its own or as one stage of a program shared with other kernels. KXKernelInfo::intern is the
 * way in: for a new key it calls analyse, which splits the source into tokens, judges from them
 * whether the kernel is pointwise, remaps or selects, and builds both unfused shaders. stageText
 * later replays the pieces under names that belong to one stage. No syntax tree is built, so these
 * judgements are pattern matches on neighbouring tokens.
 */
#include "platform/kestrix/KXKernel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace {

struct Token {
  enum Kind : uint8_t { Identifier, Number, Space, Comment, Punct };
  Kind kind;
  std::string text;
};

// Cuts the source into tokens without losing a character: each token starts where the last one
// ended, and spaces and comments are kept as tokens. Joining the texts therefore gives the source
// back, which lets analyse print a kernel unchanged.
std::vector<Token> tokenize(const std::string& s) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = s.size();
  auto isIdentStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < n) {
    const char c = s[i];
    size_t j = i + 1;
    Token::Kind kind = Token::Punct;
    if (isIdentStart(c)) {
      while (j < n && isIdent(s[j])) ++j;
      kind = Token::Identifier;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // A sign belongs to the number only straight after an exponent letter, so `1.5e-3` is one
      // token while `1.5-x` gives `1.5`, `-` and `x`.
      while (j < n && (isIdent(s[j]) || s[j] == '.' ||
                       ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
        ++j;
      kind = Token::Number;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      while (j < n && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      kind = Token::Space;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (j < n && s[j] != '\n') ++j;
      kind = Token::Comment;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      j = s.find("*/", i + 2);
      // A block comment that is never closed runs to the end of the source.
      j = j == std::string::npos ? n : j + 2;
      kind = Token::Comment;
    } else if ((c == '+' || c == '-') && j < n && s[j] == c) {
      ++j;  // increments and decrements are one token
    } else if (std::string_view("=+-*/<>!&|^%").find(c) != std::string_view::npos && j < n && s[j] == '=') {
      ++j;  // compound assignments and comparisons stay one token
    }
    tokens.push_back({kind, s.substr(i, j - i)});
    i = j;
  }
  return tokens;
}

// These words serve two tests: analyse never takes them for names the kernel declares, and
// locationCopies reads one of them followed by another identifier as a declaration.
const std::set<std::string>& glslKeywords() {
  static const std::set<std::string> words = {
      "void", "bool", "int", "uint", "float", "double", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
      "uvec2", "uvec3", "uvec4", "bvec2", "bvec3", "bvec4", "dvec2", "dvec3", "dvec4", "mat2", "mat3",
      "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4",
      "const", "in", "out", "inout", "uniform", "highp", "mediump", "lowp", "precision", "flat", "smooth",
      "noperspective", "centroid", "invariant", "struct", "layout", "return", "if", "else", "for",
      "while", "do", "true", "false", "define", "sampler2DRect", "sampler2D"};
  return words;
}

// One of these names rules out a pointwise kernel. analyse handles gl_FragCoord, kx_toInputCoords
// and `textureSize(kx_<input>)` before it consults this set, because a remapping kernel may use
// them.
const std::set<std::string>& nonPointwiseNames() {
  static const std::set<std::string> words = {
      "gl_FragCoord", "kx_toInputCoords", "texelFetch", "texelFetchOffset", "textureSize", "textureOffset",
      "textureLod", "textureGrad", "textureProj", "textureGather", "dFdx", "dFdy", "fwidth", "discard",
      "gl_FragColor"};
  return words;
}

// Functions and operators whose result jumps where their argument moves a little.
const std::set<std::string>& steppingNames() {
  // Operators are matched as whole tokens, so `<=` has to leave tokenize in one piece. atan is
  // here because its two-argument form jumps between pi and -pi.
  static const std::set<std::string> words = {
      "step", "floor", "ceil", "fract", "mod", "modf", "round", "roundEven", "trunc", "sign", "int", "uint",
      "ivec2", "ivec3", "ivec4", "uvec2", "uvec3", "uvec4", "bool", "bvec2", "bvec3", "bvec4", "atan",
      "floatBitsToInt", "floatBitsToUint", "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual",
      "equal", "notEqual", "<", ">", "<=", ">=", "==", "!=", "?", "%"};
  return words;
}

// Finds a kx_ name in a list of names stored without the prefix: `kx_gain` has 7 characters,
// `gain` has 4, and the comparison starts at character 3. Answers -1 when nothing matches.
int indexOf(const std::vector<std::string>& names, const std::string& kxName) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (kxName.size() == names[i].size() + 3 && kxName.compare(3, std::string::npos, names[i]) == 0) return int(i);
  }
  return -1;
}

// Answers i itself when that token already counts, and an index at or past the end when nothing is
// left, so callers compare the result with t.size() before they use it.
size_t nextSignificant(const std::vector<Token>& t, size_t i) {
  while (i < t.size() && (t[i].kind == Token::Space || t[i].kind == Token::Comment)) ++i;
  return i;
}

// `++` and `--` are found here when they follow the operand. The prefix forms stand before it, so
// callers check the preceding token for those themselves.
bool isAssignment(const std::string& op) {
  return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "++" || op == "--";
}

// The pixel's own position as a sampling coordinate: `kx_location`, `kx_location.xy` or `.st`, or a
// local copy of one of them. Answers the index after it, or 0.
size_t matchLocation(const std::vector<Token>& t, size_t k, const std::set<std::string>& copies) {
  k = nextSignificant(t, k);
  // 0 can mean failure because a match answers at least k + 1.
  if (k >= t.size() || (t[k].text != "kx_location" && !copies.count(t[k].text))) return 0;
  size_t end = k + 1;
  const size_t dot = nextSignificant(t, end);
  if (dot < t.size() && t[dot].text == ".") {
    const size_t swizzle = nextSignificant(t, dot + 1);
    // Another swizzle, such as `.yx`, names a different position, so it is no match.
    if (swizzle >= t.size() || (t[swizzle].text != "xy" && t[swizzle].text != "st")) return 0;
    end = swizzle + 1;
  }
  return end;
}

// Matches `texture ( kx_X , <location> )` starting at token i (the `texture` token); answers the
// index after `)` or 0.
size_t matchPointSample(const std::vector<Token>& t, size_t i, const std::string& sampler,
                        const std::set<std::string>& copies) {
  size_t k = nextSignificant(t, i + 1);
  if (k >= t.size() || t[k].text != "(") return 0;
  k = nextSignificant(t, k + 1);
  if (k >= t.size() || t[k].text != sampler) return 0;
  k = nextSignificant(t, k + 1);
  if (k >= t.size() || t[k].text != ",") return 0;
  k = matchLocation(t, k + 1, copies);
  if (k == 0) return 0;
  k = nextSignificant(t, k);
  // Anything more in the argument fails here: in `texture(kx_a, kx_location + 1.0)` the token
  // after the location is `+`, and analyse then records the read as a sample taken elsewhere.
  if (k >= t.size() || t[k].text != ")") return 0;
  return k + 1;
}

// Local variables that hold the pixel's position and nothing else: declared once as
// `vec2 NAME = kx_location;` (or `.xy`, `.st`) and never written again. None when the kernel has
// `out` or `inout` parameters, through which a call could change them.
std::set<std::string> locationCopies(const std::vector<Token>& t) {
  std::set<std::string> copies;
  std::map<std::string, int> declarations;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].text == "out" || t[i].text == "inout") return {};
    if (t[i].kind != Token::Identifier || !glslKeywords().count(t[i].text)) continue;
    const size_t name = nextSignificant(t, i + 1);
    if (name >= t.size() || t[name].kind != Token::Identifier || glslKeywords().count(t[name].text)) continue;
    // Each keyword followed by a name is counted, whatever the type. A name declared again in
    // another scope reaches 2 and is thrown out below, since the text alone does not tell which
    // variable a later use means.
    ++declarations[t[name].text];
    if (t[i].text != "vec2") continue;
    const size_t equals = nextSignificant(t, name + 1);
    if (equals >= t.size() || t[equals].text != "=") continue;
    // The empty set means that only kx_location itself is accepted as the source; a copy of a
    // copy, `vec2 q = p;`, is not followed.
    const size_t end = matchLocation(t, equals + 1, {});
    if (end == 0) continue;
    // The semicolon has to come straight after the position, so `vec2 p = kx_location * 2.0;` does
    // not count as a copy.
    const size_t semicolon = nextSignificant(t, end);
    if (semicolon < t.size() && t[semicolon].text == ";") copies.insert(t[name].text);
  }
  auto previousSignificant = [&](size_t i) -> size_t {
    while (i > 0) {
      --i;
      if (t[i].kind != Token::Space && t[i].kind != Token::Comment) return i;
    }
    return t.size();
  };
  for (auto it = copies.begin(); it != copies.end();) {
    bool written = declarations[*it] != 1;
    for (size_t i = 0; i < t.size() && !written; ++i) {
      if (t[i].text != *it) continue;
      const size_t previous = previousSignificant(i);
      const std::string before = previous < t.size() ? t[previous].text : std::string();
      if (before == "vec2") continue;  // its declaration
      if (before == "++" || before == "--") written = true;
      size_t k = nextSignificant(t, i + 1);
      // Looks past one member or index to find the operator, so that `p.x += 1.0` and `p[0] = 0.0`
      // count as writes to p.
      if (k < t.size() && (t[k].text == "." || t[k].text == "[")) {
        size_t close = k + 1;
        if (t[k].text == "[") {
          while (close < t.size() && t[close].text != "]") ++close;
        }
        k = nextSignificant(t, close + 1);
      }
      if (k < t.size() && isAssignment(t[k].text)) written = true;
    }
    it = written ? copies.erase(it) : std::next(it);
  }
  return copies;
}

// Whether the kernel's output is, channel by channel, a value read from its inputs (KXKernel.h,
// `selects`). Judged from the text, and only where that is plain: a pointwise kernel made of nothing
// but float and vector declarations, its inputs read at the pixel, swizzles, max, min and vector
// constructors (no number, no operator, no control); or a remapping kernel whose only use of
// kx_output is `kx_output = texture(kx_<input>, <position>).rgb;`, whatever the position's text.
bool selectsInputValues(const std::vector<Token>& t, const std::vector<std::string>& inputs, bool pointwise,
                        bool remaps) {
  std::vector<std::string> sig;
  for (const auto& tok : t) {
    if (tok.kind != Token::Space && tok.kind != Token::Comment && !tok.text.empty()) sig.push_back(tok.text);
  }
  auto isInput = [&](const std::string& name) {
    return name.rfind("kx_", 0) == 0 && indexOf(inputs, name) >= 0;
  };
  // Answers an empty string past the end, so the patterns below can look several tokens ahead
  // without a bounds check: no token in sig is empty, and a pattern that runs off the end fails.
  auto at = [&](size_t i) -> const std::string& {
    static const std::string none;
    return i < sig.size() ? sig[i] : none;
  };
  if (remaps) {
    // sig.size() stands for \"not found yet\". A second kx_output of any kind, read or write, ends
    // the test with false.
    size_t write = sig.size();
    for (size_t i = 0; i < sig.size(); ++i) {
      if (sig[i] != "kx_output") continue;
      if (write != sig.size()) return false;
      write = i;
    }
    if (write == sig.size() || at(write + 1) != "=" || at(write + 2) != "texture" || at(write + 3) != "(" ||
        !isInput(at(write + 4)) || at(write + 5) != ",") {
      return false;
    }
    size_t close = write + 3;
    // Finds the parenthesis that closes the texture call by counting depth. In `texture(kx_a,
    // f(p)).rgb;` the count goes 1, 2, 1, 0, so the loop stops at the outer one and not at the one
    // that closes f.
    for (int depth = 0; close < sig.size(); ++close) {
      if (sig[close] == "(") ++depth;
      if (sig[close] == ")" && --depth == 0) break;
    }
    return at(close + 1) == "." && (at(close + 2) == "rgb" || at(close + 2) == "xyz") && at(close + 3) == ";";
  }
  if (!pointwise) return false;
  static const std::set<std::string> words = {"void", "main", "vec3", "vec4", "float", "max", "min", "kx_output"};
  static const std::set<std::string> punctuation = {"(", ")", "{", "}", ";", ",", "=", "."};
  std::set<std::string> locals;
  // Collects whatever follows a type word, which also catches tokens such as the `(` of a
  // constructor. That does no harm, because the loop below tests punctuation first and checks how
  // a name begins last.
  for (size_t i = 1; i < sig.size(); ++i) {
    if (sig[i - 1] == "vec3" || sig[i - 1] == "vec4" || sig[i - 1] == "float") locals.insert(sig[i]);
  }
  for (size_t i = 0; i < sig.size(); ++i) {
    const std::string& s = sig[i];
    if (s == "texture") {
      // Only as an input read at the pixel; kx_location is allowed nowhere else.
      if (at(i + 1) != "(" || !isInput(at(i + 2)) || at(i + 3) != "," || at(i + 4) != "kx_location" || at(i + 5) != ")") {
        return false;
      }
      i += 5;
      continue;
    }
    if (punctuation.count(s) || words.count(s) || isInput(s) || (i > 0 && sig[i - 1] == ".")) continue;
    // Numbers and operators end here: in `c * 0.5` the `*` is neither punctuation, an allowed word
    // nor a local, so the kernel is not taken to select.
    if (s.rfind("kx_", 0) == 0 || s.rfind("gl_", 0) == 0 || !locals.count(s)) return false;
    // Needed for tokens that locals picked up without being names: `float[` puts `[` in the set,
    // and this line still rejects it.
    if (!std::isalpha(static_cast<unsigned char>(s[0])) && s[0] != '_') return false;
  }
  return true;
}

// Works in passes over the same tokens: drop #version, collect top-level names, find copies of the
// position, cut the text into pieces, settle the flags, then print the two unfused shaders. The
// flags wait until all pieces are cut, because a use of positions is only acceptable once it is
// known that the kernel samples its single input elsewhere.
std::shared_ptr<KXKernelInfo> analyse(const std::string& source, const std::vector<std::string>& inputs,
                                      const std::vector<std::string>& controls,
                                      const std::vector<std::string>& vectors, bool usesContextDimensions) {
  auto info = std::make_shared<KXKernelInfo>();
  info->inputs = inputs;
  info->controls = controls;
  info->vectors = vectors;
  info->usesContextDimensions = usesContextDimensions;
  info->comparedControls.assign(controls.size(), false);
  std::vector<Token> t = tokenize(source);

  // Drop `#version` lines: the layer writes its own.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].text != "#") continue;
    size_t k = nextSignificant(t, i + 1);
    if (k < t.size() && t[k].text == "version") {
      size_t end = k;
      while (end < t.size() && t[end].text.find('\n') == std::string::npos) ++end;
      for (size_t d = i; d < end && d < t.size(); ++d) t[d].text.clear();
    }
  }

  // Names the kernel declares at top level (functions, constants, macros) get a stage suffix when
  // fused, so two kernels with a helper of the same name can share one program.
  std::set<std::string> declared;
  int braces = 0;
  int parens = 0;
  std::string previous;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    if (tok.kind == Token::Space || tok.kind == Token::Comment) continue;
    if (tok.text == "{") ++braces;
    if (tok.text == "}") --braces;
    if (tok.text == "(") ++parens;
    if (tok.text == ")") --parens;
    if (tok.kind == Token::Identifier && braces == 0 && parens == 0 && !glslKeywords().count(tok.text) &&
        tok.text.rfind("kx_", 0) != 0 && tok.text.rfind("gl_", 0) != 0) {
      // A name outside all braces and parentheses that follows a word or `]` is a declaration:
      // `float luma(vec3 c)` yields luma, while c is inside parentheses and is left out.
      bool afterType = !previous.empty() && (std::isalpha(static_cast<unsigned char>(previous[0])) || previous == "]");
      if (afterType || previous == "define") declared.insert(tok.text);
    }
    previous = tok.text;
  }

  // Has to look at the whole kernel before the pieces are cut, since a write near the end
  // disqualifies a copy that is sampled near the start.
  const std::set<std::string> copies = locationCopies(t);
  bool pointwise = true;
  bool samplesElsewhere = false;
  std::string positionReason;  // why it depends on where the pixel is, when it only uses positions
  auto notPointwise = [&](std::string why) {
    // Only the first reason is kept; later ones leave the text as it is.
    if (pointwise) info->notPointwiseReason = std::move(why);
    pointwise = false;
  };
  // Inside a struct body, the members' names are never the kernel's own top-level names.
  int structDepth = -1;  // the brace depth of the struct body being read, or -1
  int depth = 0;
  bool structPending = false;
  auto& pieces = info->pieces;
  auto addText = [&](const std::string& s) {
    if (s.empty()) return;
    // Neighbouring plain text is joined into one piece, so the list grows only where a name needs
    // separate treatment.
    if (!pieces.empty() && pieces.back().kind == KXKernelInfo::Piece::Text) {
      pieces.back().text += s;
    } else {
      pieces.push_back({KXKernelInfo::Piece::Text, 0, s});
    }
  };
  std::string previousSignificant;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    const std::string before = previousSignificant;
    if (tok.kind != Token::Comment && steppingNames().count(tok.text)) info->steps = true;
    if (tok.kind != Token::Space && tok.kind != Token::Comment) previousSignificant = tok.text;
    if (tok.kind != Token::Identifier) {
      if (tok.text == "{") {
        ++depth;
        // depth has already been raised for this brace, so structDepth is the level at which the
        // members stand. The matching `}` compares before it lowers depth.
        if (structPending) structDepth = depth;
        structPending = false;
      } else if (tok.text == "}") {
        if (depth == structDepth) structDepth = -1;
        --depth;
      } else if (tok.text == ";") {
        // A semicolon with no brace before it means that the `struct` had no body, so the next `{`
        // must not be taken for one.
        structPending = false;
      }
      addText(tok.text);
      continue;
    }
    const std::string& name = tok.text;
    if (before == ".") {
      // A swizzle or a field (`c.r`, `p.x`): never one of the kernel's own names.
      addText(name);
      continue;
    }
    if (structDepth >= 0 && depth == structDepth) {
      // A member declarator (`float gain;`, `vec3 a, b;`, `float w[4];`) keeps its name.
      const size_t k = nextSignificant(t, i + 1);
      if (k < t.size() && (t[k].text == ";" || t[k].text == "," || t[k].text == "[")) {
        addText(name);
        continue;
      }
    }
    if (name == "struct") structPending = true;
    // The output position, the map to input coordinates and the input's size: not pointwise, but a
    // remapping kernel may use them (a fused program gives each stage its own).
    if (name == "gl_FragCoord" || name == "kx_toInputCoords") {
      // Only noted here. Whether it counts against the kernel is decided after the loop, when
      // remaps is known.
      if (positionReason.empty()) positionReason = "it uses " + name;
      pieces.push_back({name == "gl_FragCoord" ? KXKernelInfo::Piece::FragCoord : KXKernelInfo::Piece::ToInputCoords, 0,
                        name});
      continue;
    }
    if (name == "textureSize") {
      const size_t open = nextSignificant(t, i + 1);
      const size_t sampler = open < t.size() ? nextSignificant(t, open + 1) : t.size();
      const size_t close = sampler < t.size() ? nextSignificant(t, sampler + 1) : t.size();
      const int input = sampler < t.size() ? indexOf(inputs, t[sampler].text) : -1;
      if (input >= 0 && t[open].text == "(" && close < t.size() && t[close].text == ")") {
        if (positionReason.empty()) positionReason = "it uses textureSize";
        std::string original;
        for (size_t d = i; d <= close; ++d) original += t[d].text;
        pieces.push_back({KXKernelInfo::Piece::InputSize, input, original});
        // Continues after the closing parenthesis, as the piece holds the whole call.
        // previousSignificant is set by hand because the skipped tokens never pass through the top
        // of the loop.
        i = close;
        previousSignificant = ")";
        continue;
      }
    }
    if (nonPointwiseNames().count(name)) notPointwise("it uses " + name);
    if (name == "texture") {
      size_t k = nextSignificant(t, i + 1);
      k = nextSignificant(t, k + 1);
      if (k < t.size()) {
        int input = indexOf(inputs, t[k].text);
        size_t end = input >= 0 ? matchPointSample(t, i, t[k].text, copies) : 0;
        if (end) {
          // The original spelling, spaces and comments included, goes into the piece: the unfused
          // shader prints it as it was, and only stageText replaces it.
          std::string original;
          for (size_t d = i; d < end; ++d) original += t[d].text;
          pieces.push_back({KXKernelInfo::Piece::InputValue, input, original});
          i = end - 1;
          previousSignificant = ")";
          continue;
        }
        // `texture ( kx_X , <position> )`: the opening up to the comma becomes one piece, the
        // position and the closing parenthesis are read on as usual.
        const size_t open = nextSignificant(t, i + 1);
        const size_t comma = nextSignificant(t, k + 1);
        if (input >= 0 && open < t.size() && t[open].text == "(" && comma < t.size() && t[comma].text == ",") {
          std::string original;
          for (size_t d = i; d <= comma; ++d) original += t[d].text;
          pieces.push_back({KXKernelInfo::Piece::InputSample, input, original});
          samplesElsewhere = true;
          // The loop goes on inside the position, so reads nested there get pieces of their own.
          // `texture(kx_a, kx_location + texture(kx_a, kx_location).xy)` gives an InputSample for
          // the outer call and an InputValue for the inner one.
          i = comma;
          previousSignificant = ",";
          continue;
        }
      }
      addText(name);
      continue;
    }
    // Has to come before the test on declared: `void main` looks like any other top-level
    // declaration, so main is in that set too and would otherwise become a Helper.
    if (name == "main") {
      pieces.push_back({KXKernelInfo::Piece::Main, 0, name});
      continue;
    }
    if (declared.count(name)) {
      pieces.push_back({KXKernelInfo::Piece::Helper, 0, name});
      continue;
    }
    if (name.rfind("kx_", 0) == 0) {
      if (name == "kx_output") {
        pieces.push_back({KXKernelInfo::Piece::Output, 0, name});
        continue;
      }
      if (name == "kx_location") {
        // Reading the position is fine (a fused run has the same position everywhere); writing it is not.
        size_t k = nextSignificant(t, i + 1);
        if (k < t.size() && (t[k].text == "." || t[k].text == "[")) {
          size_t close = k + 1;
          if (t[k].text == "[") {
            while (close < t.size() && t[close].text != "]") ++close;
          }
          k = nextSignificant(t, close + 1);
        }
        if (k < t.size() && isAssignment(t[k].text)) notPointwise("it assigns kx_location");
        if (before == "++" || before == "--") notPointwise("it assigns kx_location");
        addText(name);
        continue;
      }
      if (int input = indexOf(inputs, name); input >= 0) {
        notPointwise("it reads " + name + " other than as texture(" + name + ", kx_location)");
        addText(name);
        continue;
      }
      if (int control = indexOf(controls, name); control >= 0) {
        auto comparison = [](const std::string& op) {
          return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
        };
        const size_t after = nextSignificant(t, i + 1);
        // Looks only at the tokens directly on either side of the name. The mark is kept per
        // occurrence as well as per control, so in `kx_mode > 0.5 ? kx_mode : 0.0` the first use
        // is marked as compared and the second is not.
        const bool compared = comparison(before) || (after < t.size() && comparison(t[after].text));
        if (compared) info->comparedControls[size_t(control)] = true;
        pieces.push_back({KXKernelInfo::Piece::Control, control, name, compared});
        continue;
      }
      if (int vector = indexOf(vectors, name); vector >= 0) {
        pieces.push_back({KXKernelInfo::Piece::Vector, vector, name});
        continue;
      }
    }
    // Locals, built-in functions and kx_ names without a case above, such as kx_contextDimensions,
    // stay plain text and read the same in every stage.
    addText(name);
  }
  // Otherwise pointwise but sampling its one input at computed positions: it remaps.
  info->remaps = pointwise && samplesElsewhere && inputs.size() == 1;
  // Using a position without remapping, for example a fade computed from gl_FragCoord, makes the
  // result depend on where the pixel is.
  if (pointwise && !positionReason.empty() && !info->remaps) {
    notPointwise(positionReason);
  }
  if (pointwise && samplesElsewhere) {
    // inputs[0] exists, because samplesElsewhere is set only after an input was matched. With
    // several inputs, the first sampled one replaces it in the message below.
    info->notPointwiseReason = "it samples kx_" + inputs[0] + " away from the pixel";
    if (inputs.size() != 1) {
      for (const auto& piece : pieces) {
        if (piece.kind == KXKernelInfo::Piece::InputSample) {
          info->notPointwiseReason = "it samples kx_" + inputs[size_t(piece.index)] + " away from the pixel";
          break;
        }
      }
    }
    pointwise = false;
  }
  info->pointwise = pointwise;
  // Runs last because it depends on the final values of pointwise and remaps.
  info->selects = selectsInputValues(t, inputs, pointwise, info->remaps);

  // The filter's own pass.
  std::string f = "#version 330 core\n";
  f += "out vec4 kx_fragColor;\n";
  // xy scales and zw shifts an output position into the input: with (2, 2, 0, 0) the pixel centre
  // 10.5 maps to 21.0.
  f += "uniform vec4 kx_coordMap;\n";
  for (const auto& n : inputs) f += "uniform sampler2DRect kx_" + n + ";\n";
  for (const auto& n : controls) f += "uniform float kx_" + n + ";\n";
  for (const auto& n : vectors) f += "uniform vec2 kx_" + n + ";\n";
  if (usesContextDimensions) f += "uniform vec2 kx_contextDimensions;\n";
  f += "vec2 kx_location;\nvec3 kx_output;\n";
  f += "vec2 kx_toInputCoords(vec2 p) { return p * kx_coordMap.xy + kx_coordMap.zw; }\n";
  f += "#line 1\n";
  // The kernel's main is renamed because the shader needs a main of its own, which sets
  // kx_location and a black kx_output before calling it. Helpers keep their names, as no other
  // kernel shares this shader.
  for (const auto& piece : pieces) f += piece.kind == KXKernelInfo::Piece::Main ? "kx_kernelMain" : piece.text;
  f += "\nvoid main() {\n  kx_location = kx_toInputCoords(gl_FragCoord.xy);\n  kx_output = vec3(0.0);\n";
  f += "  kx_kernelMain();\n  kx_fragColor = vec4(kx_output, 1.0);\n}\n";
  // A second version in which input and output coordinates are the same, so both uses of the map
  // are replaced by the plain position.
  std::string identity = f;
  const std::string mapped = "vec2 kx_toInputCoords(vec2 p) { return p * kx_coordMap.xy + kx_coordMap.zw; }\n";
  // The searched text must equal the line added to f above, character for character. If only one
  // of the two is edited, find answers npos and replace throws std::out_of_range; the same holds
  // for the kx_location line below.
  identity.replace(identity.find(mapped), mapped.size(), "vec2 kx_toInputCoords(vec2 p) { return p; }\n");
  const std::string location = "  kx_location = kx_toInputCoords(gl_FragCoord.xy);\n";
  identity.replace(identity.find(location), location.size(), "  kx_location = gl_FragCoord.xy;\n");
  info->unfusedFragment = std::move(f);
  info->unfusedIdentityFragment = std::move(identity);
  return info;
}

}  // namespace

std::string KXKernelInfo::stagePrefix(int stage) { return "kx_s" + std::to_string(stage) + "_"; }

// Prints the kernel as stage number `stage` of a fused program. Bit n of comparedConstants belongs
// to control n and picks the `_compared` name for the places where that control is compared.
std::string KXKernelInfo::stageText(int stage, uint64_t comparedConstants) const {
  const std::string prefix = stagePrefix(stage);
  std::string out;
  for (const auto& piece : pieces) {
    switch (piece.kind) {
      case Piece::Text: out += piece.text; break;
      case Piece::InputValue:
        // For stage 1 and an input `image`, a pointwise kernel reads the variable `kx_s1_image`,
        // while a remapping one calls `kx_s1_sample_image(kx_location)`.
        out += remaps ? prefix + "sample_" + inputs[size_t(piece.index)] + "(kx_location)"
                      : prefix + inputs[size_t(piece.index)];
        break;
      // Prints only the opening of the call; the position and the closing parenthesis follow from
      // the next pieces.
      case Piece::InputSample: out += prefix + "sample_" + inputs[size_t(piece.index)] + "("; break;
      case Piece::FragCoord: out += prefix + "fragCoord"; break;
      case Piece::ToInputCoords: out += prefix + "toInputCoords"; break;
      // Needs no input name: a kernel that uses textureSize counts as remapping only when it has a
      // single input.
      case Piece::InputSize: out += prefix + "inputSize"; break;
      case Piece::Output: out += prefix + "output"; break;
      case Piece::Control:
        out += prefix + controls[size_t(piece.index)];
        // With comparedConstants 4, bit 2 is set, so compared uses of control 2 get the suffix and
        // its other uses keep the plain name. The test against 64 comes first because a shift by
        // the full width of the mask is undefined.
        if (piece.compared && piece.index < 64 && (comparedConstants >> piece.index) & 1) out += "_compared";
        break;
      case Piece::Vector: out += prefix + vectors[size_t(piece.index)]; break;
      case Piece::Main: out += prefix + "main"; break;
      // `luma` in stage 3 becomes `luma_kxs3`, both where it is declared and where it is called,
      // since both are Helper pieces.
      case Piece::Helper: out += piece.text + "_kxs" + std::to_string(stage); break;
    }
  }
  return out;
}

std::shared_ptr<const KXKernelInfo> KXKernelInfo::intern(const std::string& source,
                                                         const std::vector<std::string>& inputs,
                                                         const std::vector<std::string>& controls,
                                                         const std::vector<std::string>& vectors,
                                                         bool usesContextDimensions) {
  using Key = std::tuple<std::string, std::vector<std::string>, std::vector<std::string>, std::vector<std::string>, bool>;
  static std::mutex mutex;
  static std::map<Key, std::shared_ptr<const KXKernelInfo>> interned;
  static uint32_t nextId = 1;
  // Held during analyse too, so two threads asking for the same new kernel get one object and one
  // id. The map is never emptied, so an id stays with its kernel for the life of the program.
  std::lock_guard<std::mutex> lock(mutex);
  Key key{source, inputs, controls, vectors, usesContextDimensions};
  auto it = interned.find(key);
  if (it != interned.end()) return it->second;
  auto info = analyse(source, inputs, controls, vectors, usesContextDimensions);
  info->id = nextId++;
  interned.emplace(std::move(key), info);
  return info;
}
