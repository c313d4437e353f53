// Jack views of real ports over the real runtime: content kinds, geometry, accents, and the presses,
// enters and exits passed on to the port (and from it to its module), with moves reaching nobody.
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXControlPortInputViewImpl.h"
#include "engine/ui/HZXControlPortOutputViewImpl.h"
#include "engine/ui/HZXControlViews.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"
#include "tests/engine/ui/UITestSupport.h"

#include <QEnterEvent>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ui_test;

// Builds jack views and checks how they are laid out, what they draw and which mouse events get
// through to the port's module. makePort sets up and registers a port; jackOf then asks it for its
// default view and shows that view in window_. Some tests instead build jacks straight from
// options, with no port behind them. The view classes are installed before any port is asked for a
// view and uninstalled after each test. window_ is declared after rack_, so it is destroyed first,
// along with the jacks still parented to it.
class Jacks : public ::testing::Test {
protected:
    void SetUp() override {
        registerApplicationColours();
        HZXControlViews::install();
        window_.resize(300, 200);
        window_.show();
    }
    void TearDown() override { HZXControlViews::uninstall(); }

    template <class T>
    std::shared_ptr<T> makePort(const QString& name, std::uint64_t types) {
        // The name stays the identifier while its upper-cased form becomes the caption: "in" gives
        // a jack whose object name is "in" and whose label reads "IN". Caption and content types
        // are set before jackOf asks for the view.
        auto port = HZXPort::portWithName<T>(name, rack_.module);
        port->setDisplayName(name.toUpper());
        port->setSupportedContentTypes(types);
        port->attachNewModelObject();
        rack_.registerWithCore(port);
        return port;
    }
    HZXControlPortView* jackOf(const std::shared_ptr<HZXPort>& port, QPoint at = QPoint(20, 20)) {
        // A default view that is not a jack makes the cast null, and null is what the caller gets.
        auto* jack = dynamic_cast<HZXControlPortView*>(port->defaultView());
        if (jack) {
            // Qt hides a widget when its parent changes, so show has to come after this.
            jack->setParent(&window_);
            jack->move(at);
            jack->show();
        }
        return jack;
    }

    RackHarness rack_;
    QWidget window_;
};

