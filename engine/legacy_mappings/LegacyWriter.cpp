/*
 * Builds the whole document as one string in memory, descending from the root set through one
 * write function per record. Each function emits a key and then its value through a shared
 * Document, which takes care of indentation, escaping and empty containers. The order of the calls
 * is the order in the file, and members follow the order of their entries. A text that cannot be
 * written throws BadText, which write_legacy_mappings_document turns into an Error, so a partial
 * document is not returned. format_real also serves the reader's messages.
 */
#include "engine/legacy_mappings/LegacyWriter.h"

#include <charconv>
#include <cmath>

namespace vexel_legacy_rc_mappings {
namespace {

using namespace format;
using namespace format::midi;
using format::qrvn_model::Feature;

// Thrown from deep inside the nested dict() bodies and caught once, in
// write_legacy_mappings_document.
struct BadText {
  std::string text;
};

// Accumulates lines at the current depth. It does not check structure: callers must follow each
// key() with exactly one value.
class Document {
 public:
  std::string out;

  void line(std::string_view element) {
    out.append(depth_, '\t');
    out += element;
    out += '\n';
  }
  void key(std::string_view name) { element("key", name); }
  void string(std::string_view text) { element("string", text); }
  void integer(std::int64_t value) { line("<integer>" + std::to_string(value) + "</integer>"); }
  // Separate from integer() so that values above 2^63 - 1 keep their meaning; 2^64 - 1 passed as
  // signed would print as -1.
  void unsignedInteger(std::uint64_t value) { line("<integer>" + std::to_string(value) + "</integer>"); }
  void real(double value) { line("<real>" + format_real(value) + "</real>"); }

  // A dictionary whose content `body` writes; `empty` when it has no key.
  template <class Body>
  void dict(bool empty, Body&& body) {
    // `body` is not called at all when `empty` is true, so the flag must agree with what the body
    // would write.
    if (empty) {
      line("<dict/>");
      return;
    }
    line("<dict>");
    // Raised after the opening line and lowered before the closing one, which puts both at the
    // same indentation. If `body` throws, the depth stays raised, but the document is then
    // discarded.
    ++depth_;
    body();
    --depth_;
    line("</dict>");
  }
  template <class Body>
  void dict(Body&& body) {
    dict(false, std::forward<Body>(body));
  }
  void array(const std::vector<std::string>& texts) {
    if (texts.empty()) {
      line("<array/>");
      return;
    }
    line("<array>");
    ++depth_;
    for (const std::string& text : texts) string(text);
    --depth_;
    line("</array>");
  }

 private:
  // Keys and strings both pass through here, so both are escaped alike. The tag itself is written
  // as given.
  void element(std::string_view tag, std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 16);
    for (char c : text) {
      switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '\r': escaped += "&#13;"; break;  // a raw carriage return would read back as a line feed
        default:
          // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
          // be negative there and pass for control characters. They are 0x80 or above and are
          // copied unchanged.
          if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
            throw BadText{"text holds a control character that XML cannot carry: " + std::string(text)};
          escaped += c;
      }
    }
    line("<" + std::string(tag) + ">" + escaped + "</" + std::string(tag) + ">");
  }

  std::size_t depth_ = 0;
};

// "$class" is written apart from the members because the reader keeps it apart; reading and
// writing a set keeps the members' order.
void writeTextSet(Document& d, const foundation::NSSet<std::string>& set) {
  d.dict([&] {
    d.key("$class");
    d.string(set.class_name.value);
    for (const auto& [key, text] : set.members.entries) {
      d.key(key);
      d.string(text);
    }
  });
}

void writeFeature(Document& d, const Feature& feature) {
  d.dict([&] {
    d.key("$class");
    d.string(feature.class_name.value);
    d.key("name");
    d.string(feature.name);
    d.key("properties");
    writeTextSet(d, feature.properties);
    d.key("unsupportedBehavior");
    d.integer(static_cast<std::int64_t>(feature.unsupported_behavior));
  });
}

void writeInfo(Document& d, const Info& info) {
  d.dict([&] {
    d.key("$class");
    d.string(info.class_name.value);
    d.key("features");
    // A model may have no features, so emptiness is passed on here; the enclosing dictionary has
    // fixed keys and cannot be empty.
    d.dict(info.features.entries.empty(), [&] {
      for (const auto& [name, feature] : info.features.entries) {
        d.key(name);
        writeFeature(d, feature);
      }
    });
    d.key("unknownClassBehavior");
    d.integer(static_cast<std::int64_t>(info.unknown_class_behavior));
    d.key("versionNumber");
    d.integer(info.version_number);
  });
}

void writeAddress(Document& d, const Address& address) {
  d.dict([&] {
    d.key("$class");
    d.string(address.class_name.value);
    d.key("featureProperties");
    d.dict([&] {
      d.key("components");
      d.array(address.feature_properties.components);
    });
    d.key("modelInfo");
    writeInfo(d, address.model_info);
    d.key("objectType");
    d.string(address.object_type.value);
  });
}

