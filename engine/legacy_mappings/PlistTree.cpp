/*
 * Parses an XML property list into a tree of Value nodes, using a streaming XML reader and an
 * explicit stack of open elements. parse() checks size and encoding first, then Parser::run pulls
 * tokens: startElement pushes a Frame for a container or reads a leaf whole, and endElement pops a
 * finished container. Both pass values to place(), which attaches them to the frame then on top.
 * Failures throw a Fault, which parse() returns as a string. Repeated dictionary keys are kept,
 * leaving their meaning to the caller.
 */
#include "engine/legacy_mappings/PlistTree.h"

#include "engine/remote/Utf8.h"

#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace vexel_legacy_rc_mappings::plist {
namespace {

struct Fault {
  std::string text;
};

// Text made only of whitespace becomes empty, which both number parsers then refuse.
std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string shortened(const std::string& text) { return text.size() <= 40 ? text : text.substr(0, 40) + "..."; }

// Decimal (or 0x hexadecimal) with an optional sign, from -2^63 to 2^64 - 1.
std::optional<Value> integerValue(const std::string& raw) {
  std::string_view text = raw;
  Value value;
  value.type = Value::Type::Integer;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    // The sign is kept apart because from_chars takes none for an unsigned type. A second sign, as
    // in "--5", is left in the text and fails there.
    value.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short to match, stays decimal and fails at the x. "-0x10" becomes magnitude
  // 16 with the negative flag set.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value.magnitude, base);
  // Refuses both overflow, such as 2^64, and leftover characters, as in "12a".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The reader's signedValue depends on this bound: it negates a negative magnitude after handling
  // only 2^63 specially.
  if (value.negative && value.magnitude > (std::uint64_t{1} << 63)) return std::nullopt;
  // Makes "-0" a plain zero, so code that tests the sign accepts it as unsigned.
  if (value.magnitude == 0) value.negative = false;
  return value;
}

std::optional<double> realValue(const std::string& raw) {
  std::string lower;
  // Lowers ASCII letters only, independent of the locale, for comparing the special names. The
  // number itself is parsed from the raw text.
  for (char c : raw) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
    return std::numeric_limits<double>::infinity();
  if (lower == "-inf" || lower == "-infinity") return -std::numeric_limits<double>::infinity();
  std::string_view text = raw;
  // from_chars accepts a leading minus but not a plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  // A number beyond the range of double, such as 1e999, is refused rather than turned into
  // infinity.
  if (error == std::errc::result_out_of_range) return std::nullopt;
  if (error != std::errc()) return std::nullopt;
  return value;
}

// One open dictionary, array or the plist element itself.
struct Frame {
  // The container being filled; the plist element uses `top` instead.
  Value value;
  bool isPlist = false;
  std::optional<std::string> pendingKey;  // a dictionary's key waiting for its value
  bool hasTop = false;                    // the plist element's one value
  Value top;
};

class Parser {
 public:
  // fromRawData does not copy, so the document's bytes must outlive the parser.
  explicit Parser(std::string_view document)
      : reader_(QByteArray::fromRawData(document.data(), static_cast<qsizetype>(document.size()))) {}

  // Meant for one call per Parser, since it consumes the reader and moves the result out.
  Value run() {
    while (!reader_.atEnd()) {
      const auto token = reader_.readNext();
      switch (token) {
        case QXmlStreamReader::StartDocument: checkEncoding(); break;
        case QXmlStreamReader::DTD:
          // A plain DOCTYPE, like the one the writer emits, passes. Refusing declared entities
          // keeps a small document from expanding into a huge one.
          if (!reader_.entityDeclarations().isEmpty()) fail("entity declarations are not accepted");
          break;
        case QXmlStreamReader::EntityReference:
          // Predefined XML entities do not arrive here, as the XML reader resolves them itself. No
          // break is needed because fail() never returns.
          fail("entity reference &" + reader_.name().toString().toStdString() + "; is not accepted");
        case QXmlStreamReader::StartElement: startElement(); break;
        case QXmlStreamReader::EndElement: endElement(); break;
        case QXmlStreamReader::Characters:
          // Whitespace between elements is ignored. Text inside leaves is not seen here, because
          // elementText() consumes it.
          if (!reader_.isWhitespace()) fail("text outside of a value element");
          break;
        case QXmlStreamReader::Invalid: failXml(); break;
        default: break;  // comments, processing instructions, the document's end
      }
    }
    // atEnd() is also true after an error, so leaving the loop does not by itself mean the
    // document was complete.
    if (reader_.hasError()) failXml();
    if (!done_) fail("no plist element");
    return std::move(result_);
  }

 private:
  [[noreturn]] void fail(const std::string& text) {
    throw Fault{"XML property list, line " + std::to_string(reader_.lineNumber()) + ", column " +
                std::to_string(reader_.columnNumber()) + ": " + text};
  }
  void failXml() { fail(reader_.errorString().toStdString()); }

