#pragma once
// The application's feature flags, set once at launch: the 120 BPM LFO sync is on; every other flag keeps
// its default (off).

class VexelFeatureFlags {
public:
    static void setup();
};
