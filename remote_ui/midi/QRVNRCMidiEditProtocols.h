#pragma once
// What the mapping editor's parts tell the page: the header's Back and Remove, and the mapping view's
// input-type choice, finished field edits and the duplicate alert's answers. GUI thread.

#include <cstdint>

class QRVNRCMidiEditHeaderViewDelegate {
public:
    virtual ~QRVNRCMidiEditHeaderViewDelegate() = default;
    virtual void endEditing() = 0;
    virtual void removeMapping() = 0;
};

class QRVNRCMidiEditMappingController {
public:
    virtual ~QRVNRCMidiEditMappingController() = default;
    virtual void mappingEditViewInputTypeChanged(std::uint8_t inputType) = 0;
    virtual void mappingEditViewFieldChanged() = 0;
    virtual void mappingEditDuplicatesViewHandleDeleteThisMapping() = 0;
    virtual void mappingEditDuplicatesViewHandleDeleteOtherMappings() = 0;
};
