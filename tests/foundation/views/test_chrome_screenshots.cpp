// Renders the window chrome into sheets: title bars (inactive, active, hovered, a button disabled, a long
// title truncated) and scroll views with their bars (hidden, faded after a scroll, full under the pointer,
// in a colour of their own). Writes them as PNG under the build folder (screenshots/) for a person to look
// at and compares them with the reference sheets in tests/foundation/views/reference/ within a tolerance.
// VEXEL_UPDATE_SCREENSHOTS=1 rewrites the references.

#include "foundation/views/QRVNScrollView.h"
#include "foundation/views/QRVNTitleBarView.h"
#include "tests/support/VexelScreenshots.h"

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

namespace {

using Row = VexelScreenshots::Row;
double differentShare(const QImage& a, const QImage& b) { return VexelScreenshots::differentShare(a, b); }
QFont sheetFont() { return VexelScreenshots::sheetFont(); }
constexpr double kMaxDifferent = VexelScreenshots::kMaxDifferent;

QImage renderSheet(const std::vector<Row>& rows) { return VexelScreenshots::renderSheet(rows); }

void checkSheet(const QString& name, const QImage& sheet) {
    VexelScreenshots::checkSheet(name, sheet, QStringLiteral("tests/foundation/views/reference"));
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
