/*
 * Compiles one shader stage in the constructor and deletes it in the destructor, borrowing the
 * wrapper each time. A failed compile does not throw: it leaves compiled_ false and name_ as GL
 * gave it, so the shader can still be attached and the failure shows up at link time.
 */
#include "engine/render/gl3/Shader.h"

#include <array>
#include <cstdio>
#include <cstring>


#include "engine/render/gl3/FfiShared.h"

namespace qrvn_gl3::shader {

namespace {
constexpr uint32_t kGlFragmentShader = 35632;  // GL_FRAGMENT_SHADER; GL_VERTEX_SHADER is the next one
constexpr uint32_t kGlCompileStatus = 0x8B81;
constexpr uint32_t kGlNoError = 0;

bool isUtf8(const char* bytes, size_t length) {
  // A strict check: every lead byte followed by the right number of continuation bytes.
  size_t i = 0;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 99;
    // A three-byte lead needs two more bytes: at index 510 of 512, 510 + 2 reaches the end and is
    // rejected.
    if (extra == 99 || i + extra >= length + (extra == 0 ? 1 : 0)) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}
}  // namespace

Shader::Shader(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper, Stage stage, std::string_view source)
    : wrapper_(std::move(wrapper)), stage_(stage) {
  const std::string text = ffi_shared::to_c_string(source);
  auto gl = wrapper_->borrow();
  // The enum values are offsets: Vertex gives 35632 + 1 = 35633, so they must stay 0 and 1.
  name_ = gl->CreateShader(kGlFragmentShader + static_cast<uint32_t>(stage));
  const char* sources[] = {text.c_str()};
  gl->ShaderSource(name_, 1, sources, nullptr);
  gl->CompileShader(name_);
  int status = 1;
  gl->GetShaderiv(name_, kGlCompileStatus, &status);
  compiled_ = status == 1;
  if (!compiled_) {
    std::array<char, 512> log{};
    gl->GetShaderInfoLog(name_, int(log.size()), nullptr, log.data());
    std::fputs("Shader failed to compile: \n", stdout);
    // The whole array is checked; the zeros after the log pass as ASCII.
    if (isUtf8(log.data(), log.size())) {
      std::fwrite(log.data(), 1, strnlen(log.data(), log.size()), stdout);
      std::fputs("\n", stdout);
    }
    std::fflush(stdout);
  }
  if (gl->GetError() != kGlNoError) {
    std::fputs("Error creating shader\n", stdout);
    std::fflush(stdout);
  }
}

Shader::~Shader() {
  if (!name_) return;
  wrapper_->borrow()->DeleteShader(name_);
}

}  // namespace qrvn_gl3::shader
