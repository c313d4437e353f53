// The writer of the legacy mapping file: one UTF-8 XML property-list document.
//
//   <?xml version="1.0" encoding="UTF-8"?>                                line 1
//   <!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
//   <plist version="1.0">                                                 line 3
//   <dict>                       the root set: "$class" "NSSet", then "NS.object.0", "NS.object.1", ...
//   	<key>$class</key>          every element on a line of its own, one more tab per level of nesting
//   	...
//   </dict>
//   </plist>                     no line feed after it
//
// Each record's keys come in a fixed order (see write order in LegacyWriter.cpp): a mapping as
// "$class", "featureProperties", "modelInfo", "objectType"; its feature properties as "address",
// "input", "output", "transform"; an input as "objectType", "$class", "featureProperties",
// "modelInfo"; a present output as "$class", "featureProperties", "modelInfo", "objectType"; a
// present transform as "$class", "objectType", "featureProperties", "modelInfo"; an absent output
// or transform as a dictionary holding only "$class" "NSNull". Texts are escaped; integers are
// decimal; a real is the shortest decimal text that reads back as the same double, never with an
// exponent ("1", "0.5", "0"); an empty dictionary or array is one empty element ("<dict/>").
#pragma once

#include "engine/legacy_mappings/LegacyError.h"
#include "engine/legacy_mappings/LegacyModel.h"

#include <string>
#include <variant>

namespace vexel_legacy_rc_mappings {

// The whole document, or a property-list error for a text that XML cannot hold (a control
// character other than tab, line feed and carriage return).
std::variant<std::string, Error> write_legacy_mappings_document(const format::midi::MappingSet& root);

// The real as written ("1", "0.5", "0.1"); non-finite values as "nan", "+infinity", "-infinity".
std::string format_real(double value);

}  // namespace vexel_legacy_rc_mappings