// Takes the tag text as a parameter because the record does not hold it; writeInput derives it
// from the variant alternative.
template <class Properties>
void writeInputRecord(Document& d, std::string_view objectType, const InputRecord<Properties>& input) {
  d.dict([&] {
    d.key("objectType");
    d.string(objectType);
    d.key("$class");
    d.string(input.class_name.value);
    d.key("featureProperties");
    d.dict([&] {
      const Properties& p = input.feature_properties;
      d.key("channel");
      d.unsignedInteger(p.channel);
      // A pitch bend matches neither branch and writes its channel alone.
      if constexpr (std::is_same_v<Properties, InputCCFeatureProperties>) {
        d.key("controller");
        d.unsignedInteger(p.controller);
      } else if constexpr (std::is_same_v<Properties, InputNTGFeatureProperties>) {
        d.key("note");
        d.unsignedInteger(p.note);
      }
    });
    d.key("modelInfo");
    writeInfo(d, input.model_info);
  });
}

// The tag texts must equal those in the reader's `kinds`, or the file would be refused on reading
// with an unknown variant.
void writeInput(Document& d, const Input& input) {
  if (auto* cc = std::get_if<InputCC>(&input)) return writeInputRecord(d, "QRVNControlInputMidiCC", *cc);
  if (auto* pb = std::get_if<InputPB>(&input)) return writeInputRecord(d, "QRVNControlInputMidiPitchBend", *pb);
  writeInputRecord(d, "QRVNControlInputMidiNoteGate", std::get<InputNTG>(input));
}

void writeNull(Document& d) {
  d.dict([&] {
    d.key("$class");
    d.string("NSNull");
  });
}

// The "$class" here is the fixed tag for presence, not a stored class name, while "objectType" is
// the text kept in the record.
void writeOutput(Document& d, const foundation::Nullable<OutputScalar>& output) {
  if (!output) return writeNull(d);
  d.dict([&] {
    d.key("$class");
    d.string("QRVNModelObjectStored");
    d.key("featureProperties");
    d.dict([&] {
      d.key("maxValue");
      d.real(output->feature_properties.max_value);
      d.key("minValue");
      d.real(output->feature_properties.min_value);
    });
    d.key("modelInfo");
    writeInfo(d, output->model_info);
    d.key("objectType");
    d.string(output->object_type.value);
  });
}

void writeTransform(Document& d, const foundation::Nullable<Transform>& transform) {
  if (!transform) return writeNull(d);
  d.dict([&] {
    d.key("$class");
    d.string("QRVNModelObjectStored");
    d.key("objectType");
    if (auto* slew = std::get_if<TransformSlew>(&*transform)) {
      d.string("QRVNControlTransformSlew");
      d.key("featureProperties");
      // Written although a slew has no properties to store; the reader passes over this key for a
      // slew.
      d.dict(true, [] {});
      d.key("modelInfo");
      writeInfo(d, slew->model_info);
      // Leaves only the lambda, so dict() still writes the closing line.
      return;
    }
    const auto& threshold = std::get<TransformThreshold>(*transform);
    d.string("QRVNControlTransformThreshold");
    d.key("featureProperties");
    d.dict([&] {
      d.key("threshold");
      d.real(threshold.feature_properties.threshold);
    });
    d.key("modelInfo");
    writeInfo(d, threshold.model_info);
  });
}

void writeMapping(Document& d, const MappingMidi& mapping) {
  d.dict([&] {
    d.key("$class");
    d.string(mapping.class_name.value);
    d.key("featureProperties");
    d.dict([&] {
      const MappingFeatureProperties& p = mapping.feature_properties;
      d.key("address");
      writeAddress(d, p.address);
      d.key("input");
      writeInput(d, p.input);
      d.key("output");
      writeOutput(d, p.output);
      d.key("transform");
      writeTransform(d, p.transform);
    });
    d.key("modelInfo");
    writeInfo(d, mapping.model_info);
    d.key("objectType");
    d.string(mapping.object_type.value);
  });
}

}  // namespace

// The three special spellings are ones that the parser's realValue accepts, so non-finite values
// can be read back too.
std::string format_real(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  // The shortest round-trip digits in fixed form: at most 309 digits before the point, or 323
  // zeros and 17 digits after it.
  char buffer[400];
  // Without a precision argument, to_chars picks the fewest digits that restore the value: 0.1
  // gives "0.1", and 1e21 gives a 1 followed by 21 zeros.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return std::to_string(value);
  // to_chars writes no terminating null, so the length has to come from `end`.
  return std::string(buffer, end);
}

std::variant<std::string, Error> write_legacy_mappings_document(const MappingSet& root) {
  Document d;
  // Fixed header lines go in directly; the root dictionary then starts at depth 0, without a tab,
  // although it lies inside the plist element.
  d.out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  try {
    d.dict([&] {
      d.key("$class");
      d.string(root.class_name.value);
      for (const auto& [key, mapping] : root.members.entries) {
        d.key(key);
        writeMapping(d, mapping);
      }
    });
  } catch (const BadText& bad) {
    return Error::propertyList(bad.text);
  }
  // Appended directly because line() would add a line feed after it.
  d.out += "</plist>";
  // The move is spelled out because a member of a local object is not moved implicitly on return,
  // and the text can be large.
  return std::move(d.out);
}

}  // namespace vexel_legacy_rc_mappings
