#pragma once
// Who hears of the gestures on a colour picker: the start, each move and the end of a drag, and a reset
// (double click). The picker's hue and saturation already hold the new values when it is told. Main thread.

class HZXColorPicker;

class HZXColorPickerController {
public:
    virtual ~HZXColorPickerController() = default;
    virtual void dragStartedForColorPicker(HZXColorPicker& picker) = 0;
    virtual void dragMovedForColorPicker(HZXColorPicker& picker) = 0;
    virtual void dragEndedForColorPicker(HZXColorPicker& picker) = 0;
    virtual void valueResetForColorPicker(HZXColorPicker& picker) = 0;
};
