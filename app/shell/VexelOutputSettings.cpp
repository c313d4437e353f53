/*
 * Builds the size sheet with fixed geometry and turns its four texts into renderer calls.
 * openForRenderer reads the current sizes into a Target and wraps the renderer's two setters; the
 * constructor fills the fields from it. On Save, apply clamps each text, compares the result with
 * the sizes the sheet was opened with, and calls only the setters whose size differs. The static
 * functions need no open sheet.
 */
#include "app/shell/VexelOutputSettings.h"

#include "app/shell/QRVNIntegerFormatter.h"
#include "engine/core/hzx_logging.h"
#include "engine/render/renderer/HZXRenderer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

VexelOutputSettings::VexelOutputSettings(Target target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
    setWindowTitle(QStringLiteral("Output Settings"));
    setObjectName(QStringLiteral("outputSettings"));
    setWindowModality(Qt::WindowModal);
    resize(340, 190);
    auto* message = new QLabel(QStringLiteral("Output Settings"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setGeometry(20, 14, 300, 24);
    // The accessory area of 300 x 100, rows placed from its bottom as in a y-up layout.
    auto* accessory = new QWidget(this);
    accessory->setGeometry(20, 44, 300, 100);
    auto* formatter = new QRVNIntegerFormatter(this);
    // Width before height and synth before output: fields_, save and the field accessors rely on
    // this order.
    const int values[4] = {target_.rendering.width(), target_.rendering.height(), target_.output.width(), target_.output.height()};
    const char* rows[2] = {"Synth", "Output"};
    // Turns distances from the bottom into Qt's distances from the top: 100 - 68 - 24 puts the
    // synth row at 8, and 100 - 34 - 24 the output row at 42.
    const int rowY[2] = {100 - 68 - 24, 100 - 34 - 24};
    for (int row = 0; row < 2; ++row) {
        auto* label = new QLabel(QString::fromLatin1(rows[row]), accessory);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, rowY[row], 70, 24);
    }
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            auto* field = new QLineEdit(QString::number(values[row * 2 + column]), accessory);
            field->setValidator(formatter);
            field->setGeometry(80 + column * 80, rowY[row], 60, 24);
            // Row by row: the output height is row 1, column 1, so index 1 * 2 + 1 = 3.
            fields_[row * 2 + column] = field;
        }
    for (int i = 0; i < 3; ++i) setTabOrder(fields_[i], fields_[i + 1]);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton->setGeometry(240, 150, 80, 28);
    cancelButton->setGeometry(150, 150, 80, 28);
    saveButton->setDefault(true);
    // The sizes are applied while the sheet is still open, then it closes. Cancel goes to reject
    // and never reaches save.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    fields_[0]->setFocus();
}

VexelOutputSettings* VexelOutputSettings::openForRenderer(const std::shared_ptr<HZXRenderer>& renderer, QWidget* window) {
    if (!renderer) return nullptr;
    // The setters hold the renderer weakly: an open sheet does not keep it alive, and saving after
    // it is gone changes nothing.
    std::weak_ptr<HZXRenderer> weak = renderer;
    Target target;
    target.rendering = renderer->dimensions().toSize();
    target.output = renderer->outputDims().toSize();
    target.restartWithDimensions = [weak](QSize size) {
        if (auto r = weak.lock()) r->restartWithDimensions(QSizeF(size));
    };
    target.setOutputDims = [weak](QSize size) {
        if (auto r = weak.lock()) r->setOutputDims(QSizeF(size));
    };
    auto* sheet = new VexelOutputSettings(std::move(target), window);
    // The sheet frees itself when closed, so the returned pointer is good only while it is open.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// Takes whatever text a field holds, finished or not. "0", "-5" and an empty text give 1, "1920"
// stays 1920, "5000" gives 3840.
int VexelOutputSettings::clampedSide(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) {
        // Digits too many for a number are far above the largest side; anything else reads as 0.
        static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
        // Reached when the text does not fit 64 bits or is no whole number. Twenty nines match and
        // give 3840; the same digits after a minus sign do not match and give 1.
        return digits.match(trimmed).hasMatch() ? kMaximumSide : kMinimumSide;
    }
    // Clamped while still 64 bits wide, so the narrowing to int cannot lose anything.
    return int(std::clamp<qlonglong>(value, kMinimumSide, kMaximumSide));
}

QStringList VexelOutputSettings::apply(const Target& target, const QString& synthW, const QString& synthH,
                                       const QString& outputW, const QString& outputH) {
    QStringList log;
    const QSize synth(clampedSide(synthW), clampedSide(synthH));
    // A change of either side counts, and both sides are passed on together. The change is logged
    // even when the target has no function to call.
    if (synth != target.rendering) {
        log << QStringLiteral("Changing the rendering resolution to %1 x %2").arg(synth.width()).arg(synth.height());
        hzx_log_info(log.back().toUtf8().constData());
        if (target.restartWithDimensions) target.restartWithDimensions(synth);
    }
    const QSize output(clampedSide(outputW), clampedSide(outputH));
    // Judged apart from the rendering size, so one save can make both changes, the rendering size
    // first.
    if (output != target.output) {
        log << QStringLiteral("Changing the output resolution to %1 x %2").arg(output.width()).arg(output.height());
        hzx_log_info(log.back().toUtf8().constData());
        if (target.setOutputDims) target.setOutputDims(output);
    }
    return log;
}

void VexelOutputSettings::save() {
    apply(target_, fields_[0]->text(), fields_[1]->text(), fields_[2]->text(), fields_[3]->text());
}
