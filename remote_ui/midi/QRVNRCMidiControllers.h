#pragma once
// What the MIDI views call back: the editor's buttons and edits, the overlays' clicks, the rows' clicks,
// the source filter, and the engine bridge's direct recreation of a mapping with another input type.
// GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditViewUpdate.h"
#include "remote_ui/rc/QRVNRCCollectionId.h"

#include <cstdint>

class QRVNRCMidiEditController {
public:
    virtual ~QRVNRCMidiEditController() = default;
    virtual void editingBackButtonPressed() = 0;
    virtual void editingRemoveButtonPressed() = 0;
    virtual void editingRemoveDuplicatesPressed() = 0;
    virtual void editingMappingEdited(const QRVNRCMidiEditViewUpdate& update) = 0;
};

class QRVNRCMidiUIController : public QRVNRCMidiEditController {
public:
    virtual void beginEditingWithAddress(std::uint16_t address) = 0;
};

class QRVNRCMidiOverlayController {
public:
    virtual ~QRVNRCMidiOverlayController() = default;
    virtual void overlayForCollectionWasSelected(const QRVNRCCollectionIdRef& id) = 0;
};

class QRVNRCMidiTargetController {
public:
    virtual ~QRVNRCMidiTargetController() = default;
    virtual void targetViewWasClicked(std::uint16_t address) = 0;
};

class QRVNRCMidiFilterController {
public:
    virtual ~QRVNRCMidiFilterController() = default;
    virtual void midiSourceSelected(std::int32_t endpointId) = 0;
    virtual void midiSourceDeselected(std::int32_t endpointId) = 0;
};

class QRVNRCMidiBrowseController : public QRVNRCMidiTargetController, public QRVNRCMidiFilterController {};

class QRVNRCMidiEditControllerDirect {
public:
    virtual ~QRVNRCMidiEditControllerDirect() = default;
    virtual void recreateMappingForAddress(std::uint16_t address, std::uint8_t inputType) = 0;
};

class QRVNRCMidiController : public QRVNRCMidiEditControllerDirect {};