TEST_F(Jacks, portsBuildJacksOfTheirKindWithGeometryAndCaption) {
    auto in = makePort<HZXPortIn>("in", HZXPortContentTypeImage);
    auto out = makePort<HZXPortOut>("out", HZXPortContentTypeControl);
    HZXControlPortView* input = jackOf(in);
    HZXControlPortView* output = jackOf(out, QPoint(120, 40));
    // Casting a null jack gives null as well, so these two assertions also stop the test before
    // the pointers are dereferenced below.
    ASSERT_NE(dynamic_cast<HZXControlPortInputViewImpl*>(input), nullptr);
    ASSERT_NE(dynamic_cast<HZXControlPortOutputViewImpl*>(output), nullptr);
    EXPECT_EQ(input->size(), QSize(73, 56));
    EXPECT_EQ(input->sizeHint(), QSize(73, 56));
    EXPECT_EQ(input->objectName(), QStringLiteral("in")) << "identified by the port's name";
    EXPECT_EQ(input->titleLabelView()->text(), QStringLiteral("IN"));
    EXPECT_EQ(input->titleLabelView()->geometry(), QRect(0, 39, 73, 17)) << "caption along the bottom";
    // The 33-point socket is centred across the 73-point width, (73 - 33) / 2 = 20, and sits 2
    // from the top. Its centre is therefore 20 + 16.5 = 36.5 and 2 + 16.5 = 18.5, the point
    // expected next.
    EXPECT_EQ(HZXControlPortView::portRectForViewRect(QRectF(0, 0, 73, 56)), QRectF(20, 2, 33, 33));
    EXPECT_EQ(input->portCenterLocal(), QPointF(36.5, 18.5));
    // portCenter is in the parent's coordinates, so the jack's position (120, 40) is added to the
    // local centre.
    EXPECT_EQ(output->portCenter(), QPointF(120 + 36.5, 40 + 18.5));
    EXPECT_EQ(input->rimWidth(), 1.5);
    EXPECT_EQ(input->gutterWidth(), 1.5);
    EXPECT_EQ(output->titleLabelView()->tagColor(), HZXTheme::color(kHZXThemePortControlAccentColor))
        << "an output's caption sits on a tag of its accent";
    EXPECT_EQ(input->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(Jacks, contentKindsDecideTheDrawingAndTheAccent) {
    struct Case {
        std::uint64_t types;
        bool video;
        const char* accent;
    };
    // Bit 1 alone decides: masks 1 and 3 contain it and give a video jack, even though 3 has bit 2
    // as well. Masks 2 and 0 lack it and give a control jack, so control is also the result for an
    // empty mask.
    const Case cases[] = {
        {1, true, kHZXThemePortVideoAccentColor},
        {3, true, kHZXThemePortVideoAccentColor},
        {2, false, kHZXThemePortControlAccentColor},
        {0, false, kHZXThemePortControlAccentColor},
    };
    for (const Case& c : cases) {
        HZXControlPortViewOptions options;
        options.identifier = QStringLiteral("p");
        options.supportedContentTypes = c.types;
        HZXControlPortInputViewImpl jack(options);
        EXPECT_EQ(jack.accentColor(), HZXTheme::color(c.accent)) << "mask " << c.types;
        QImage image(jack.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is cleared before the jack is rendered
        // into it.
        image.fill(Qt::transparent);
        jack.render(&image);
        // Between the hole and the rim a control jack is the flat "portControl" grey; a video jack is
        // darker, graded from "portVideo".
        const QColor body = image.pixelColor(36, 8);
        const QColor control = HZXTheme::color(kHZXThemePortControlColor);
        // Red and blue may each differ from the flat grey by up to 6 levels of 255; a video body
        // has to miss that margin in at least one of the two.
        const bool looksControl = std::abs(body.red() - control.red()) <= 6 && std::abs(body.blue() - control.blue()) <= 6;
        EXPECT_EQ(looksControl, !c.video) << "mask " << c.types << " body " << body.name().toStdString();
        EXPECT_EQ(image.pixelColor(36, 18), QColor(Qt::black)) << "the hole is black";
    }
    HZXControlPortViewOptions options;
    options.identifier = QStringLiteral("p");
    options.supportedContentTypes = 1;
    HZXControlPortInputViewImpl jack(options);
    // Support means that all the requested bits are present: mask 1 lacks bit 2 of request 3,
    // while request 0 asks for nothing and is met.
    EXPECT_FALSE(jack.supportsContentType(3));
    EXPECT_TRUE(jack.supportsContentType(0));
    EXPECT_TRUE(jack.supportsContentType(1));
}

TEST_F(Jacks, outputAccentFallsBackWhenClearedButTheTagKeepsItsColour) {
    HZXControlPortViewOptions options;
    options.identifier = QStringLiteral("o");
    options.supportedContentTypes = 2;
    options.accentColor = QColor(Qt::magenta);
    HZXControlPortOutputViewImpl jack(options);
    EXPECT_EQ(jack.accentColor(), QColor(Qt::magenta));
    // Clearing the override makes the accent follow the content mask again, here 2, hence the
    // control accent.
    jack.setAccentColor(std::nullopt);
    EXPECT_EQ(jack.accentColor(), HZXTheme::color(kHZXThemePortControlAccentColor));
    EXPECT_EQ(jack.titleLabelView()->tagColor(), QColor(Qt::magenta));
    QImage image(jack.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    jack.render(&image);
    // Row 1 lies just above the socket rectangle, whose top is at 2, so this samples the ring
    // around it. The three channel differences may add up to 3, which leaves room for rounding
    // only.
    const QColor ring = image.pixelColor(36, 1);
    const QColor accent = HZXTheme::color(kHZXThemePortControlAccentColor);
    EXPECT_LE(std::abs(ring.red() - accent.red()) + std::abs(ring.green() - accent.green()) +
                  std::abs(ring.blue() - accent.blue()), 3)
        << "the ring in the fallback accent";
}

TEST_F(Jacks, pressesEntersAndExitsReachThePortsModuleAndMovesReachNobody) {
    auto in = makePort<HZXPortIn>("in", HZXPortContentTypeImage);
    HZXControlPortView* jack = jackOf(in);
    const QPointF centre = jack->portCenterLocal();
    QApplication::setActiveWindow(&window_);  // hover looks only in the active window
    QEnterEvent enter(centre, jack->mapTo(&window_, centre), jack->mapToGlobal(centre));
    QApplication::sendEvent(jack, &enter);
    // The move is sent between two events that are recorded, so if it got through it would show up
    // in the count and shift the types checked below.
    send(jack, QEvent::MouseMove, centre + QPointF(1, 1), Qt::NoButton);
    send(jack, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::ShiftModifier);
    send(jack, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(jack, &leave);
    ASSERT_EQ(rack_.module->mouseEvents.size(), 3u);
    // The three entries are the enter, the press and the leave, in the order sent. The release
    // adds no entry either.
    EXPECT_EQ(rack_.module->mouseEvents[0].type, 8);
    EXPECT_EQ(rack_.module->mouseEvents[1].type, 1);
    EXPECT_EQ(rack_.module->mouseEvents[2].type, 9);
    EXPECT_EQ(rack_.module->mouseEvents[1].port, in.get());

    HZXControlPortViewOptions orphan;
    HZXControlPortInputViewImpl alone(orphan);  // no identifier: logged; no delegate: the mouse is ignored
    send(&alone, QEvent::MouseButtonPress, QPointF(36, 18), Qt::LeftButton);
    EXPECT_EQ(rack_.module->mouseEvents.size(), 3u);
}

}  // namespace
