/*
 * Converts mappings between JSON text and the engine's types. Reading goes in stages: parseStrict
 * builds a document while watching for repeated keys, Reader checks the type and range of each
 * field, and readMappingForAdding then limits the input and builds an Output. A failed check ends
 * the read and comes back as a ReadError value. Writing sends every mapping through mappingJson,
 * using an ordered JSON type so that fields appear in the order they are inserted.
 */
#include "engine/remote/MappingJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace hzx::rc::json {
namespace {

using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

// The single key names the kind and its object holds the parameters: channel 0 with controller 7
// gives {"ControlChange":{"channel":0,"controller":7}}. The reader relies on this shape.
Ordered inputHandlerJson(const InputHandler& input) {
  Ordered fields = Ordered::object();
  fields["channel"] = input.channel;
  switch (input.kind) {
    case InputHandler::Kind::ControlChange:
      fields["controller"] = input.number;
      // The library turns a list of pairs that start with a string into an object, so this is one
      // key with its value and not an array.
      return Ordered{{"ControlChange", fields}};
    case InputHandler::Kind::NoteToGate:
      fields["note"] = input.number;
      return Ordered{{"NoteToGate", fields}};
    case InputHandler::Kind::PitchBend:
      return Ordered{{"PitchBend", fields}};
  }
  // Reached only if kind holds a value outside the enumerators. The reader would refuse the empty
  // object, as it wants exactly one key.
  return Ordered::object();
}

// Unlike an input, a transform names its kind in a field beside its parameters, as in
// {"tag":"NumberToGateThreshold","threshold":0.5}.
Ordered transformJson(const Transform& transform) {
  Ordered object = Ordered::object();
  switch (transform.tag) {
    case Transform::Tag::GateToNumberSimple:
      object["tag"] = "GateToNumberSimple";
      break;
    case Transform::Tag::NumberToGateThreshold:
      object["tag"] = "NumberToGateThreshold";
      object["threshold"] = transform.threshold;
      break;
    case Transform::Tag::NumberRange:
      object["tag"] = "NumberRange";
      object["min_value"] = transform.min_value;
      object["max_value"] = transform.max_value;
      break;
  }
  return object;
}

// The order of these assignments is the order of the fields in the text.
Ordered mappingJson(std::uint64_t identifier, const MappingRuntime& runtime) {
  Ordered object = Ordered::object();
  object["address"] = runtime.address;
  object["input_handler"] = inputHandlerJson(runtime.input);
  object["mapping_id"] = identifier;
  // Created as an array so that a mapping without transforms writes [] and not null, which the
  // reader would refuse.
  Ordered transforms = Ordered::array();
  for (const Transform& transform : runtime.transforms) transforms.push_back(transformJson(transform));
  object["transforms"] = std::move(transforms);
  return object;
}

// Reading: every check names what was wrong in `error` and answers false.
struct Reader {
  std::string error;

  // Keeps the first message and ignores later ones. The false result lets a check end in one
  // return statement and stops a chain of && at that point.
  bool fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }

  // The result points into the document, so it is valid only as long as the document is. The where
  // text serves the error message alone.
  const Json* field(const Json& object, const char* key, const char* where) {
    auto found = object.find(key);
    if (found == object.end()) {
      fail(std::string("missing field `") + key + "` in " + where);
      return nullptr;
    }
    return &*found;
  }

  // Int must be unsigned. The range is tested at 64 bits before the narrowing cast: for an 8-bit
  // field 255 passes, while 256 is refused instead of wrapping to 0. Also refused are -1, 1.0 and
  // a literal too large for 64 bits, which the parser stores as a floating-point number.
  template <typename Int>
  bool integer(const Json& object, const char* key, const char* where, Int& out) {
    const Json* value = field(object, key, where);
    if (value == nullptr) return false;
    if (!value->is_number_unsigned() || value->get<std::uint64_t>() > std::numeric_limits<Int>::max()) {
      return fail(std::string("`") + key + "` in " + where + " must be an integer from 0 to " +
                  std::to_string(std::numeric_limits<Int>::max()));
    }
    out = static_cast<Int>(value->get<std::uint64_t>());
    return true;
  }

