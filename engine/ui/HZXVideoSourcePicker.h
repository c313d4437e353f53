#pragma once
// The titled video source picker: also shows the selected source's name as its button title (empty while
// there are no sources). Main thread.

#include "engine/ui/HZXVideoSourcePickerIconOnly.h"

class HZXVideoSourcePicker : public HZXVideoSourcePickerIconOnly {
public:
    explicit HZXVideoSourcePicker(std::shared_ptr<QRVNButtonTheme> theme = nullptr, QWidget* parent = nullptr);
    void updateTitle() override;
};
