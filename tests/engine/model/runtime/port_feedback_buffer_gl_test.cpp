// The feedback buffer of an output port over the real image-filter layer: the accumulator holds the
// picture the port had before each new store, takes a filter's picture when the frame ends without
// drawing it during the store, is dropped when nothing reads the output, and a cleared entry becomes
// a real accumulator again.
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageAccumulator.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GLModule : public FakeModule {
public:
    std::shared_ptr<KXContext> kestrixContext() const override { return context; }
    std::shared_ptr<KXContext> context;
};

class PortFeedbackBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = KXContext::contextWithDimensions(KXSize{4, 4});
        ASSERT_TRUE(context) << "an OpenGL 3.3 core context is needed (run under Xvfb)";
        ASSERT_TRUE(context->makeCurrentContext());
        module = std::make_shared<GLModule>();
        module->context = context;
        module->outputsNormalled = true;
        out = HZXPort::portWithName<HZXPortOut>("out", module);
        out->setSupportedContentTypes(HZXPortContentTypeImage);
        out->attachNewModelObject();
    }
    std::shared_ptr<KXImage> pictureOf(const std::shared_ptr<KXDrawable>& drawable) {
        return drawable->drawWithContext(*context);
    }
    std::shared_ptr<KXImageAccumulator> accumulator() {
        const auto found = out->buffer().find(HZXPortContentTypeImage);
        if (found == out->buffer().end()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<KXImageAccumulator>(std::get<std::shared_ptr<KXDrawable>>(found->second));
    }

    std::shared_ptr<KXContext> context;
    std::shared_ptr<GLModule> module;
    std::shared_ptr<HZXPortOut> out;
};

TEST_F(PortFeedbackBufferTest, accumulatorServesThePreviousFramesPicture) {
    auto white = KXColor::whiteColor();
    auto grey = KXColor::colorWithRed(0.5, 0.5, 0.5);
    out->setImage(white);
    out->contentBufferedOfType(HZXPortContentTypeImage);
    ASSERT_TRUE(accumulator());
    EXPECT_EQ(accumulator()->image(), pictureOf(white));

    out->setImage(grey);  // next frame: the buffer keeps what the port held before
    EXPECT_EQ(accumulator()->image(), pictureOf(white));
    out->setImage(KXColor::blackColor());
    EXPECT_EQ(accumulator()->image(), pictureOf(grey));
}

// A filter stored in the port is not drawn by the store: the frame draws it once, and when the frame
// ends (the context's flush) the buffer takes that picture for the next frame's loop.
TEST_F(PortFeedbackBufferTest, aFiltersPictureIsTakenWhenTheFrameEndsWithoutDrawingItTwice) {
    auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
    fader->setInput(KXColor::whiteColor());
    out->setImage(KXColor::blackColor());
    out->contentBufferedOfType(HZXPortContentTypeImage);
    ASSERT_TRUE(accumulator());
    for (double amount : {0.5, 0.25}) {
        fader->setControl(amount);
        const auto before = accumulator()->image();
        const uint64_t passes = fader->passCount();
        out->setImage(fader);
        EXPECT_EQ(fader->passCount(), passes) << "the store draws nothing";
        EXPECT_EQ(accumulator()->image(), before) << "the loop reads the previous picture all through the frame";
        const auto drawn = pictureOf(fader);  // the frame's own drawing
        context->flush();
        EXPECT_EQ(fader->passCount(), passes + 1) << "drawn once in the frame, amount " << amount;
        EXPECT_EQ(accumulator()->image(), drawn) << "the frame's picture, for the next frame";
    }
    // A buffer let go while it waits for the frame's end is forgotten by the context.
    fader->setControl(0.125);
    out->setImage(fader);
    module->outputsNormalled = false;
    out->setImage(KXColor::blackColor());
    EXPECT_EQ(out->buffer().count(HZXPortContentTypeImage), 0u);
    context->flush();
}

TEST_F(PortFeedbackBufferTest, bufferIsDroppedWhenNothingReadsTheOutputAndMadeAfreshLater) {
    out->setImage(KXColor::whiteColor());
    out->contentBufferedOfType(HZXPortContentTypeImage);
    std::shared_ptr<KXImageAccumulator> first = accumulator();
    ASSERT_TRUE(first);
    module->outputsNormalled = false;
    out->setImage(KXColor::blackColor());
    EXPECT_EQ(out->buffer().count(HZXPortContentTypeImage), 0u);
    module->outputsNormalled = true;
    out->contentBufferedOfType(HZXPortContentTypeImage);
    ASSERT_TRUE(accumulator());
    EXPECT_NE(accumulator(), first);
}

TEST_F(PortFeedbackBufferTest, aLoopBufferedBeforeAnythingWasDrawnReadsTheBlackTextureNotAColour) {
    out->clearContent();  // the port holds its empty image, as before its module's first frame
    out->contentBufferedOfType(HZXPortContentTypeImage);
    ASSERT_TRUE(accumulator());
    EXPECT_FALSE(accumulator()->image()) << "the port's empty image is no picture";
    const auto read = pictureOf(accumulator());
    EXPECT_EQ(read, context->blackPicture());
    EXPECT_FALSE(read->isConstantColor()) << "a texture of the context's size, as the loop reads from the next frame on";
}

TEST_F(PortFeedbackBufferTest, clearedEntryIsTheEmptyImageAndBecomesAnAccumulatorAgain) {
    out->setImage(KXColor::whiteColor());
    out->contentBufferedOfType(HZXPortContentTypeImage);
    out->clearContent();
    const auto& entry = out->buffer().at(HZXPortContentTypeImage);
    EXPECT_EQ(std::get<std::shared_ptr<KXDrawable>>(entry), KXColor::blackColor());

    auto grey = KXColor::colorWithRed(0.5, 0.5, 0.5);
    out->setImage(grey);
    ASSERT_TRUE(accumulator()) << "a still-read output gets a real accumulator, not the empty image";
    // The empty image it held is no picture: the loop reads the black texture of the context's size, as it
    // reads a texture once the next picture is taken, and not a black colour.
    EXPECT_FALSE(accumulator()->image());
    EXPECT_EQ(pictureOf(accumulator()), context->blackPicture());
}

}  // namespace
