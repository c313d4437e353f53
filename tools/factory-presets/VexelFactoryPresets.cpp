/*
 * Turns each factory preset into a short script of knob turns, choices and cables that a
 * VexelPresetBuilder plays on its rack. recipes() hands out the list, and each entry's function
 * calls the builder directly or through osc, mix and throughProcessor, which group steps that
 * belong together. Frequencies are written in hertz and pass through rotationsForHertz to become
 * knob positions. The builder renders as the steps run, so a later write to the same control wins
 * and each added step also moves the picture on in time. A recipe leaves alone the controls it
 * does not name, so the rack's starting state is part of each look.
 */
#include "tools/factory-presets/VexelFactoryPresets.h"

#include "tools/factory-presets/VexelPresetBuilder.h"

#include <array>

namespace {

// The oscillators' frequency knob: seven turns, each a straight run between these hertz.
constexpr std::array<double, 8> kHertzAtTurn = {0.125, 30, 210, 1050, 3150, 24000, 33000, 3000000};

// Oscillator sync: free running, locked to whole bars, locked to the frame's width (vertical bars).
constexpr double kFree = 0, kLocked = 1, kVertical = 2;
// Oscillator choices.
constexpr int kSourceOsc = 0, kSourceCamera = 1;
// Indexes for an oscillator's modDest, which is set with choice() and not knob(). Camera Key picks
// the key and Camera Hue Shift the hue; recipes that only raise modAmount keep the destination the
// rack already has.
constexpr int kModPhase = 0, kModKey = 1, kModHue = 2;
// Signal processor modes.
constexpr double kSum = 0, kXOR = 1, kFade = 2, kSoftKey = 3, kHardKey = 4;

using B = VexelPresetBuilder;

double hz(double hertz) { return VexelFactoryPresets::rotationsForHertz(hertz); }

// The frequency that gives this many vertical bars across a 4:3 frame with the vertical sync on: each line
// then starts a whole number of cycles after the last.
constexpr double bars(int count) { return 45.0 * count; }

// An oscillator in one call: frequency (hertz), shape, sync, hue, saturation.
void osc(B& b, const char* name, double hertz, double shape, double sync, double hue, double saturation = 1.0) {
    // Every call writes all five controls, saturation included, so a recipe that wants a different
    // value for one of them must set it after this call. Each knob also renders a frame, so one
    // call moves the clock on by 5/60 of a second.
    b.knob(name, "frequency", hz(hertz));
    b.knob(name, "shape", shape);
    b.knob(name, "sync", sync);
    b.knob(name, "colorizerHue", hue);
    b.knob(name, "colorizerSaturation", saturation);
}

// The three levels belong to oscillators A, B and C in that order, and the recipes keep them
// between 0 and 1. A recipe that skips this call keeps the levels the rack starts with.
void mix(B& b, double a, double bLevel, double c) {
    b.knob("mixer", "controlA", a);
    b.knob("mixer", "controlB", bLevel);
    b.knob("mixer", "controlC", c);
}

// The oscillators' outputs into the signal processor, its output into the transform in place of the mixer.
void throughProcessor(B& b, double mode, double ampA = 1.0, double ampB = 1.0) {
    // Three cables and three knobs, so six frames go by here. The oscillators should be set up
    // first only for readability: nothing in this function reads their settings.
    b.cable("oscA", "out", "sigProc", "inputA");
    b.cable("oscB", "out", "sigProc", "inputB");
    b.cable("sigProc", "out", "transform", "transformIn");
    b.knob("sigProc", "mode", mode);
    b.knob("sigProc", "controlA", ampA);
    b.knob("sigProc", "controlB", ampB);
}

}  // namespace

// Finds the turn whose range holds the frequency, then adds the fraction of the way through it.
// For 330 Hz the range is 210 to 1050, so the result is 2 + 120/840, about 2.14. The table must
// stay in rising order, or the first range that matches could be the wrong one and a step of zero
// width would divide by zero.
double VexelFactoryPresets::rotationsForHertz(double hertz) {
    // At or below 0.125 Hz, zero and negative values included, the knob rests at its lower end.
    if (hertz <= kHertzAtTurn.front()) return 0;
    for (std::size_t turn = 0; turn + 1 < kHertzAtTurn.size(); ++turn) {
        const double lo = kHertzAtTurn[turn], hi = kHertzAtTurn[turn + 1];
        // A frequency on a boundary is taken by the lower turn and still lands exactly: 210 Hz
        // gives 1 + 180/180 = 2, the same as the start of the next turn.
        if (hertz <= hi) return double(turn) + (hertz - lo) / (hi - lo);
    }
    // Anything above the last entry stops at 7 turns instead of running past the end of the knob.
    return double(kHertzAtTurn.size() - 1);
}

