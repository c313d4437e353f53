#pragma once
// Feature switches of the MIDI views, read when a view is built. The learn group of the sources header
// stays off: nothing in the system turns it on. GUI thread.

// True: the sources header carries a "Learn:" label, an LED and an On/Off choice (which trigger nothing).
inline bool QRVNRCMidiFeatureLearnToggle = false;
