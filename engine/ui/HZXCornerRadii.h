#pragma once
// How far a panel's border lines stop short of each corner, points.

struct HZXCornerRadii {
    double topLeft = 0.0;
    double topRight = 0.0;
    double bottomLeft = 0.0;
    double bottomRight = 0.0;
};
