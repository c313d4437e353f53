/*
 * Finds, reads and checks the kernel text of a filter. By default kernelSource() turns the
 * object's run-time class into a file name and searches the resource roots for it;
 * stringWithBytes() is the other source, decoding embedded base64. Both accept only valid UTF-8
 * and report failure as an empty optional.
 */
#include "engine/render/HZXFilter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringDecoder>

#include "platform/kestrix/KXLog.h"

namespace {

std::string executableFolder() {
  std::vector<char> path(4096);
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // On failure the working directory stands in for the program's folder. readlink adds no
  // terminator, so the string is built from its length.
  if (n <= 0) return ".";
  std::string full(path.data(), size_t(n));
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The text itself is unused, but the conversion to QString is what runs the decoder and sets its
  // error flag.
  QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

}  // namespace

std::vector<std::string> HZXFilter::resourceRoots() {
  const std::string folder = executableFolder();
  return {folder + "/../share/vexel", folder};
}

std::string HZXFilter::className() const {
  // typeid on a polymorphic object gives its dynamic type, so a subclass gets its own name here.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangled text is allocated with malloc; freeing null is harmless.
  std::free(demangled);
  // "a::Blur" has its last "::" at 1, so the name starts at 3: "Blur".
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::optional<std::string> HZXFilter::stringFromSharedBundle() { return stringFromBundle("HZXKitKernels", className()); }

std::optional<std::string> HZXFilter::stringFromBundle(const std::string& bundleName, const std::string& filename) {
  // Names come from class names; a separator in them would leave the resource folder.
  const bool plain = filename.find('/') == std::string::npos && bundleName.find('/') == std::string::npos &&
                     filename != ".." && bundleName != "..";
  if (plain) {
    for (const auto& root : resourceRoots()) {
      std::ifstream file(root + "/" + bundleName + "/" + filename + ".fsh", std::ios::binary);
      if (!file) continue;
      std::ostringstream contents;
      contents << file.rdbuf();
      std::string text = contents.str();
      // A file that is found but badly encoded ends the search; only one that cannot be opened
      // leads to the next root.
      if (!isValidUtf8(QByteArray::fromStdString(text))) break;
      return text;
    }
  }
  kxLog(KXLogLevel::Error, "Error loading " + filename + ".fsh");
  return std::nullopt;
}

std::optional<std::string> HZXFilter::stringWithBytes(const char* bytes, size_t length) {
  if (!bytes) return std::nullopt;
  const QByteArray encoded(bytes, qsizetype(length));
  // Without the abort option Qt would skip illegal characters and still return text.
  auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  if (!isValidUtf8(decoded.decoded)) return std::nullopt;
  return decoded.decoded.toStdString();
}

// A failed load becomes empty text, indistinguishable from an empty file.
std::string HZXFilter::kernelSource() { return stringFromSharedBundle().value_or(std::string()); }
