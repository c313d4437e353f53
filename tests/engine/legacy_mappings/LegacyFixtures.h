// Small documents of the legacy mapping file for reader tests, written compactly (no layout):
// each helper gives one record's XML, with the parts a test varies as arguments.
#pragma once

#include <string>
#include <vector>

namespace legacy_test {

// The text goes in as it stands: a caller who needs & or < as content must pass it already
// escaped.
inline std::string str(const std::string& text) { return "<string>" + text + "</string>"; }
inline std::string key(const std::string& name) { return "<key>" + name + "</key>"; }
// Takes text, not a number, so a test can also write an integer that is out of range or malformed.
inline std::string integer(const std::string& value) { return "<integer>" + value + "</integer>"; }
inline std::string dict(const std::string& body) { return "<dict>" + body + "</dict>"; }

// Each argument is the value's XML.
inline std::string info(const std::string& unknownClassBehavior = integer("1"), const std::string& features = "<dict/>",
                        const std::string& versionNumber = integer("1")) {
  return dict(key("$class") + str("QRVNModelInfo") + key("features") + features + key("unknownClassBehavior") +
              unknownClassBehavior + key("versionNumber") + versionNumber);
}

// Takes the bare number and wraps it itself, unlike info(), whose arguments are finished XML. The
// property set has one member, "channel", under the numbered key form that the root set uses too.
inline std::string feature(const std::string& unsupportedBehavior) {
  return dict(key("$class") + str("QRVNModelFeature") + key("name") + str("_codedProperties") + key("properties") +
              dict(key("$class") + str("NSMutableSet") + key("NS.object.0") + str("channel")) +
              key("unsupportedBehavior") + integer(unsupportedBehavior));
}

// An empty list gives an empty array, not a missing key. The model info here has
// unknownClassBehavior 0, where the other records use the default 1.
inline std::string address(const std::vector<std::string>& components = {"synth", "mixer", "controlA", "set"}) {
  std::string array = "<array>";
  for (const auto& c : components) array += str(c);
  array += "</array>";
  return dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
              dict(key("components") + array) + key("modelInfo") + info(integer("0")) + key("objectType") +
              str("QRVNControlAddress"));
}

// The objectType comes first here, even before "$class", while inputNote puts it last. Between
// them, a reader has to find the type wherever it stands. Channel and controller are XML, so a
// test can pass a value of the wrong type, and objectType can name an unknown class.
inline std::string inputCC(const std::string& channel = integer("1"), const std::string& controller = integer("7"),
                           const std::string& objectType = "QRVNControlInputMidiCC") {
  return dict(key("objectType") + str(objectType) + key("$class") + str("QRVNModelObjectStored") +
              key("featureProperties") + dict(key("channel") + channel + key("controller") + controller) +
              key("modelInfo") + info());
}

// The properties come before the tag that says how to read them, so a reader must keep them until
// it has seen objectType. Both arguments are bare numbers.
inline std::string inputNote(const std::string& channel, const std::string& note) {
  return dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
              dict(key("channel") + integer(channel) + key("note") + integer(note)) + key("modelInfo") + info() +
              key("objectType") + str("QRVNControlInputMidiNoteGate"));  // the tag last
}

// An absent value is written as a record of class NSNull, with its key still present. mapping()
// uses it as the default transform.
inline std::string null() { return dict(key("$class") + str("NSNull")); }

// The maximum comes before the minimum, in the arguments as in the XML: output("<real>0.8</real>",
// "<real>0.2</real>") is the range 0.2 to 0.8.
inline std::string output(const std::string& maxValue = "<real>1</real>", const std::string& minValue = "<real>0</real>") {
  return dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
              dict(key("maxValue") + maxValue + key("minValue") + minValue) + key("modelInfo") + info() +
              key("objectType") + str("QRVNControlOutputScalar"));
}

// A slew has no properties, but the empty dictionary is still written.
inline std::string slew() {
  return dict(key("$class") + str("QRVNModelObjectStored") + key("objectType") + str("QRVNControlTransformSlew") +
              key("featureProperties") + "<dict/>" + key("modelInfo") + info());
}

inline std::string threshold(const std::string& value = "<real>0.5</real>") {
  return dict(key("$class") + str("QRVNModelObjectStored") + key("objectType") + str("QRVNControlTransformThreshold") +
              key("featureProperties") + dict(key("threshold") + value) + key("modelInfo") + info());
}

// The arguments are ordered by how often a test varies them being of use, not by their place in
// the XML, where the address comes first. `extra` lands at the end of the outer dictionary, after
// objectType, so a test can add an unknown or repeated key there.
inline std::string mapping(const std::string& input = inputCC(), const std::string& out = output(),
                           const std::string& transform = null(), const std::string& addr = address(),
                           const std::string& extra = "") {
  return dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
              dict(key("address") + addr + key("input") + input + key("output") + out + key("transform") + transform) +
              key("modelInfo") + info() + key("objectType") + str("QRVNControlMappingMidi") + extra);
}

// A mapping whose own model info is `modelInfo`.
inline std::string mappingWithInfo(const std::string& modelInfo) {
  // Everything except the model info has its default, so a reader's different result can come from
  // nothing else.
  return dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
              dict(key("address") + address() + key("input") + inputCC() + key("output") + output() + key("transform") +
                   null()) +
              key("modelInfo") + modelInfo + key("objectType") + str("QRVNControlMappingMidi"));
}

// rootBody is the inside of the root dictionary, that is keys with their values and no surrounding
// <dict>.
inline std::string document(const std::string& rootBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + dict(rootBody) + "</plist>";
}

// A root set: "$class" "NSSet" and the members under their keys, in the order given.
inline std::string set(const std::vector<std::pair<std::string, std::string>>& members) {
  // The members are a vector of pairs, not a map, so repeated and unsorted keys reach the reader
  // as written. For example, set({{"NS.object.0", mapping()}}) is a file with one mapping.
  std::string body = key("$class") + str("NSSet");
  for (const auto& [k, v] : members) body += key(k) + v;
  return document(body);
}

}  // namespace legacy_test
