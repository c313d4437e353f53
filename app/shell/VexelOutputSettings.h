#pragma once
// The "Output Settings" sheet: the renderer's rendering ("Synth") and output sizes, four whole-number
// fields (1 to 3840 each), shown window-modal on the synth window. "Save" restarts the renderer only when
// the rendering size changed and sets the output size only when it changed, logging each change; "Cancel"
// changes nothing. The sheet is built anew each time. GUI thread.

#include <QDialog>
#include <QSize>

#include <functional>
#include <memory>

class HZXRenderer;
class QLineEdit;

class VexelOutputSettings : public QDialog {
public:
    static constexpr int kMinimumSide = 1;
    static constexpr int kMaximumSide = 3840;

    // What saving does to the renderer (seams for tests).
    struct Target {
        QSize rendering;
        QSize output;
        std::function<void(QSize)> restartWithDimensions;
        std::function<void(QSize)> setOutputDims;
    };

    VexelOutputSettings(Target target, QWidget* parent);
    // Shows the sheet for the renderer on the window.
    static VexelOutputSettings* openForRenderer(const std::shared_ptr<HZXRenderer>& renderer, QWidget* window);

    // A field's text as a side: not a number or 0 and below become 1, above 3840 becomes 3840.
    static int clampedSide(const QString& text);
    // Applies four field texts to the target; the log lines written, in order.
    static QStringList apply(const Target& target, const QString& synthW, const QString& synthH, const QString& outputW,
                             const QString& outputH);

    QLineEdit* synthWidthField() const { return fields_[0]; }
    QLineEdit* synthHeightField() const { return fields_[1]; }
    QLineEdit* outputWidthField() const { return fields_[2]; }
    QLineEdit* outputHeightField() const { return fields_[3]; }
    void save();

private:
    Target target_;
    QLineEdit* fields_[4] = {};
};
