#pragma once
// The small caption of a panel: 9-point system font in the theme's panel text colour, centred, not
// editable, no background or border. Main thread.

#include <QLabel>

class HZXPanelLabelSmall : public QLabel {
public:
    explicit HZXPanelLabelSmall(QWidget* parent = nullptr);
    static HZXPanelLabelSmall* labelWithText(const QString& text);
};
