/*
 * Reads and writes settings archives, with a check between parsing and decoding. A file first
 * passes the existence and size tests, then is read whole and parsed into a tree of dictionaries
 * and arrays. That tree is searched for class names before UrbaCoder turns it into objects. A step
 * that fails before decoding gives null and a message in the error, while a missing file gives
 * null alone.
 */
#include "engine/model/remote_control/HZXRemoteControlCoder.h"

#include "engine/model/UrbaCoder.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/remote_control/QRVNControlMidiEndpointInfo.h"
#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNModelCoder.h"
#include "foundation/model/QRVNString.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// The classes a settings archive may name: its containers, plain values and the parts of the model record.
const std::set<std::string>& admittedClasses() {
    // Built once, on first use. A settings file that starts to hold another class needs its name
    // here, and another record type also needs the objectType test below to accept it.
    static const std::set<std::string> classes = {
        "NSSet", "NSMutableSet", "NSArray", "NSMutableArray", "NSDictionary", "NSMutableDictionary",
        "NSString", "NSMutableString", "NSNumber", "NSNull",
        "QRVNModelObjectStored", "QRVNModelInfo", "QRVNModelFeature",
    };
    return classes;
}

// The first class the tree names that a settings archive may not hold, or none.
std::optional<std::string> refusedClassIn(const QRVNObjectRef& tree) {
    // The walk goes depth first: a dictionary's own class name is judged before its values, and
    // the first refusal ends the search. A dictionary without a class name is not refused for
    // that, but its values are still searched. Plain values such as strings fall through and pass.
    if (const auto dictionary = qrvn_cast<QRVNDictionary>(tree)) {
        if (const auto className = qrvn_cast<QRVNString>(dictionary->objectForKey(UrbaCoder::kClassNameKey))) {
            if (!admittedClasses().count(className->value())) {
                return className->value();
            }
            // This class wraps model records of different types, so its name alone decides nothing
            // and objectType must match too. A type "Other" returns "Other"; a missing one returns
            // a phrase that fits into the caller's error sentence.
            if (className->value() == "QRVNModelObjectStored") {
                const auto type = qrvn_cast<QRVNString>(dictionary->objectForKey("objectType"));
                if (!type || type->value() != "QRVNControlMidiEndpointInfo") {
                    return type ? type->value() : std::string("a record without a type");
                }
            }
        }
        for (const QRVNDictionary::Entry& entry : dictionary->entries()) {
            if (auto refused = refusedClassIn(entry.second)) {
                return refused;
            }
        }
    } else if (const auto array = qrvn_cast<QRVNArray>(tree)) {
        for (const QRVNObjectRef& item : array->items()) {
            if (auto refused = refusedClassIn(item)) {
                return refused;
            }
        }
    }
    return std::nullopt;
}

} // namespace

bool HZXRemoteControlCoder::saveObject(const QRVNObjectRef& object, const std::filesystem::path& file, QRVNError* error) {
    return UrbaCoder::archiveRootObjectToFile(object, file, error);
}

QRVNObjectRef HZXRemoteControlCoder::unarchiveObjectFromData(const std::vector<std::uint8_t>& data, QRVNError* error) {
    // The record type is registered before decoding starts, and again on every read, so callers
    // need no set-up call.
    QRVNControlMidiEndpointInfo::registerForCoding();
    return QRVNModelCoder::unarchiveRootObjectFromData(
        data,
        [error](const std::vector<std::uint8_t>& bytes) -> QRVNObjectRef {
            UrbaPlistReader::Result parsed = UrbaPlistReader::parse(bytes.data(), bytes.size());
            if (!parsed.tree) {
                QRVNModelCoder::generalError(error, "The file is no property list: " + parsed.error);
                return nullptr;
            }
            // The check comes before the decoding call, so no object is made from a tree that
            // names a refused class.
            if (auto refused = refusedClassIn(parsed.tree)) {
                QRVNModelCoder::generalError(error, "The file names " + *refused + ", which a settings file does not hold.");
                return nullptr;
            }
            return UrbaCoder::unarchiveObjectWithPlistOrJSON(parsed.tree);
        },
        error);
}

QRVNObjectRef HZXRemoteControlCoder::unarchiveObjectFromFile(const std::filesystem::path& file, QRVNError* error) {
    std::error_code code;
    // The result is false both for a missing file and for a failed query. Only the failed query
    // sets the code, which is how the two are told apart.
    if (!std::filesystem::exists(file, code)) {
        if (code) {
            QRVNModelCoder::generalError(error, file.string() + ": " + code.message());
        }
        return nullptr;
    }
    // No settings file comes near the reader's bound; a larger one is not read into memory at all.
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    // A failed file_size returns the largest possible value, so the code is tested first and also
    // picks the message. A file of exactly the bound is still read.
    if (code || size > UrbaPlistReader::kMaxTextBytes) {
        QRVNModelCoder::generalError(error, file.string() + (code ? ": " + code.message() : std::string(" is too large to be a settings file.")));
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        QRVNModelCoder::generalError(error, file.string() + " cannot be opened.");
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        QRVNModelCoder::generalError(error, file.string() + " cannot be read.");
        return nullptr;
    }
    return unarchiveObjectFromData(data, error);
}
