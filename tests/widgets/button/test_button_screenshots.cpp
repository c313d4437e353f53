// Renders every button kind in its states into one sheet per kind, writes the sheets as PNG under the
// build folder (screenshots/) for a person to look at, and compares them with the reference sheets in
// tests/widgets/button/reference/ within a tolerance. VEXEL_UPDATE_SCREENSHOTS=1 rewrites the references.
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNChoiceButton.h"
#include "widgets/button/QRVNPopupMenuButton.h"
#include "widgets/button/QRVNSegmentedButton.h"
#include "widgets/button/QRVNToggleButton.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#ifndef VEXEL_SCREENSHOT_DIR
#error "VEXEL_SCREENSHOT_DIR must name the folder for rendered sheets"
#endif

namespace {

constexpr int kLabelWidth = 150;
constexpr int kRowGap = 8;
// A pixel differs when one channel differs by more than this; a sheet matches when at most kMaxDifferent
// of its pixels differ (text rasterising may move by a fraction of a pixel between library versions).
constexpr int kChannelTolerance = 40;
constexpr double kMaxDifferent = 0.01;

QFont sheetFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

struct Row {
    QString label;
    QWidget* widget;
};

// Lays the rows out under each other with their labels, on a light background.
QImage renderSheet(const std::vector<Row>& rows) {
    int width = kLabelWidth, height = kRowGap;
    std::vector<QImage> shots;
    for (const Row& row : rows) {
        row.widget->ensurePolished();
        shots.push_back(row.widget->grab().toImage().convertToFormat(QImage::Format_ARGB32));
        width = std::max(width, kLabelWidth + shots.back().width() + kRowGap);
        height += shots.back().height() + kRowGap;
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    painter.setFont(sheetFont());
    painter.setPen(Qt::black);
    int y = kRowGap;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        painter.drawText(QRect(kRowGap, y, kLabelWidth - kRowGap, shots[i].height()), Qt::AlignVCenter | Qt::AlignLeft, rows[i].label);
        painter.drawImage(kLabelWidth, y, shots[i]);
        y += shots[i].height() + kRowGap;
    }
    return sheet;
}

// The share of pixels that differ beyond the channel tolerance; 1 when the sizes differ.
double differentShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            if (d > kChannelTolerance)
                ++different;
        }
    }
    return static_cast<double>(different) / (static_cast<double>(x.width()) * x.height());
}

void checkSheet(const QString& name, const QImage& sheet) {
    const QString outDir = QStringLiteral(VEXEL_SCREENSHOT_DIR);
    QDir().mkpath(outDir);
    const QString rendered = outDir + "/" + name + ".png";
    ASSERT_TRUE(sheet.save(rendered)) << rendered.toStdString();
    const QString referenceDir = qEnvironmentVariable("VEXEL_SOURCE_DIR") + "/tests/widgets/button/reference";
    const QString reference = referenceDir + "/" + name + ".png";
    if (qEnvironmentVariableIntValue("VEXEL_UPDATE_SCREENSHOTS") == 1) {
        QDir().mkpath(referenceDir);
        ASSERT_TRUE(sheet.save(reference)) << reference.toStdString();
        return;
    }
    const QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString()
                                    << " (run with VEXEL_UPDATE_SCREENSHOTS=1 to make it, then look at it)";
    EXPECT_LE(differentShare(sheet, expected), kMaxDifferent)
        << name.toStdString() << ": " << rendered.toStdString() << " differs from " << reference.toStdString();
}

class Screenshots : public ::testing::Test {
protected:
    // A button of the kind in the given look, sized to fit its content (at least the given width).
    template <class T>
    T* make(T* button, int minWidth = 110) {
        button->setParent(&holder_);
        QSize size = button->sizeHint().expandedTo(QSize(minWidth, 0));
        button->resize(size);
        button->show();
        return button;
    }
    static void look(QRVNButtonSimple* b, std::int64_t state, bool disabled = false, bool selected = false) {
        b->setState(state);
        b->setDisabled(disabled);
        b->setSelected(selected);
        b->updateAndDisplay();
    }
    // One row per state of a simple button made by `factory`.
    std::vector<Row> states(const std::function<QRVNButtonSimple*()>& factory) {
        const std::vector<std::tuple<QString, std::int64_t, bool, bool>> looks = {
            {"normal", QRVNButtonStateNormal, false, false},  {"hover", QRVNButtonStateHover, false, false},
            {"active", QRVNButtonStateActive, false, false},  {"selected", QRVNButtonStateNormal, false, true},
            {"disabled", QRVNButtonStateNormal, true, false}, {"disabled, selected", QRVNButtonStateNormal, true, true},
        };
        std::vector<Row> rows;
        for (const auto& [label, state, disabled, selected] : looks) {
            QRVNButtonSimple* b = make(factory());
            look(b, state, disabled, selected);
            rows.push_back({label, b});
        }
        return rows;
    }
    static std::shared_ptr<QRVNButtonTheme> withFont(std::shared_ptr<QRVNButtonTheme> theme) {
        theme->font = sheetFont();
        return theme;
    }
    static QImage playIcon() {
        QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
        icon.setDevicePixelRatio(2);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(2, 1);
        path.lineTo(11, 6);
        path.lineTo(2, 11);
        path.closeSubpath();
        p.fillPath(path, Qt::black);
        return icon;
    }
    QWidget holder_;
};

} // namespace

TEST_F(Screenshots, baseThemeStates) {
    auto theme = withFont(QRVNButtonTheme::theme());
    theme->drawsBorders = true;
    checkSheet("simple-base", renderSheet(states([&] {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        b->setTitle(QString("Button"));
        return b;
    })));
}

