#pragma once
// Screenshot sheets of the widget tests: rows of a label and a widget (or an image) under each other on a
// light background, written under build/screenshots/ and compared with the reference beside the test,
// within a tolerance. VEXEL_UPDATE_SCREENSHOTS=1 rewrites the reference instead. GUI thread.

#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

class QWidget;

class VexelScreenshots {
public:
    // A pixel differs when one channel differs by more than this; a sheet matches when at most
    // kMaxDifferent of its pixels differ.
    static constexpr int kChannelTolerance = 40;
    static constexpr double kMaxDifferent = 0.01;

    struct Row {
        QString label;
        QWidget* widget = nullptr;   // grabbed as it is now
    };
    struct ImageRow {
        QString label;
        QImage image;
    };

    // DejaVu Sans at 12 pixels, fully hinted: the font of the sheets' labels (set it as the application's
    // font too, so widget text renders alike on every machine).
    static QFont sheetFont();
    static QImage renderSheet(const std::vector<Row>& rows);
    static QImage renderSheet(const std::vector<ImageRow>& rows);
    // The share of pixels that differ beyond the channel tolerance; 1 when the sizes differ.
    static double differentShare(const QImage& a, const QImage& b);
    // Writes the sheet as build/screenshots/<name>.png and checks it against <referenceFolder>/<name>.png,
    // the folder given relative to the source tree (e.g. "tests/widgets/knob/reference"). Test assertions.
    static void checkSheet(const QString& name, const QImage& sheet, const QString& referenceFolder);
};
