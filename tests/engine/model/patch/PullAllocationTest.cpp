// The per-frame pull allocates nothing once the patch runs: a chain of images, a module feeding two
// inputs, an unpatched input and a control feedback loop, 100 frames, counted by the global operator new.
#include "TestModules.h"

#include "foundation/utils/QRVNDispatch.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Off during setup, so that allocations made while building the patch are not counted. Both are
// atomic because the replaced operator serves all threads of the program.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks malloc for one, since operator new has to return a non-null
    // pointer. Memory comes from malloc, so both delete operators release it with free.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace test_modules;

TEST(PullAllocations, aRunningPatchIsPulledWithoutAllocating) {
    registerTestModules();
    auto delegate = std::make_shared<TestPatchDelegate>();
    auto patch = std::make_shared<HZXPatch>();
    patch->initWithDelegate(delegate, Patch::make());
    auto solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    auto pass = as<HZXPassController>(patch->createModule("Pass", "pass"));
    auto idle = as<HZXPassController>(patch->createModule("Pass", "idle"));
    auto a = as<HZXCounterController>(patch->createModule("Counter", "a"));
    auto b = as<HZXCounterController>(patch->createModule("Counter", "b"));
    auto out = as<HZXOutputController>(patch->createModule("Output", "mainOut"));
    patch->createModuleControllersFromModelObject();
    pass->in->connectTo(solid->out, nullptr);
    out->in->connectTo(pass->out, nullptr);
    // Nothing reads idle, so it gives solid a second cable without being evaluated itself.
    idle->in->connectTo(solid->out, nullptr);
    a->in->connectTo(b->out, nullptr);
    b->in->connectTo(a->out, nullptr);
    auto counterOut = a->out;
    // Three warm-up frames let buffers that are made on first use come into being before counting
    // starts.
    for (int frame = 0; frame < 3; ++frame) {
        patch->updateForDraw(frame);
        a->updateForDraw(frame, "out", HZXPortContentTypeControl);
    }

    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 100; ++frame) {
        patch->updateForDraw(frame / 60.0);
        a->setReadyToDraw(false);
        a->setVisited(false);
        b->setReadyToDraw(false);
        b->setVisited(false);
        // The counters are not upstream of mainOut and are pulled separately. Passing the port
        // avoids a lookup by name in the counted section.
        a->updateForDrawFromPort(frame / 60.0, *counterOut, HZXPortContentTypeControl);
    }
    // Counting stops before the expectations, which may allocate themselves. Three warm-up frames
    // and 100 counted ones give the 103 calls.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(solid->perFrameCalls, 103);
    EXPECT_EQ(a->perFrameCalls, 103);
    patch->removeAllModules();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
