// The records of the legacy mapping file: a set of stored mapping objects shaped like model-object
// records (class, feature properties, model info, object type), with nested records of the same
// kind for each mapping's address, input, output and transform. Plain values; any thread.
//
// Sets and the "features" dictionary are insertion-ordered maps: a key inserted again replaces the
// value in its old position. Set members are keyed "NS.object.<n>", n counted from 0 in list order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vexel_legacy_rc_mappings::format {

struct ClassName {
  std::string value;
  friend bool operator==(const ClassName&, const ClassName&) = default;
};
struct ObjectType {
  std::string value;
  friend bool operator==(const ObjectType&, const ObjectType&) = default;
};

// An insertion-ordered map from text keys.
template <class T>
struct OrderedMap {
  std::vector<std::pair<std::string, T>> entries;

  void insert(std::string key, T value) {
    for (auto& entry : entries) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    }
    entries.emplace_back(std::move(key), std::move(value));
  }
  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;
};

std::string memberKey(std::size_t position);  // "NS.object.<position>"

namespace foundation {

template <class T>
struct NSSet {
  ClassName class_name;
  OrderedMap<T> members;

  // "$class" "NSMutableSet", one member per text in list order.
  static NSSet new_mutable(std::initializer_list<std::string_view> texts)
    requires std::is_same_v<T, std::string>
  {
    NSSet set{{"NSMutableSet"}, {}};
    for (std::string_view text : texts) set.members.insert(memberKey(set.members.entries.size()), std::string(text));
    return set;
  }
  friend bool operator==(const NSSet&, const NSSet&) = default;
};

// Absent is written as a dictionary holding only "$class" "NSNull".
template <class T>
using Nullable = std::optional<T>;

}  // namespace foundation

namespace qrvn_model {

using FeatureName = std::string;

// 0 fail on an unrecognised class, 1 use a placeholder.
enum class UnknownClassBehavior : std::int64_t { Fail = 0, Placeholder = 1 };
// 0 ignore and keep, 1 placeholder, 2 fail.
enum class UnsupportedFeatureBehavior : std::int64_t { IgnoreAndKeep = 0, Placeholder = 1, Fail = 2 };

struct Feature {
  ClassName class_name{"QRVNModelFeature"};
  std::string name;
  foundation::NSSet<std::string> properties;
  UnsupportedFeatureBehavior unsupported_behavior = UnsupportedFeatureBehavior::IgnoreAndKeep;
  friend bool operator==(const Feature&, const Feature&) = default;
};

struct Info {
  ClassName class_name{"QRVNModelInfo"};
  OrderedMap<Feature> features;
  UnknownClassBehavior unknown_class_behavior = UnknownClassBehavior::Placeholder;
  std::int64_t version_number = 1;

  // Placeholder behaviour, version 1 and the one feature "_codedProperties" listing `names`.
  static Info placeholder_and_coded(std::initializer_list<std::string_view> names);
  // The one feature "_codedProperties" listing `names`, with the given behaviour.
  static Info coded(UnknownClassBehavior behavior, std::initializer_list<std::string_view> names);
  // Inserts under the feature's name, replacing an entry of that name in place.
  void push_feature(Feature feature);
  friend bool operator==(const Info&, const Info&) = default;
};

}  // namespace qrvn_model

namespace midi {

using qrvn_model::Info;

struct AddressFeatureProperties {
  std::vector<std::string> components;
  friend bool operator==(const AddressFeatureProperties&, const AddressFeatureProperties&) = default;
};
struct Address {
  ClassName class_name{"QRVNModelObjectStored"};
  AddressFeatureProperties feature_properties;
  Info model_info;
  ObjectType object_type{"QRVNControlAddress"};
  friend bool operator==(const Address&, const Address&) = default;
};

// Channels as the file counts them (1 to 16 when written); controller and note 0 to 127 when
// written. The reader applies no MIDI range.
struct InputCCFeatureProperties {
  std::uint64_t channel = 1;
  std::uint64_t controller = 0;
  friend bool operator==(const InputCCFeatureProperties&, const InputCCFeatureProperties&) = default;
};
struct InputPBFeatureProperties {
  std::uint64_t channel = 1;
  friend bool operator==(const InputPBFeatureProperties&, const InputPBFeatureProperties&) = default;
};
struct InputNTGFeatureProperties {
  std::uint64_t channel = 1;
  std::uint64_t note = 0;
  friend bool operator==(const InputNTGFeatureProperties&, const InputNTGFeatureProperties&) = default;
};

template <class Properties>
struct InputRecord {
  ClassName class_name{"QRVNModelObjectStored"};
  Properties feature_properties;
  Info model_info;
  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};
using InputCC = InputRecord<InputCCFeatureProperties>;   // "QRVNControlInputMidiCC"
using InputPB = InputRecord<InputPBFeatureProperties>;   // "QRVNControlInputMidiPitchBend"
using InputNTG = InputRecord<InputNTGFeatureProperties>; // "QRVNControlInputMidiNoteGate"
// Tagged by its "objectType".
using Input = std::variant<InputCC, InputPB, InputNTG>;

struct OutputScalarFeatureProperties {
  double max_value = 1.0;
  double min_value = 0.0;
  friend bool operator==(const OutputScalarFeatureProperties&, const OutputScalarFeatureProperties&) = default;
};
struct OutputScalar {
  OutputScalarFeatureProperties feature_properties;
  Info model_info;
  ObjectType object_type{"QRVNControlOutputScalar"};
  friend bool operator==(const OutputScalar&, const OutputScalar&) = default;
};

// Its "featureProperties" is an empty dictionary; its model info has no feature.
struct TransformSlew {
  Info model_info;
  friend bool operator==(const TransformSlew&, const TransformSlew&) = default;
};
struct TransformThresholdFeatureProperties {
  double threshold = 0.5;
  friend bool operator==(const TransformThresholdFeatureProperties&, const TransformThresholdFeatureProperties&) = default;
};
struct TransformThreshold {
  TransformThresholdFeatureProperties feature_properties;
  Info model_info;
  friend bool operator==(const TransformThreshold&, const TransformThreshold&) = default;
};
// Tagged by its "objectType": "QRVNControlTransformSlew" or "QRVNControlTransformThreshold".
using Transform = std::variant<TransformSlew, TransformThreshold>;

struct MappingFeatureProperties {
  Address address;
  Input input;
  foundation::Nullable<OutputScalar> output;
  foundation::Nullable<Transform> transform;
  friend bool operator==(const MappingFeatureProperties&, const MappingFeatureProperties&) = default;
};

struct MappingMidi {
  ClassName class_name{"QRVNModelObjectStored"};
  MappingFeatureProperties feature_properties;
  Info model_info;
  ObjectType object_type{"QRVNControlMappingMidi"};
  friend bool operator==(const MappingMidi&, const MappingMidi&) = default;
};

// The root of the file: "$class" "NSSet" when written.
using MappingSet = foundation::NSSet<MappingMidi>;

// The model infos the writer attaches to each kind of record.
Info mappingInfo();        // coded "input", "output", "transform", "address"; placeholder
Info addressInfo();        // coded "components"; fail on an unknown class
Info slewInfo();           // no feature; placeholder

}  // namespace midi
}  // namespace vexel_legacy_rc_mappings::format
