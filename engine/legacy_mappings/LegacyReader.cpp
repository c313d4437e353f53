/*
 * Turns the bytes of a property list into a MappingSet in two stages: plist::parse builds a tree
 * of Value nodes, then root() descends it through one decoder function per record. Dictionary
 * records with fixed keys go through walkRecord, which pairs each key with its decoder step. Where
 * a tag selects the kind of record, tagOf reads it first and the same dictionary is then walked
 * again for its fields. The first mismatch throws a Fault that unwinds the whole descent, and
 * read_legacy_mappings_root turns it into an Error. The functions share no state beyond the tree,
 * which they only read.
 */
#include "engine/legacy_mappings/LegacyReader.h"

#include "engine/legacy_mappings/LegacyWriter.h"
#include "engine/legacy_mappings/PlistTree.h"

#include <array>
#include <limits>
#include <span>
#include <unordered_map>

namespace vexel_legacy_rc_mappings {
namespace {

using namespace format;
using namespace format::midi;
using format::qrvn_model::Feature;
using format::qrvn_model::UnknownClassBehavior;
using format::qrvn_model::UnsupportedFeatureBehavior;
using plist::Value;
using Type = plist::Value::Type;

// Carries the finished message from whichever decoder fails up to read_legacy_mappings_root, the
// one place here that catches it.
struct Fault {
  std::string text;
};

std::string describe(const Value& value) {
  switch (value.type) {
    case Type::Dictionary: return "map";
    case Type::Array: return "sequence";
    case Type::String: {
      // The limit counts bytes: a text of 61 bytes is quoted as its first 60 followed by three
      // dots.
      std::string text = value.text.size() <= 60 ? value.text : value.text.substr(0, 60) + "...";
      return "string \"" + text + "\"";
    }
    case Type::Data: return "byte array";
    case Type::Date: return "date";
    // Sign and magnitude are printed separately, so the whole range from -2^63 to 2^64 - 1 is
    // quoted without a narrowing cast.
    case Type::Integer: return "integer `" + std::string(value.negative ? "-" : "") + std::to_string(value.magnitude) + "`";
    case Type::Real: return "floating point `" + format_real(value.real) + "`";
    case Type::Boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
  }
  return "value";
}

// Never returns, which is why the decoders can test the type in one line and then read the
// matching member without an else branch.
[[noreturn]] void wrongKind(const Value& value, std::string_view expected) {
  throw Fault{"invalid type: " + describe(value) + ", expected " + std::string(expected)};
}
// Used when the type fits but the number does not, such as -1 where a u64 is expected.
[[noreturn]] void outOfRange(const Value& value, std::string_view expected) {
  throw Fault{"invalid value: " + describe(value) + ", expected " + std::string(expected)};
}
[[noreturn]] void missing(std::string_view key) { throw Fault{"missing field `" + std::string(key) + "`"}; }
[[noreturn]] void duplicate(std::string_view key) { throw Fault{"duplicate field `" + std::string(key) + "`"}; }

std::string text(const Value& value) {
  if (value.type != Type::String) wrongKind(value, "a string");
  return value.text;
}

std::uint64_t unsignedValue(const Value& value) {
  if (value.type != Type::Integer) wrongKind(value, "u64");
  // A document's "-0" still passes, because the parser clears the sign of a zero magnitude.
  if (value.negative) outOfRange(value, "u64");
  return value.magnitude;
}

std::int64_t signedValue(const Value& value) {
  if (value.type != Type::Integer) wrongKind(value, "i64");
  if (value.negative) {
    // The magnitude 2^63 has no positive int64 counterpart, so the cast and negation below cannot
    // produce it; the minimum is returned directly. Larger negative magnitudes do not arrive,
    // since the parser refuses them.
    if (value.magnitude == (std::uint64_t{1} << 63)) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(value.magnitude);
  }
  if (value.magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) outOfRange(value, "i64");
  return static_cast<std::int64_t>(value.magnitude);
}

// An integer element is accepted where a real is expected, so 1 and 1.0 decode alike. Integers
// above 2^53 may be rounded to the nearest double.
double doubleValue(const Value& value) {
  if (value.type == Type::Real) return value.real;
  if (value.type != Type::Integer) wrongKind(value, "f64");
  const double magnitude = static_cast<double>(value.magnitude);
  return value.negative ? -magnitude : magnitude;
}

// A behaviour: any integer, taken as signed, within 0 .. last.
std::int64_t behaviour(const Value& value, std::int64_t last) {
  if (value.type != Type::Integer) wrongKind(value, "i64");
  // Built from sign and magnitude rather than from an int64, so that even 2^64 - 1 is quoted
  // exactly in the fault.
  const std::string number = (value.negative ? "-" : "") + std::to_string(value.magnitude);
  // The sign has to be tested as well: -1 has magnitude 1 and would otherwise count as within
  // range.
  const bool inRange = !value.negative && value.magnitude <= static_cast<std::uint64_t>(last);
  if (!inRange) {
    // The wording knows two ranges, last == 1 and last == 2. Another value of `last` would need
    // its own text here.
    throw Fault{last == 1 ? "invalid value: " + number + ", expected 0 or 1"
                          : "invalid value: " + number + ", expected one of: 0, 1, 2"};
  }
  return static_cast<std::int64_t>(value.magnitude);
}

// Keeps order and repeats. An empty array gives an empty vector, and the first element that is not
// a string ends the read.
std::vector<std::string> texts(const Value& value) {
  if (value.type != Type::Array) wrongKind(value, "a sequence");
  std::vector<std::string> all;
  all.reserve(value.values.size());
  for (const Value& element : value.values) all.push_back(text(element));
  return all;
}

// Walks a record's dictionary in document order: each named key is decoded at once by
// `decode(index, value)`, a named key met twice is a duplicate, other keys (and `skipped`, the
// tags already consumed) are passed over; at the end the first named key not met is missing.
template <std::size_t N, class Decode>
void walkRecord(const Value& value, std::string_view record, const std::array<std::string_view, N>& names,
                Decode&& decode, std::span<const std::string_view> skipped = {}) {
  // `record` serves only as the expected kind in this message; field faults name the key alone.
  if (value.type != Type::Dictionary) wrongKind(value, record);
  std::array<bool, N> met{};
  for (std::size_t i = 0; i < value.keys.size(); ++i) {
    const std::string& key = value.keys[i];
    bool skip = false;
    for (std::string_view tag : skipped) skip = skip || key == tag;
    // Skipped keys are not checked for repeats here; tagOf has already done that for the tags the
    // callers pass.
    if (skip) continue;
    for (std::size_t k = 0; k < N; ++k) {
      if (key != names[k]) continue;
      // Tested before decoding, so a repeated key is reported as a duplicate whatever its second
      // value holds.
      if (met[k]) duplicate(key);
      met[k] = true;
      // keys and values are parallel vectors, so index i pairs them. The callback gets k, the
      // position in `names`, not the position in the document.
      decode(k, value.values[i]);
      break;
    }
  }
  // Runs after every present key has been decoded, so a bad value is reported in preference to an
  // absent field. If several are absent, the order of `names` decides: a record with neither
  // "$class" nor "name" reports "$class".
  for (std::size_t k = 0; k < N; ++k) {
    if (!met[k]) missing(names[k]);
  }
}

// The tag of a tagged record: the index of its text among `names`.
template <std::size_t N>
std::size_t tagOf(const Value& value, std::string_view record, std::string_view tagKey,
                  const std::array<std::string_view, N>& names) {
  if (value.type != Type::Dictionary) wrongKind(value, record);
  const Value* tag = nullptr;
  // The scan goes on after the tag is found, because only a full pass can detect a second one.
  for (std::size_t i = 0; i < value.keys.size(); ++i) {
    if (value.keys[i] != tagKey) continue;
    if (tag) duplicate(tagKey);
    tag = &value.values[i];
  }
  if (!tag) missing(tagKey);
  const std::string found = text(*tag);
  for (std::size_t k = 0; k < N; ++k) {
    // Callers switch on this index, so the order of their `names` array and their case labels must
    // change together.
    if (found == names[k]) return k;
  }
  std::string expected;
  // Two choices are joined with "or"; other counts give a comma-separated list, for example "one
  // of `x`, `y`, `z`".
  if (N == 2) {
    expected = "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    expected = "one of ";
    for (std::size_t k = 0; k < N; ++k) expected += (k ? ", `" : "`") + std::string(names[k]) + "`";
  }
  throw Fault{"unknown variant `" + found + "`, expected " + expected};
}

// Decodes a set whose members are plain strings. Unlike a repeated "$class", a repeated member is
// no fault.
foundation::NSSet<std::string> textSet(const Value& value) {
  if (value.type != Type::Dictionary) wrongKind(value, "NSSet");
  foundation::NSSet<std::string> set;
  bool hasClass = false;
  // Maps a key to its index in entries. An index stays valid while the vector grows, where a
  // pointer to an entry might not.
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < value.keys.size(); ++i) {
    const std::string& key = value.keys[i];
    if (key == "$class") {
      if (hasClass) duplicate(key);
      hasClass = true;
      set.class_name.value = text(value.values[i]);
      continue;
    }
    std::string member = text(value.values[i]);
    // The size before the append is the index the new entry will get. If the key is known,
    // try_emplace leaves the stored index alone: keys a, b, a give entries a, b, with a holding
    // the third value.
    auto [position, fresh] = positions.try_emplace(key, set.members.entries.size());
    if (fresh) {
      set.members.entries.emplace_back(key, std::move(member));
    } else {
      set.members.entries[position->second].second = std::move(member);
    }
  }
  // An empty dictionary ends here, while one holding only "$class" is a valid set without members.
  if (!hasClass) missing("$class");
  return set;
}

Feature feature(const Value& value) {
  Feature result;
  static constexpr std::array<std::string_view, 4> names{"$class", "name", "properties", "unsupportedBehavior"};
  // The case labels follow the positions in `names`; inserting a name in the middle shifts the
  // ones after it.
  walkRecord(value, "Feature", names, [&](std::size_t k, const Value& v) {
    switch (k) {
      case 0: result.class_name.value = text(v); break;
      case 1: result.name = text(v); break;
      case 2: result.properties = textSet(v); break;
      // The upper bound of 2 passed to behaviour() is what limits the numbers that reach this
      // cast. The writer casts the enum back to the same number.
      case 3: result.unsupported_behavior = static_cast<UnsupportedFeatureBehavior>(behaviour(v, 2)); break;
    }
  });
  return result;
}

Info info(const Value& value) {
  Info result;
  static constexpr std::array<std::string_view, 4> names{"$class", "features", "unknownClassBehavior", "versionNumber"};
  walkRecord(value, "Info", names, [&](std::size_t k, const Value& v) {
    switch (k) {
      case 0: result.class_name.value = text(v); break;
      case 1: {
        // A plain map rather than a set: no "$class" is required, and each key, whatever its text,
        // is taken as a feature's name.
        if (v.type != Type::Dictionary) wrongKind(v, "a map");
        std::unordered_map<std::string, std::size_t> positions;
        for (std::size_t i = 0; i < v.keys.size(); ++i) {
          // Decoded before the key is looked up, so each occurrence of a repeated name must be
          // valid even though only the last one is kept.
          Feature decoded = feature(v.values[i]);
          auto [position, fresh] = positions.try_emplace(v.keys[i], result.features.entries.size());
          if (fresh) {
            result.features.entries.emplace_back(v.keys[i], std::move(decoded));
          } else {
            result.features.entries[position->second].second = std::move(decoded);
          }
        }
        break;
      }
      // This behaviour has two values where a feature's has three, hence the bound of 1.
      case 2: result.unknown_class_behavior = static_cast<UnknownClassBehavior>(behaviour(v, 1)); break;
      case 3: result.version_number = signedValue(v); break;
    }
  });
  return result;
}

// The class name and object type are stored as found, so the writer can put back the same texts.
Address address(const Value& value) {
  Address result;
  static constexpr std::array<std::string_view, 4> names{"$class", "featureProperties", "modelInfo", "objectType"};
  walkRecord(value, "Address", names, [&](std::size_t k, const Value& v) {
    switch (k) {
      case 0: result.class_name.value = text(v); break;
      case 1: {
        // The nested dictionary is a record of its own, so an absent "components" is a fault,
        // while an empty array is accepted.
        static constexpr std::array<std::string_view, 1> properties{"components"};
        walkRecord(v, "AddressFeatureProperties", properties,
                   [&](std::size_t, const Value& c) { result.feature_properties.components = texts(c); });
        break;
      }
      case 2: result.model_info = info(v); break;
      case 3: result.object_type.value = text(v); break;
    }
  });
  return result;
}

constexpr std::string_view kObjectType = "objectType";
constexpr std::string_view kClass = "$class";

// The kinds of input share their outer fields and differ in featureProperties, whose keys are
// picked at compile time from the Properties type. Called from input() once the tag has been read.
template <class Properties>
InputRecord<Properties> inputRecord(const Value& value, std::string_view record, std::string_view propertiesName) {
  InputRecord<Properties> result;
  static constexpr std::array<std::string_view, 3> names{"$class", "featureProperties", "modelInfo"};
  // The tag's text is not stored in the result. The variant alternative that input() returns
  // stands for it, and the writer derives the text from that.
  static constexpr std::array<std::string_view, 1> skipped{kObjectType};
  walkRecord(
      value, record, names,
      [&](std::size_t k, const Value& v) {
        switch (k) {
          case 0: result.class_name.value = text(v); break;
          case 1: {
            Properties& p = result.feature_properties;
            // In each branch "channel" comes first in `keys`, so index 0 is the channel and index
            // 1 the field specific to the kind. No numeric range beyond u64 is enforced here.
            if constexpr (std::is_same_v<Properties, InputCCFeatureProperties>) {
              static constexpr std::array<std::string_view, 2> keys{"channel", "controller"};
              walkRecord(v, propertiesName, keys, [&](std::size_t i, const Value& n) {
                (i == 0 ? p.channel : p.controller) = unsignedValue(n);
              });
            } else if constexpr (std::is_same_v<Properties, InputNTGFeatureProperties>) {
              static constexpr std::array<std::string_view, 2> keys{"channel", "note"};
              walkRecord(v, propertiesName, keys,
                         [&](std::size_t i, const Value& n) { (i == 0 ? p.channel : p.note) = unsignedValue(n); });
            } else {
              // Only the channel is named, so a "note" or "controller" found in this kind is
              // passed over.
              static constexpr std::array<std::string_view, 1> keys{"channel"};
              walkRecord(v, propertiesName, keys, [&](std::size_t, const Value& n) { p.channel = unsignedValue(n); });
            }
            break;
          }
          case 2: result.model_info = info(v); break;
        }
      },
      skipped);
  return result;
}

// The tag must be read before the fields because it decides which properties are required; an
// unknown tag therefore faults before any other field is examined.
Input input(const Value& value) {
  static constexpr std::array<std::string_view, 3> kinds{"QRVNControlInputMidiCC", "QRVNControlInputMidiPitchBend",
                                                         "QRVNControlInputMidiNoteGate"};
  // The default branch stands for index 2, the last of `kinds`. A further kind needs its own case,
  // or it would be decoded as a note gate.
  switch (tagOf(value, "Input", kObjectType, kinds)) {
    case 0: return inputRecord<InputCCFeatureProperties>(value, "InputCC", "InputCCFeatureProperties");
    case 1: return inputRecord<InputPBFeatureProperties>(value, "InputPB", "InputPBFeatureProperties");
    default: return inputRecord<InputNTGFeatureProperties>(value, "InputNTG", "InputNTGFeatureProperties");
  }
}

// Whether a nullable holds its record: its "$class" tag is "QRVNModelObjectStored", not "NSNull".
bool isStored(const Value& value, std::string_view record) {
  // The stored tag is first, which is what the comparison with 0 relies on.
  static constexpr std::array<std::string_view, 2> tags{"QRVNModelObjectStored", "NSNull"};
  return tagOf(value, record, kClass, tags) == 0;
}

foundation::Nullable<OutputScalar> output(const Value& value) {
  // An absent output returns at once, so other keys beside the "NSNull" tag are not looked at.
  if (!isStored(value, "Nullable")) return std::nullopt;
  OutputScalar result;
  // Here "objectType" is an ordinary required field kept as text, unlike in an input, where it
  // selects the kind. The tag "$class" is the one not stored.
  static constexpr std::array<std::string_view, 3> names{"featureProperties", "modelInfo", "objectType"};
  static constexpr std::array<std::string_view, 1> skipped{kClass};
  walkRecord(
      value, "OutputScalar", names,
      [&](std::size_t k, const Value& v) {
        switch (k) {
          case 0: {
            static constexpr std::array<std::string_view, 2> keys{"maxValue", "minValue"};
            // Index 0 is the maximum, following the order of `keys`. The two limits are not
            // compared with each other.
            walkRecord(v, "OutputScalarFeatureProperties", keys, [&](std::size_t i, const Value& n) {
              (i == 0 ? result.feature_properties.max_value : result.feature_properties.min_value) = doubleValue(n);
            });
            break;
          }
          case 1: result.model_info = info(v); break;
          case 2: result.object_type.value = text(v); break;
        }
      },
      skipped);
  return result;
}

// Two tags are read in turn: "$class" decides whether there is a transform, then "objectType"
// decides which kind. The second is required only when the first says stored.
foundation::Nullable<Transform> transform(const Value& value) {
  if (!isStored(value, "Nullable")) return std::nullopt;
  static constexpr std::array<std::string_view, 2> kinds{"QRVNControlTransformSlew", "QRVNControlTransformThreshold"};
  static constexpr std::array<std::string_view, 2> skipped{kClass, kObjectType};
  if (tagOf(value, "Transform", kObjectType, kinds) == 0) {
    TransformSlew slew;
    // "featureProperties" is not named for a slew, so it may be absent and its content is dropped.
    // The writer puts an empty dictionary in its place.
    static constexpr std::array<std::string_view, 1> names{"modelInfo"};
    walkRecord(value, "TransformSlew", names, [&](std::size_t, const Value& v) { slew.model_info = info(v); }, skipped);
    return Transform{std::move(slew)};
  }
  TransformThreshold threshold;
  static constexpr std::array<std::string_view, 2> names{"featureProperties", "modelInfo"};
  walkRecord(
      value, "TransformThreshold", names,
      [&](std::size_t k, const Value& v) {
        // Index 1 is "modelInfo"; whatever falls past this branch is index 0, "featureProperties".
        if (k == 1) {
          threshold.model_info = info(v);
          return;
        }
        static constexpr std::array<std::string_view, 1> keys{"threshold"};
        walkRecord(v, "TransformThresholdFeatureProperties", keys,
                   [&](std::size_t, const Value& n) { threshold.feature_properties.threshold = doubleValue(n); });
      },
      skipped);
  return Transform{std::move(threshold)};
}

// Ties the other decoders together: one mapping holds an address, an input, an optional output and
// an optional transform, all four keys being required even when the value is "NSNull".
MappingMidi mapping(const Value& value) {
  MappingMidi result;
  static constexpr std::array<std::string_view, 4> names{"$class", "featureProperties", "modelInfo", "objectType"};
  walkRecord(value, "MappingMidi", names, [&](std::size_t k, const Value& v) {
    switch (k) {
      case 0: result.class_name.value = text(v); break;
      case 1: {
        MappingFeatureProperties& p = result.feature_properties;
        static constexpr std::array<std::string_view, 4> keys{"address", "input", "output", "transform"};
        // Each part is decoded as its key is met, so with several bad parts the document's order
        // decides which one is reported.
        walkRecord(v, "MappingFeatureProperties", keys, [&](std::size_t i, const Value& f) {
          switch (i) {
            case 0: p.address = address(f); break;
            case 1: p.input = input(f); break;
            case 2: p.output = output(f); break;
            case 3: p.transform = transform(f); break;
          }
        });
        break;
      }
      case 2: result.model_info = info(v); break;
      case 3: result.object_type.value = text(v); break;
    }
  });
  return result;
}

// Has the same set shape as textSet but works in two passes: "$class" is settled over the whole
// dictionary before any mapping is decoded. An absent or repeated "$class" is thus reported even
// when a mapping is faulty too.
MappingSet root(const Value& value) {
  if (value.type != Type::Dictionary) wrongKind(value, "NSSet");
  MappingSet set;
  bool hasClass = false;
  std::vector<std::size_t> members;  // indices into the dictionary, in document order
  for (std::size_t i = 0; i < value.keys.size(); ++i) {
    if (value.keys[i] != kClass) {
      members.push_back(i);
      continue;
    }
    if (hasClass) duplicate(kClass);
    hasClass = true;
    set.class_name.value = text(value.values[i]);
  }
  if (!hasClass) missing(kClass);
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i : members) {
    // A mapping that a later one with the same key will replace must still decode without a fault.
    MappingMidi decoded = mapping(value.values[i]);
    auto [position, fresh] = positions.try_emplace(value.keys[i], set.members.entries.size());
    if (fresh) {
      set.members.entries.emplace_back(value.keys[i], std::move(decoded));
    } else {
      set.members.entries[position->second].second = std::move(decoded);
    }
  }
  return set;
}

}  // namespace

std::variant<MappingSet, Error> read_legacy_mappings_root(std::string_view bytes) {
  auto parsed = plist::parse(bytes);
  // The string alternative is the parser's failure message, which already holds the line and
  // column; faults from the decoders below carry no position.
  if (auto* fault = std::get_if<std::string>(&parsed)) return Error::propertyList(std::move(*fault));
  // Only Fault is translated into an Error; other exceptions, such as a failed allocation, pass
  // through to the caller.
  try {
    return root(std::get<Value>(parsed));
  } catch (const Fault& fault) {
    return Error::propertyList(fault.text);
  }
}

}  // namespace vexel_legacy_rc_mappings