const std::vector<VexelFactoryPresets::Recipe>& VexelFactoryPresets::recipes() {
    // Built on the first call and kept for the rest of the program, so references to the list and
    // its entries stay good. The functions capture nothing; all their state is in the builder they
    // are given.
    static const std::vector<Recipe> list = {
        {"Slow Tide",
         "Three soft colour bands that drift past each other at walking pace, with long trails. A calm "
         "background for the start of a set; turn the trails down for a cleaner wash.",
         [](B& b) {
             // The builder renders 60 frames a second, so what matters is the distance from a
             // multiple of 60. At 61 Hz the pattern slips one cycle a second, and oscillator C at
             // 120.5 Hz slips half a cycle a second, which is what makes the drift slow.
             osc(b, "oscA", 61, 1.0, kFree, 0.55, 0.8);
             osc(b, "oscB", 91, 1.0, kFree, 0.62, 0.6);
             osc(b, "oscC", 120.5, 1.0, kFree, 0.75, 0.7);
             mix(b, 0.9, 0.7, 0.6);
             b.knob("trails", "controlFbk", 0.6);
             b.frames(150);
         }},
        {"Ember Field",
         "Warm reds and oranges breathing slowly over the whole frame. The dual LFO bends the bands, so the "
         "field never quite repeats.",
         [](B& b) {
             osc(b, "oscA", 30.5, 1.0, kFree, 0.0, 0.9);
             osc(b, "oscB", 45, 1.0, kFree, 0.07, 1.0);
             osc(b, "oscC", 75.5, 0.5, kFree, 0.93, 0.8);
             // Only A and B have their frequency modulation raised here; C keeps the rack's
             // amount. The two sides of the dual LFO get different settings, 0.2 and 0.27, so the
             // bends do not move as one.
             b.knob("oscA", "fmAmount", 0.35);
             b.knob("oscB", "fmAmount", 0.3);
             b.knob("duallfo", "controlA", 0.2);
             b.knob("duallfo", "controlB", 0.27);
             mix(b, 1.0, 0.8, 0.5);
             b.knob("trails", "controlFbk", 0.4);
             b.frames(120);
         }},
        {"Deep Water",
         "Slow blue and green gradients turned on their side and gently rotating. Good under a camera or a "
         "second source on the crossfader.",
         [](B& b) {
             osc(b, "oscA", 44, 0.5, kFree, 0.58, 0.9);
             osc(b, "oscB", 125, 0.5, kFree, 0.45, 0.8);
             osc(b, "oscC", 190, 0.5, kFree, 0.68, 1.0);
             mix(b, 0.9, 0.7, 0.6);
             b.knob("transform", "angle", 35);
             b.knob("transform", "scale", 1.1);
             // The cable moves the angle while the knob at 35 sets where the picture is turned to
             // begin with, so both are needed for a tilted picture that also rotates.
             b.cable("lfo", "out", "transform", "angleIn");
             b.knob("lfo", "freq", 0.15);
             b.knob("trails", "controlFbk", 0.5);
             b.frames(120);
         }},
        {"Strobe Bars",
         "Hard white bars that flip every frame: a strobe for the drop. The bars sit half a cycle off the "
         "frame rate, so each frame shows the other half; nudge Frequency to make them crawl instead.",
         [](B& b) {
             // 510 Hz is 8.5 cycles in a frame of 1/60 second, so each frame starts half a cycle
             // after the one before and bright and dark change places. A whole multiple such as
             // 480 Hz would stand still. Saturation 0 makes the bars white.
             osc(b, "oscA", 8 * 60 + 30, 0.0, kFree, 0.0, 0.0);
             // Has to follow osc, which has just written a shape of 0.0 to the same control.
             b.knob("oscA", "shape", 0.02);
             mix(b, 1.0, 0.0, 0.0);
             b.frames(31);
         }},
        {"Colour Strobe",
         "Three sets of bars at different strobe rates in red, green and blue; where they cross the colours "
         "add up. Turn a Mix Level down to thin the flashing out.",
         [](B& b) {
             // These come to 4.5, 6.5 and 9.5 cycles a frame: the number of bars differs, but each
             // set moves on by half a cycle every frame. The hues are a third of a turn apart,
             // which gives red, green and blue.
             osc(b, "oscA", 4 * 60 + 30, 0.05, kFree, 0.0);
             osc(b, "oscB", 6 * 60 + 30, 0.05, kFree, 1.0 / 3.0);
             osc(b, "oscC", 9 * 60 + 30, 0.05, kFree, 2.0 / 3.0);
             b.frames(31);
         }},
        {"Barcode Rush",
         "Vertical bars of three widths, locked to the width of the frame, over each other like a barcode. "
         "The LFO pushes the frequency of the third oscillator so its bars surge and fall back.",
         [](B& b) {
             // 12 bars ask for 540 Hz, which rotationsForHertz places at 2 + 330/840, about 2.39
             // turns. The count only holds with kVertical as the sync.
             osc(b, "oscA", bars(12), 0.0, kVertical, 0.15, 0.3);
             osc(b, "oscB", bars(20), 0.5, kVertical, 0.55, 0.8);
             osc(b, "oscC", bars(7), 0.0, kVertical, 0.85, 1.0);
             // Only oscillator C's amount is raised, so the other two sets of bars give it
             // something steady to surge against. No cable is added: the sweep relies on the
             // routing already in the rack.
             b.knob("oscC", "fmAmount", 0.6);
             b.knob("lfo", "freq", 0.45);
             mix(b, 0.8, 0.7, 1.0);
             b.frames(90);
         }},
        {"Mirror Bloom",
         "Six-fold kaleidoscope over slowly turning colour bands with long trails: a flower that keeps "
         "opening. Turn K. Scope for more or fewer petals.",
         [](B& b) {
             osc(b, "oscA", 150, 0.5, kFree, 0.9);
             osc(b, "oscB", 210, 1.0, kFree, 0.12);
             osc(b, "oscC", 330, 0.5, kFree, 0.5);
             mix(b, 1.0, 0.8, 0.6);
             b.knob("kaleidoscope", "divisions", 6);
             b.cable("lfo", "out", "transform", "angleIn");
             b.knob("lfo", "freq", 0.25);
             b.knob("transform", "angle", 40);
             b.knob("trails", "controlFbk", 0.65);
             b.frames(150);
         }},
        {"Crystal Feedback",
         "The main output fed back into the first oscillator's phase and folded by an eight-way "
         "kaleidoscope: the picture grows out of itself. Raise Mod on oscillator A for more feedback.",
         [](B& b) {
             osc(b, "oscA", 245, 0.5, kFree, 0.6);
             osc(b, "oscB", 95, 1.0, kFree, 0.95);
             osc(b, "oscC", 400, 0.3, kFree, 0.3);
             // The feedback path is not patched here either. Raising modAmount opens what the rack
             // already routes to the oscillators' modulation inputs, so a change to the rack's own
             // wiring would change this look.
             b.knob("oscA", "modAmount", 0.7);
             b.knob("oscB", "modAmount", 0.4);
             mix(b, 1.0, 0.7, 0.5);
             b.knob("kaleidoscope", "divisions", 8);
             b.knob("transform", "scale", 0.8);
             b.knob("trails", "controlFbk", 0.5);
             b.frames(180);
         }},
        {"Hall of Mirrors",
         "Feedback through the output again, this time scaled up and turned, so copies of the picture fall "
         "inwards. The LFO swings the rotation back and forth.",
         [](B& b) {
             osc(b, "oscA", 125, 0.0, kFree, 0.05);
             osc(b, "oscB", 185, 0.5, kFree, 0.55);
             b.knob("oscA", "modAmount", 0.55);
             b.knob("oscB", "modAmount", 0.55);
             // Oscillator C is set knob by knob and not through osc, so its shape, sync and colour
             // stay as the rack has them.
             b.knob("oscC", "modAmount", 0.3);
             b.knob("oscC", "frequency", hz(62));
             mix(b, 1.0, 0.9, 0.4);
             b.knob("transform", "scale", 1.6);
             b.knob("transform", "angle", 20);
             b.cable("lfo", "out", "transform", "angleIn");
             b.knob("lfo", "freq", 0.3);
             b.knob("kaleidoscope", "divisions", 4);
             b.knob("trails", "controlFbk", 0.55);
             b.frames(180);
         }},
        {"Camera Key",
         "Oscillator A shows the camera; its bright parts cut a key through oscillator B's coloured bars, "
         "laid over oscillator C's slow gradient. Pick your camera on the Patch panel; without one you see "
         "the gradient and the bars.",
         [](B& b) {
             // Oscillator A gets no osc call because its picture comes from the camera. The key
             // needs both steps on oscillator B: modDest says what the modulation acts on and
             // modAmount how strongly.
             b.choice("oscA", "sourceMode", kSourceCamera);
             osc(b, "oscB", 270, 0.0, kFree, 0.85);
             b.choice("oscB", "modDest", kModKey);
             b.knob("oscB", "modAmount", 1.0);
             osc(b, "oscC", 31, 1.0, kFree, 0.55, 0.7);
             mix(b, 0.6, 1.0, 0.8);
             b.frames(90);
         }},
        {"Camera Hue Shift",
         "The camera's picture colours oscillator B: brightness in the camera turns the hue of the bars, so "
         "a moving hand paints with colour. Without a camera the bars keep their own hue.",
         [](B& b) {
             b.choice("oscA", "sourceMode", kSourceCamera);
             osc(b, "oscB", 150, 0.5, kFree, 0.1);
             b.choice("oscB", "modDest", kModHue);
             b.knob("oscB", "modAmount", 1.0);
             osc(b, "oscC", 400, 0.0, kLocked, 0.7, 0.5);
             mix(b, 0.4, 1.0, 0.3);
             b.knob("trails", "controlFbk", 0.3);
             b.frames(90);
         }},
        {"Camera Mirror",
         "The camera cut into four mirrored wedges, with the third oscillator's bars behind it so something "
         "moves before a camera is chosen.",
         [](B& b) {
             b.choice("oscA", "sourceMode", kSourceCamera);
             // B is switched to the camera as well, but the mix below puts its level at 0, so the
             // starting picture is made from A and C.
             b.choice("oscB", "sourceMode", kSourceCamera);
             osc(b, "oscC", 225, 0.5, kFree, 0.6);
             mix(b, 1.0, 0.0, 0.7);
             b.knob("kaleidoscope", "divisions", 4);
             b.knob("trails", "controlFbk", 0.25);
             b.frames(90);
         }},
        {"LFO Drift",
         "The LFO slides the picture sideways and the dual LFO breathes its size, each at its own rate, so "
         "the bars sway like a slow camera move.",
         [](B& b) {
             osc(b, "oscA", 330, 0.5, kLocked, 0.0);
             osc(b, "oscB", 540, 0.5, kLocked, 0.5);
             b.knob("oscC", "frequency", hz(90));
             mix(b, 1.0, 0.8, 0.4);
             b.cable("lfo", "out", "transform", "offsetXIn");
             // Each LFO drives a different input of the transform, so their settings can be
             // changed separately: controlA on the dual LFO goes with outA, and freq belongs to
             // the single one.
             b.cable("duallfo", "outA", "transform", "scaleIn");
             b.knob("lfo", "freq", 0.35);
             b.knob("duallfo", "controlA", 0.3);
             b.knob("transform", "angle", 30);
             b.knob("transform", "scale", 1.2);
             b.knob("trails", "controlFbk", 0.45);
             b.frames(150);
         }},
        {"Wobble Lines",
         "Fine lines whose frequency the two LFOs push up and down, so they bend and bunch up across the "
         "frame. Skew on the dual LFO changes the shape of the wobble.",
         [](B& b) {
             // 900, 1260 and 600 Hz are 15, 21 and 10 whole cycles a frame, so unmodulated lines
             // would stand still and the movement comes from the LFOs.
             osc(b, "oscA", 900, 0.5, kFree, 0.3);
             osc(b, "oscB", 1260, 0.5, kFree, 0.8);
             osc(b, "oscC", 600, 0.5, kFree, 0.1);
             for (const char* name : {"oscA", "oscB", "oscC"}) b.knob(name, "fmAmount", 0.8);
             b.knob("duallfo", "controlA", 0.55);
             b.knob("duallfo", "controlB", 0.6);
             b.knob("duallfo", "skewA", 0.2);
             b.knob("lfo", "freq", 0.6);
             b.frames(120);
         }},
        {"Four Looks",
         "Four snapshots on the pad: warm bands, cold vertical bars, a kaleidoscope and a feedback bloom. "
         "Drag the puck between the corners to morph from one look to the next.",
         [](B& b) {
             osc(b, "oscA", 90, 1.0, kFree, 0.02);
             osc(b, "oscB", 150, 1.0, kFree, 0.1);
             osc(b, "oscC", 60.5, 1.0, kFree, 0.95);
             b.saveSnapshot(0);
             // Nothing is reset between saves, so each look starts from the settings of the last
             // one and lists only what changes. Here all three oscillators are rewritten, which
             // leaves none of the warm bands behind.
             osc(b, "oscA", bars(6), 0.0, kVertical, 0.55);
             osc(b, "oscB", bars(9), 0.0, kVertical, 0.65);
             osc(b, "oscC", bars(13), 0.0, kVertical, 0.45);
             b.saveSnapshot(1);
             osc(b, "oscA", 300, 0.5, kFree, 0.8);
             osc(b, "oscB", 420, 0.5, kFree, 0.3);
             osc(b, "oscC", 180, 0.5, kFree, 0.1);
             b.knob("kaleidoscope", "divisions", 6);
             b.knob("trails", "controlFbk", 0.4);
             b.saveSnapshot(2);
             // Only oscillator A is set again, so this last look takes B at 420 Hz and C at 180 Hz
             // from the kaleidoscope look before it.
             osc(b, "oscA", 245, 0.5, kFree, 0.6);
             b.knob("oscA", "modAmount", 0.7);
             b.knob("kaleidoscope", "divisions", 8);
             b.knob("trails", "controlFbk", 0.6);
             b.saveSnapshot(3);
             // Comes after the fourth save, so that every corner already holds its look when the
             // puck blends them.
             b.movePad(0.35, 0.35);
             b.frames(150);
         }},
        {"Pad Morph",
         "Four snapshots that differ in speed, rotation, size and colour: from a still, wide field in one "
         "corner to a fast, tight, turned pattern in the opposite one. The puck starts near the middle.",
         [](B& b) {
             osc(b, "oscA", 61, 0.5, kFree, 0.6);
             osc(b, "oscB", 121, 0.5, kFree, 0.7);
             b.knob("transform", "scale", 2.0);
             b.saveSnapshot(0);
             osc(b, "oscA", 480, 0.0, kLocked, 0.1);
             osc(b, "oscB", 720, 0.0, kLocked, 0.2);
             b.knob("transform", "angle", 45);
             b.knob("transform", "scale", 0.6);
             b.saveSnapshot(1);
             osc(b, "oscA", 510, 0.5, kFree, 0.9);
             osc(b, "oscB", 90, 1.0, kFree, 0.4);
             b.knob("transform", "angle", -60);
             // The scale is not written for this slot, so it is still the 0.6 set for slot 1, and
             // the three divisions stay on until they are set back below.
             b.knob("kaleidoscope", "divisions", 3);
             b.saveSnapshot(2);
             osc(b, "oscA", 200, 1.0, kFree, 0.33);
             osc(b, "oscB", 300, 1.0, kFree, 0.0);
             b.knob("transform", "angle", 90);
             b.knob("transform", "scale", 1.0);
             // Put back by hand along with the scale; without this line the last corner would
             // carry slot 2's three-way kaleidoscope.
             b.knob("kaleidoscope", "divisions", 0);
             b.knob("trails", "controlFbk", 0.7);
             b.saveSnapshot(3);
             b.movePad(0.55, 0.45);
             b.frames(150);
         }},
        {"Sum",
         "The signal processor adds oscillator A's horizontal bars to oscillator B's vertical ones: where "
         "both are bright the picture saturates. Turn Mode to try the other four.",
         [](B& b) {
             osc(b, "oscA", 300, 0.5, kLocked, 0.0);
             osc(b, "oscB", bars(6), 0.5, kVertical, 0.6);
             throughProcessor(b, kSum);
             b.frames(60);
         }},
        {"XOR Checkers",
         "Horizontal and vertical square bars combined by the signal processor's XOR: a chequerboard whose "
         "squares flip as the bars move.",
         [](B& b) {
             // 483 Hz is 8.05 cycles a frame, so the horizontal bars creep by a twentieth of a
             // cycle and are back in place after 20 frames. The vertical ones are locked, which
             // keeps the columns steady while the squares flip.
             osc(b, "oscA", 8 * 60 + 3, 0.0, kFree, 0.0, 0.0);
             osc(b, "oscB", bars(10), 0.0, kVertical, 0.0, 0.0);
             throughProcessor(b, kXOR);
             b.knob("trails", "controlFbk", 0.2);
             b.frames(60);
         }},
        {"Fade Weave",
         "The signal processor's Fade mode blends oscillator A into oscillator B through oscillator B's own "
         "brightness, weaving two sets of coloured bars.",
         [](B& b) {
             osc(b, "oscA", 420, 0.5, kFree, 0.05);
             osc(b, "oscB", bars(4), 0.5, kVertical, 0.55);
             throughProcessor(b, kFade, 1.0, 0.8);
             b.knob("transform", "angle", 15);
             b.frames(60);
         }},
        {"Soft Key",
         "Oscillator B keyed softly over oscillator A by its brightness: soft-edged cut-outs that glide. "
         "Amp B sets how much of B shows.",
         [](B& b) {
             osc(b, "oscA", 95, 1.0, kFree, 0.75);
             osc(b, "oscB", 600, 0.5, kFree, 0.15);
             throughProcessor(b, kSoftKey, 1.0, 0.9);
             b.knob("kaleidoscope", "divisions", 2);
             b.frames(60);
         }},
        {"Hard Key",
         "The same two oscillators cut with a hard key: sharp-edged shapes of one inside the other, like a "
         "stencil. Good with a strobe on oscillator A.",
         [](B& b) {
             // Both oscillators, both levels and the divisions match Soft Key, and only the mode
             // differs. A change to one recipe has to be made in the other for the two
             // descriptions to stay true.
             osc(b, "oscA", 95, 1.0, kFree, 0.75);
             osc(b, "oscB", 600, 0.5, kFree, 0.15);
             throughProcessor(b, kHardKey, 1.0, 0.9);
             b.knob("kaleidoscope", "divisions", 2);
             b.frames(60);
         }},
        {"Crossfade Chains",
         "Two chains side by side: the mixer's three oscillators on one side of the crossfader, the signal "
         "processor's XOR of A and B on the other. Turn Fade Amount to go from one to the other.",
         [](B& b) {
             osc(b, "oscA", 8 * 60 + 3, 0.0, kFree, 0.0, 0.6);
             osc(b, "oscB", bars(10), 0.0, kVertical, 0.6, 0.6);
             osc(b, "oscC", 90, 1.0, kFree, 0.9);
             // Cabled by hand and not with throughProcessor, which would send the processor
             // straight to the transform. Here its output goes to the crossfader's second input,
             // and the crossfader feeds the transform.
             b.cable("oscA", "out", "sigProc", "inputA");
             b.cable("oscB", "out", "sigProc", "inputB");
             b.knob("sigProc", "mode", kXOR);
             b.cable("mixer", "maxOut", "crossfader", "inA");
             b.cable("sigProc", "out", "crossfader", "inB");
             b.cable("crossfader", "out", "transform", "transformIn");
             b.knob("crossfader", "fade", 0.1);
             b.knob("kaleidoscope", "divisions", 4);
             b.frames(90);
         }},
        {"Gradient Wipe",
         "The crossfader driven by a picture: oscillator C's slow gradient on Control In wipes between the "
         "kaleidoscoped chain of A and B and the plain mixer, a moving border between two looks.",
         [](B& b) {
             osc(b, "oscA", 330, 0.5, kFree, 0.05);
             osc(b, "oscB", bars(6), 0.0, kVertical, 0.5);
             // At 60.4 Hz the gradient slips 0.4 of a cycle a second, so one full wipe takes 2.5
             // seconds, or 150 frames. It is grey because its picture is used as a control on
             // fadeIn, while A and B go straight into the two inputs being faded.
             osc(b, "oscC", 60.4, 0.0, kFree, 0.0, 0.0);
             b.cable("oscA", "out", "crossfader", "inA");
             b.cable("oscB", "out", "crossfader", "inB");
             b.cable("oscC", "out", "crossfader", "fadeIn");
             b.cable("crossfader", "out", "transform", "transformIn");
             b.knob("kaleidoscope", "divisions", 3);
             b.knob("trails", "controlFbk", 0.3);
             b.frames(90);
         }},
        {"YUV Prism",
         "The mixer's YUV output: oscillator A gives the brightness, B and C the two colour differences, so "
         "three grey patterns become one picture full of colour.",
         [](B& b) {
             osc(b, "oscA", 180, 0.5, kFree, 0.0, 0.0);
             osc(b, "oscB", bars(3), 0.5, kVertical, 0.0, 0.0);
             osc(b, "oscC", 95, 1.0, kFree, 0.0, 0.0);
             // Takes the transform's input from the mixer's YUV output. The saturation of 0 on all
             // three oscillators matters: each is meant as a plain level, and the colour appears
             // only when the mixer combines them.
             b.cable("mixer", "yuvOut", "transform", "transformIn");
             b.knob("transform", "angle", 20);
             b.knob("trails", "controlFbk", 0.35);
             b.frames(90);
         }},
    };
    return list;
}