  bool number(const Json& object, const char* key, const char* where, double& out) {
    const Json* value = field(object, key, where);
    if (value == nullptr) return false;
    // Integer literals count as numbers too, so 1 is read as 1.0.
    if (!value->is_number()) return fail(std::string("`") + key + "` in " + where + " must be a number");
    out = value->get<double>();
    return true;
  }

  bool inputHandler(const Json& value, InputHandler& out) {
    // Exactly one key is required, because a second one would leave the kind ambiguous.
    if (!value.is_object() || value.size() != 1) {
      return fail("`input_handler` must be an object naming one of ControlChange, NoteToGate, PitchBend");
    }
    const auto only = value.begin();
    const std::string& name = only.key();
    const Json& fields = only.value();
    if (!fields.is_object()) return fail("the input `" + name + "` must be an object");
    if (name == "ControlChange") {
      out.kind = InputHandler::Kind::ControlChange;
      // Only the width of a byte is checked here, so channel 200 passes; readMappingForAdding
      // applies the MIDI limits.
      return integer(fields, "channel", "ControlChange", out.channel) &&
             integer(fields, "controller", "ControlChange", out.number);
    }
    if (name == "NoteToGate") {
      out.kind = InputHandler::Kind::NoteToGate;
      return integer(fields, "channel", "NoteToGate", out.channel) && integer(fields, "note", "NoteToGate", out.number);
    }
    if (name == "PitchBend") {
      out.kind = InputHandler::Kind::PitchBend;
      // InputHandler compares all its fields, so the unused number must be 0 to equal a handler
      // made by pitchBend().
      out.number = 0;
      return integer(fields, "channel", "PitchBend", out.channel);
    }
    return fail("unknown input `" + name + "`, expected one of ControlChange, NoteToGate, PitchBend");
  }

  bool transform(const Json& value, Transform& out) {
    if (!value.is_object()) return fail("a transform must be an object");
    const Json* tag = field(value, "tag", "a transform");
    if (tag == nullptr) return false;
    if (!tag->is_string()) return fail("`tag` of a transform must be a string");
    const std::string& name = tag->get_ref<const std::string&>();
    if (name == "GateToNumberSimple") {
      out = Transform::gateToNumberSimple();
      return true;
    }
    if (name == "NumberToGateThreshold") {
      // The argument is a placeholder that number() overwrites. On failure out stays partly set,
      // and the caller discards it.
      out = Transform::numberToGateThreshold(0.0);
      return number(value, "threshold", "NumberToGateThreshold", out.threshold);
    }
    if (name == "NumberRange") {
      out = Transform::numberRange(0.0, 1.0);
      return number(value, "min_value", "NumberRange", out.min_value) &&
             number(value, "max_value", "NumberRange", out.max_value);
    }
    return fail("unknown transform tag `" + name + "`, expected one of GateToNumberSimple, NumberToGateThreshold, NumberRange");
  }
};

// Builds the document from the parser's events and notes the first key met twice within one object. Events
// go straight to nlohmann's document builder: its callback form revisits every element of the enclosing array
// at the end of each object, which made a text of n transforms take time n squared.
class StrictDocumentBuilder {
 public:
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The document is filled in place through dom_, so it must outlive the builder.
  explicit StrictDocumentBuilder(Json& document) : dom_(document, /*allow_exceptions=*/false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const string_t& text) { return dom_.number_float(value, text); }
  bool string(string_t& value) { return dom_.string(value); }
  bool binary(binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) {
    // Each object gets its own key set, so a name used in an outer object may appear again in a
    // nested one.
    keysPerObject_.emplace_back();
    return dom_.start_object(size);
  }
  bool key(string_t& key) {
    // A repeat is only noted here and parsing goes on; parseStrict turns it into an error
    // afterwards.
    if (!keysPerObject_.empty() && !keysPerObject_.back().insert(key).second && duplicate_.empty()) duplicate_ = key;
    return dom_.key(key);
  }
  bool end_object() {
    if (!keysPerObject_.empty()) keysPerObject_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return dom_.start_array(size); }
  bool end_array() { return dom_.end_array(); }
  // Returning false stops the parse. The parser's position and wording are dropped, since
  // parseStrict gives its own message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  const std::string& duplicate() const { return duplicate_; }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  // One set for each object still open, the innermost last.
  std::vector<std::unordered_set<std::string>> keysPerObject_;
  std::string duplicate_;
};

