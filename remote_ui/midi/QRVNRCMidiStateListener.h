#pragma once
// Hears the mapping editor open and close (the engine bridge stops MIDI learn while it is open). GUI thread.

class QRVNRCMidiStateListener {
public:
    virtual ~QRVNRCMidiStateListener() = default;
    virtual void beganEditingMidiMapping() = 0;
    virtual void stoppedEditingMidiMapping() = 0;
};
