#pragma once
// The archiver of the remote-control settings files: XML property lists written atomically by UrbaCoder. Reading
// admits only what such a file holds: the MIDI endpoint record (QRVNControlMidiEndpointInfo in the model-record
// form), sets of them and plain values; an archive naming any other class reads as nothing, with an error.
// Thread: any; every call is independent.

#include "foundation/model/QRVNError.h"
#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <filesystem>
#include <vector>

class HZXRemoteControlCoder {
public:
    // Writes the object's archive atomically (the old file stays whole on failure); false with the error filled.
    static bool saveObject(const QRVNObjectRef& object, const std::filesystem::path& file, QRVNError* error = nullptr);
    // The root object of the file; none when the file does not exist (the error untouched) or does not read
    // (the error filled).
    static QRVNObjectRef unarchiveObjectFromFile(const std::filesystem::path& file, QRVNError* error = nullptr);
    static QRVNObjectRef unarchiveObjectFromData(const std::vector<std::uint8_t>& data, QRVNError* error = nullptr);
};
