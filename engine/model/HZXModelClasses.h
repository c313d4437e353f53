#pragma once
// Registers the patch model classes with the fixed class registry, so the keyed archiver can build them from
// "$class". Called by every UrbaCoder before it reads; safe from any thread.

class HZXModelClasses {
public:
    static void ensureRegistered();
};
