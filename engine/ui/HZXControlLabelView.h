#pragma once
// The text a control shows under its knob: its title, or its value while it changes. A value label of the
// application overrides setScalarValue alone. Not editable, no background or border, centred; the font
// size and colour come from its options (colour: the theme's panel text unless set). Main thread.

#include "engine/model/runtime/views/HZXControlLabelViewOptions.h"
#include "engine/model/runtime/views/HZXScalarView.h"

#include <QLabel>
#include <QString>

class HZXControlLabelView : public QLabel, public HZXScalarView {
public:
    explicit HZXControlLabelView(const HZXControlLabelViewOptions& options, QWidget* parent = nullptr);
    static HZXControlLabelView* controlWithViewOptions(const HZXControlLabelViewOptions& options) {
        return new HZXControlLabelView(options);
    }

    const QString& label() const { return label_; }
    // Stores the string; the shown text changes only when it differs from the one held.
    void setLabel(const QString& label);
    // Shows label().
    virtual void updateForNewLabel();
    // Shows the value printed with six decimals.
    void setScalarValue(double value) override;
    // How many times the shown text was set (repaints follow a real change only).
    int textUpdates() const { return textUpdates_; }
    // A filled rounded background behind the text (a coloured tag); none unless set.
    void setTagColor(const QColor& color, double cornerRadius);
    const QColor& tagColor() const { return tagColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    int textUpdates_ = 0;
    QColor tagColor_;
    double tagRadius_ = 0;
};
