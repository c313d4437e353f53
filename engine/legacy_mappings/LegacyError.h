// The one error of the legacy mapping file: a file error (the operating system's), a property-list
// error (any fault of the XML reader or writer, and every record fault of the reader) or a
// text-encoding error (kept for the shape of the error; nothing here produces it). Its text is
// the text of the error it holds, with nothing added.
#pragma once

#include <string>
#include <system_error>

namespace vexel_legacy_rc_mappings {

class Error {
 public:
  enum class Kind { Io, PropertyList, TextEncoding };

  static Error io(std::error_code code) { return Error(Kind::Io, code.message(), code); }
  static Error io(std::error_code code, std::string text) { return Error(Kind::Io, std::move(text), code); }
  static Error propertyList(std::string text) { return Error(Kind::PropertyList, std::move(text), {}); }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  std::error_code code() const { return code_; }  // of a file error; empty otherwise

 private:
  Error(Kind kind, std::string text, std::error_code code) : kind_(kind), text_(std::move(text)), code_(code) {}
  Kind kind_;
  std::string text_;
  std::error_code code_;
};

}  // namespace vexel_legacy_rc_mappings
