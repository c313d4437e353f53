/*
 * Builds the member keys and model infos attached to stored records, with the fixed parts coming
 * from the defaults in the structs.
 */
#include "engine/legacy_mappings/LegacyModel.h"

namespace vexel_legacy_rc_mappings::format {

std::string memberKey(std::size_t position) { return "NS.object." + std::to_string(position); }

namespace qrvn_model {

// Sets only the behaviour and the one feature; class names and version 1 stay at their defaults.
Info Info::coded(UnknownClassBehavior behavior, std::initializer_list<std::string_view> names) {
  Info info;
  info.unknown_class_behavior = behavior;
  Feature feature;
  feature.name = "_codedProperties";
  feature.properties = foundation::NSSet<std::string>::new_mutable(names);
  info.push_feature(std::move(feature));
  return info;
}

Info Info::placeholder_and_coded(std::initializer_list<std::string_view> names) {
  return coded(UnknownClassBehavior::Placeholder, names);
}

void Info::push_feature(Feature feature) {
  // Copied first, because the feature is moved in the same call and argument order is not fixed.
  std::string name = feature.name;
  features.insert(std::move(name), std::move(feature));
}

}  // namespace qrvn_model

namespace midi {

Info mappingInfo() {
  return Info::coded(qrvn_model::UnknownClassBehavior::Placeholder, {"input", "output", "transform", "address"});
}
Info addressInfo() { return Info::coded(qrvn_model::UnknownClassBehavior::Fail, {"components"}); }
// The default already means placeholder behaviour with no feature.
Info slewInfo() { return Info{}; }

}  // namespace midi
}  // namespace vexel_legacy_rc_mappings::format