TEST_F(Screenshots, roundedThemeStates) {
    auto theme = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    checkSheet("simple-rounded", renderSheet(states([&] {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        b->setTitle(QString("Rounded"));
        return b;
    })));
}

TEST_F(Screenshots, imageButtonsAndLinks) {
    auto left = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    auto right = std::static_pointer_cast<QRVNButtonTheme>(left->copy());
    right->imagePosition = QRVNImageRight;
    auto link = withFont(QRVNButtonTheme::linkTheme());
    auto dotted = withFont(QRVNButtonTheme::dottedLinkTheme());
    std::vector<Row> rows;
    auto add = [&](const QString& label, std::shared_ptr<QRVNButtonTheme> theme, bool withImage, std::optional<QString> title,
                   std::int64_t state) {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        if (withImage)
            b->setImageMonochrome(playIcon());
        if (title)
            b->setTitle(title);
        else
            b->setTitle(std::nullopt);
        make(b, 40);
        look(b, state);
        rows.push_back({label, b});
    };
    add("image left", left, true, QString("Play"), QRVNButtonStateNormal);
    add("image left, hover", left, true, QString("Play"), QRVNButtonStateHover);
    add("image right", right, true, QString("Play"), QRVNButtonStateNormal);
    add("image only", left, true, std::nullopt, QRVNButtonStateNormal);
    add("image only, active", left, true, std::nullopt, QRVNButtonStateActive);
    add("link", link, false, QString("Open the library"), QRVNButtonStateNormal);
    add("link, hover", link, false, QString("Open the library"), QRVNButtonStateHover);
    add("dotted link", dotted, false, QString("Open the library"), QRVNButtonStateNormal);
    checkSheet("simple-images-links", renderSheet(rows));
}

TEST_F(Screenshots, toggleAndPopupButtons) {
    auto theme = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    std::vector<Row> rows;
    for (bool on : {false, true}) {
        auto* t = QRVNButtonSimple::buttonWithTheme<QRVNToggleButton>(theme);
        t->setTitle(QString("Loop"));
        make(t);
        look(t, QRVNButtonStateNormal, false, on);
        rows.push_back({on ? "toggle on" : "toggle off", t});
    }
    auto popupTheme = [] { return withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>()); };
    auto* none = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    none->setAllowsDeselection(true);
    none->addItemWithTitle("Camera", 1);
    make(none, 140);
    rows.push_back({"popup, none", none});
    auto* two = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    two->setAllowsMultipleSelection(true);
    two->addItemWithTitle("Launchpad", 1);
    two->addItemWithTitle("Faders", 2);
    two->selectItemWithTag(2);
    make(two, 140);
    rows.push_back({"popup, two selected", two});
    auto* hover = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    hover->addItemWithTitle("Keyboard", 1);
    make(hover, 140);
    look(hover, QRVNButtonStateHover);
    rows.push_back({"popup, hover", hover});
    checkSheet("toggle-popup", renderSheet(rows));
}

TEST_F(Screenshots, segmentedAndChoiceButtons) {
    std::vector<Row> rows;
    auto segmented = [&](const QString& label, std::shared_ptr<QRVNButtonTheme> theme, auto&& arrange) {
        auto* s = QRVNButtonContainer::button<QRVNSegmentedButton>();
        s->setSharedTheme(theme);
        for (const char* title : {"Rack", "Library", "Output"})
            s->addButtonWithTitle(title);
        arrange(s);
        s->setParent(&holder_);
        s->resize(s->sizeHint().expandedTo(QSize(240, 0)));
        s->show();
        rows.push_back({label, s});
    };
    auto base = withFont(QRVNButtonTheme::theme());
    base->drawsBorders = true;
    auto rounded = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    segmented("segmented, base", base, [](QRVNSegmentedButton* s) { s->selectButtonAtIndex(1, false); });
    segmented("segmented, rounded", rounded, [](QRVNSegmentedButton* s) { s->selectButtonAtIndex(1, false); });
    segmented("rounded, hover first", rounded, [](QRVNSegmentedButton* s) {
        s->selectButtonAtIndex(2, false);
        s->children()[0]->becomeHover();
    });
    segmented("rounded, disabled", rounded, [](QRVNSegmentedButton* s) {
        s->selectButtonAtIndex(0, false);
        s->setDisabled(true);
    });
    for (std::uint64_t index : {0u, 2u}) {
        auto* c = QRVNButtonContainer::button<QRVNChoiceButton>();
        c->setSharedTheme(rounded);
        for (const char* title : {"Sine", "Square", "Sawtooth"})
            c->addButtonWithTitle(title);
        c->setSelectedIndex(index);
        c->setParent(&holder_);
        c->resize(c->sizeHint().expandedTo(QSize(110, 0)));
        c->show();
        rows.push_back({QString("choice, index %1").arg(index), c});
    }
    checkSheet("segmented-choice", renderSheet(rows));
}

TEST(ScreenshotCompare, toleranceCatchesARealChange) {
    QImage a(50, 50, QImage::Format_ARGB32);
    a.fill(Qt::white);
    QImage b = a;
    b.setPixelColor(3, 3, QColor(250, 250, 250));   // within the channel tolerance
    EXPECT_EQ(differentShare(a, b), 0);
    QPainter(&b).fillRect(0, 0, 10, 10, Qt::black);
    EXPECT_GT(differentShare(a, b), kMaxDifferent) << "a changed area must fail the comparison";
    EXPECT_EQ(differentShare(a, QImage(10, 10, QImage::Format_ARGB32)), 1);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