// Parses strictly: one document, nothing after it, and no key twice within one object.
std::variant<Json, ReadError> parseStrict(std::string_view text) {
  Json document;
  StrictDocumentBuilder builder(document);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
  // Tested before the duplicate, so malformed text is reported as such even if a repeated key came
  // earlier.
  if (!parsed || document.is_discarded()) return ReadError{"the text is not one well-formed JSON value"};
  if (!builder.duplicate().empty()) return ReadError{"duplicate field `" + builder.duplicate() + "`"};
  return document;
}

}  // namespace

// Returns the values as written, without applying the MIDI limits. Unknown fields of the mapping
// are ignored, but all four read here must be present, including mapping_id.
std::variant<ReadMapping, ReadError> readMappingObject(std::string_view text) {
  auto parsed = parseStrict(text);
  if (auto* error = std::get_if<ReadError>(&parsed)) return *error;
  const Json& document = std::get<Json>(parsed);
  if (!document.is_object()) return ReadError{"a mapping must be a JSON object"};

  Reader reader;
  ReadMapping mapping;
  const Json* input = nullptr;
  const Json* transforms = nullptr;
  // The chain stops at the first failure, so the error names the first bad field in this order,
  // and neither pointer is used before it is known to be set.
  const bool ok = reader.integer(document, "address", "the mapping", mapping.address) &&
                  (input = reader.field(document, "input_handler", "the mapping")) != nullptr &&
                  reader.inputHandler(*input, mapping.input) &&
                  reader.integer(document, "mapping_id", "the mapping", mapping.mapping_id) &&
                  (transforms = reader.field(document, "transforms", "the mapping")) != nullptr &&
                  (transforms->is_array() || reader.fail("`transforms` must be an array"));
  if (!ok) return ReadError{reader.error};
  for (const Json& value : *transforms) {
    Transform transform;
    // One bad transform refuses the whole mapping; an empty array is accepted.
    if (!reader.transform(value, transform)) return ReadError{reader.error};
    mapping.transforms.push_back(transform);
  }
  return mapping;
}

// There are three outcomes: a ReadError for text that cannot be read, an empty optional when the
// input and transforms form no Output, or the mapping. The mapping_id in the text must be valid
// but is not passed on.
std::variant<std::optional<MappingAddressed>, ReadError> readMappingForAdding(std::string_view text) {
  auto read = readMappingObject(text);
  if (auto* error = std::get_if<ReadError>(&read)) return *error;
  ReadMapping& mapping = std::get<ReadMapping>(read);
  // Values too high are lowered, not refused: channel 200 becomes 15, and below, number 200
  // becomes 127. This must come before from_runtime, which builds the Output from the limited
  // input.
  mapping.input.channel = std::min<std::uint8_t>(mapping.input.channel, 15);
  mapping.input.number = std::min<std::uint8_t>(mapping.input.number, 127);
  auto output = Output::from_runtime(mapping.input, mapping.transforms);
  if (!output) return std::optional<MappingAddressed>{};
  return std::optional<MappingAddressed>{MappingAddressed{*output, mapping.address}};
}

std::string writeMappingObject(std::uint64_t identifier, const MappingRuntime& runtime) {
  return mappingJson(identifier, runtime).dump();
}

// The map is sorted by identifier, so the mappings are listed in ascending order. An empty map
// gives {"mappings":[]}.
std::string writeMappingsAdded(const std::map<std::uint64_t, MappingAddressed>& added) {
  Ordered mappings = Ordered::array();
  for (const auto& [identifier, mapping] : added) mappings.push_back(mappingJson(identifier, MappingRuntime::from(mapping)));
  Ordered message = Ordered::object();
  message["mappings"] = std::move(mappings);
  return message.dump();
}

// Identifiers 3 and 9 give {"mapping_ids":[3,9]}. They are written as full 64-bit integers, so a
// receiver that holds numbers as doubles loses exactness above 2^53.
std::string writeMappingsRemoved(const std::set<std::uint64_t>& removed) {
  Ordered ids = Ordered::array();
  for (std::uint64_t identifier : removed) ids.push_back(identifier);
  Ordered message = Ordered::object();
  message["mapping_ids"] = std::move(ids);
  return message.dump();
}

}  // namespace hzx::rc::json