  void checkEncoding() {
    const QString encoding = reader_.documentEncoding().toString();
    // An absent declaration is accepted, and "utf-8" matches in any case.
    if (!encoding.isEmpty() && encoding.compare("UTF-8", Qt::CaseInsensitive) != 0)
      fail("the encoding " + encoding.toStdString() + " is not accepted, only UTF-8");
  }

  void startElement() {
    const QStringView name = reader_.name();
    // The plist element counts as a level, and leaves are tested too: with the stack full, even a
    // string is refused.
    if (stack_.size() >= kMaxNesting) fail("elements nested deeper than " + std::to_string(kMaxNesting) + " levels");
    if (stack_.empty()) {
      if (done_ || name != u"plist") fail("expected the plist element, found <" + name.toString().toStdString() + ">");
      Frame frame;
      frame.isPlist = true;
      stack_.push_back(std::move(frame));
      return;
    }
    if (name == u"dict" || name == u"array") {
      Frame frame;
      frame.value.type = name == u"dict" ? Value::Type::Dictionary : Value::Type::Array;
      stack_.push_back(std::move(frame));
      return;
    }
    if (name == u"key") {
      Frame& parent = stack_.back();
      if (parent.isPlist || parent.value.type != Value::Type::Dictionary) fail("a key outside of a dictionary");
      if (parent.pendingKey) fail("two keys without a value between them");
      // Held until place() receives the next value; the end tag is already consumed, so
      // endElement() never sees a key.
      parent.pendingKey = elementText();
      return;
    }
    Value value;
    if (name == u"string") {
      value.type = Value::Type::String;
      value.text = elementText();
    } else if (name == u"data") {
      value.type = Value::Type::Data;
      // Kept as the element's text without decoding; the same goes for a date below.
      value.text = elementText();
    } else if (name == u"date") {
      value.type = Value::Type::Date;
      value.text = elementText();
    } else if (name == u"integer") {
      // Whitespace around a number is tolerated, whereas strings and keys keep theirs.
      const std::string text = trimmed(elementText());
      auto integer = integerValue(text);
      if (!integer) fail("not an integer of at most 64 bits: " + shortened(text));
      value = std::move(*integer);
    } else if (name == u"real") {
      const std::string text = trimmed(elementText());
      auto real = realValue(text);
      if (!real) fail("not a real: " + shortened(text));
      value.type = Value::Type::Real;
      value.real = *real;
    } else if (name == u"true" || name == u"false") {
      value.type = Value::Type::Boolean;
      value.boolean = name == u"true";
      // The call is needed even for an empty element, because it consumes the end tag. Whitespace
      // inside counts as content and is refused.
      if (!elementText().empty()) fail(value.boolean ? "<true> must be empty" : "<false> must be empty");
    } else {
      fail("<" + name.toString().toStdString() + "> is not a property-list element");
    }
    place(std::move(value));
  }

  // The text of a leaf element; its end tag is consumed.
  std::string elementText() {
    // A child element inside a leaf raises a reader error, which the next line reports.
    const QString text = reader_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader_.hasError()) failXml();
    return text.toStdString();
  }

  void endElement() {
    // Only plist, dict and array reach this point, and each pushed a frame, so the stack is not
    // empty.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.isPlist) {
      if (!frame.hasTop) fail("the plist element holds no value");
      result_ = std::move(frame.top);
      done_ = true;
      return;
    }
    if (frame.pendingKey) fail("the key " + shortened(*frame.pendingKey) + " has no value");
    place(std::move(frame.value));
  }

  // For a finished container, its own frame must already be popped, so that the top of the stack
  // is its parent.
  void place(Value value) {
    Frame& parent = stack_.back();
    if (parent.isPlist) {
      if (parent.hasTop) fail("the plist element holds more than one value");
      parent.top = std::move(value);
      parent.hasTop = true;
      return;
    }
    if (parent.value.type == Value::Type::Array) {
      parent.value.values.push_back(std::move(value));
      return;
    }
    if (!parent.pendingKey) fail("a dictionary value without a key");
    // Key and value are appended together, keeping both vectors the same length so that one index
    // addresses a pair.
    parent.value.keys.push_back(std::move(*parent.pendingKey));
    parent.pendingKey.reset();
    parent.value.values.push_back(std::move(value));
  }

  QXmlStreamReader reader_;
  std::vector<Frame> stack_;
  Value result_;
  bool done_ = false;
};

}  // namespace

std::variant<Value, std::string> parse(std::string_view document) {
  // The size is tested first, before any work that grows with it. Shifting by 20 divides by
  // 1048576 to give megabytes.
  if (document.size() > kMaxDocumentBytes)
    return "XML property list: larger than the limit of " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
  // Checked on the raw bytes, before the XML reader decodes them.
  if (!hzx::rc::isValidUtf8(document)) return std::string("XML property list: the bytes are not UTF-8");
  try {
    Parser parser(document);
    return parser.run();
  } catch (const Fault& fault) {
    return fault.text;
  }
}

}  // namespace vexel_legacy_rc_mappings::plist
