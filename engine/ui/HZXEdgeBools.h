#pragma once
// Which of a panel's four edges something is drawn on.

struct HZXEdgeBools {
    bool top = true;
    bool left = true;
    bool bottom = true;
    bool right = true;
};
