// Renders the window chrome into sheets: title bars (inactive, active, hovered, a button disabled, a long
// title truncated) and scroll views with their bars (hidden, faded after a scroll, full under the pointer,
// in a colour of their own). Writes them as PNG under the build folder (screenshots/) for a person to look
// at and compares them with the reference sheets in tests/foundation/views/reference/ within a tolerance.
// VEXEL_UPDATE_SCREENSHOTS=1 rewrites the references.

#include "foundation/views/QRVNScrollView.h"
#include "foundation/views/QRVNTitleBarView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFont>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#ifndef VEXEL_SCREENSHOT_DIR
#error "VEXEL_SCREENSHOT_DIR must name the folder for rendered sheets"
#endif

namespace {

constexpr int kLabelWidth = 170;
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
    const QString referenceDir = qEnvironmentVariable("VEXEL_SOURCE_DIR") + "/tests/foundation/views/reference";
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

// The dark backdrop a borderless window gives its chrome.
QWidget* darkPanel(QWidget* parent, QSize size) {
    auto* panel = new QWidget(parent);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2c));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->resize(size);
    return panel;
}

// Content to scroll: a grid of labelled tiles, so the bars are seen over something.
class Tiles : public QWidget {
public:
    Tiles() { resize(480, 420); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(sheetFont());
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 8; ++col) {
                const QRect tile(col * 60, row * 60, 60, 60);
                p.fillRect(tile, QColor::fromHsv((col * 40 + row * 15) % 360, 120, 90 + row * 15));
                p.setPen(QColor(255, 255, 255, 160));
                p.drawText(tile, Qt::AlignCenter, QString("%1,%2").arg(col).arg(row));
            }
    }
};

void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), w->mapTo(w->window(), QPointF(1, 1)), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(ChromeScreenshots, titleBars) {
    QCursor::setPos(3000, 3000);   // no row may be under the pointer unless it says so
    QWidget window;
    window.resize(700, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the active rows need an active window";
    std::vector<Row> rows;
    auto add = [&](const QString& label, const QString& title, auto&& arrange) {
        QWidget* panel = darkPanel(&window, QSize(600, 28));
        panel->move(50, 50 + 40 * static_cast<int>(rows.size()));   // apart, and away from the pointer
        auto* bar = QRVNSetupView::create<QRVNTitleBarView>(panel);
        bar->setGeometry(0, 3, 600, QRVNTitleBarView::kHeight);
        bar->setTitle(title);
        panel->show();
        arrange(bar);
        rows.push_back({label, panel});
    };
    add("active", "Vexel", [](QRVNTitleBarView*) {});
    add("pointer over buttons", "Vexel", [](QRVNTitleBarView* bar) { enter(bar->trafficLightView()); });
    add("zoom disabled, over", "Remote Control", [](QRVNTitleBarView* bar) {
        bar->setZoomEnabled(false);
        enter(bar->trafficLightView());
    });
    add("long title", "Begin " + QString("a very long patch name ").repeated(6) + "End", [](QRVNTitleBarView*) {});
    checkSheet("title-bars", renderSheet(rows));
    window.hide();   // inactive: the lights turn grey
    QWidget inactive;
    inactive.resize(700, 100);
    QWidget* panel = darkPanel(&inactive, QSize(600, 28));
    auto* bar = QRVNSetupView::create<QRVNTitleBarView>(panel);
    bar->setGeometry(0, 3, 600, QRVNTitleBarView::kHeight);
    bar->setTitle(QString("Vexel"));
    checkSheet("title-bar-inactive", renderSheet({{"inactive window", panel}}));
}

TEST(ChromeScreenshots, scrollViewsWithTheirBars) {
    QCursor::setPos(3000, 3000);
    QWidget window;
    window.resize(700, 900);
    std::vector<Row> rows;
    auto add = [&](const QString& label, auto&& arrange) {
        auto* view = new QRVNScrollView(&window);
        view->setGeometry(50, 50 + 170 * static_cast<int>(rows.size()), 260, 150);
        view->setWidget(new Tiles);
        view->show();
        arrange(view);
        rows.push_back({label, view});
    };
    add("hidden until scrolled", [](QRVNScrollView*) {});
    add("scrolled: faded", [](QRVNScrollView* v) {
        v->verticalScrollBar()->setValue(120);
        v->horizontalScrollBar()->setValue(60);
    });
    add("pointer over the bar", [](QRVNScrollView* v) {
        v->verticalScrollBar()->setValue(270);
        v->verticalScroller()->fadeIn();
    });
    add("own colour, over", [](QRVNScrollView* v) {
        v->setScrollerColor(QColor(255, 170, 40));
        v->verticalScrollBar()->setValue(60);
        v->verticalScroller()->fadeIn();
        v->horizontalScrollBar()->setValue(240);
    });
    window.show();
    checkSheet("scroll-views", renderSheet(rows));
}

TEST(ScreenshotCompare, toleranceCatchesARealChange) {
    QImage a(50, 50, QImage::Format_ARGB32);
    a.fill(Qt::white);
    QImage b = a;
    b.setPixelColor(3, 3, QColor(250, 250, 250));
    EXPECT_EQ(differentShare(a, b), 0);
    QPainter(&b).fillRect(0, 0, 10, 10, Qt::black);
    EXPECT_GT(differentShare(a, b), kMaxDifferent);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
