#pragma once
// Where an arrow leaves or arrives on its view's rectangle: through a side (horizontal axis) or the top
// or bottom (vertical axis), at an edge or centred. Plain value.

class HZXArrowAttachmentPoint {
public:
    enum Axis : long { Horizontal = 0, Vertical = 1 };
    enum HorizontalAlignment : long { Left = 0, Right = 1, Centre = 2 };
    enum VerticalAlignment : long { Top = 0, Bottom = 1, Middle = 2 };

    // Horizontal, left edge, vertical middle.
    static HZXArrowAttachmentPoint point() { return {}; }
    static HZXArrowAttachmentPoint point(long axis, long horizontal, long vertical) {
        HZXArrowAttachmentPoint p;
        p.primaryAxis = axis;
        p.horizontalAlignment = horizontal;
        p.verticalAlignment = vertical;
        return p;
    }

    long primaryAxis = Horizontal;
    long horizontalAlignment = Left;
    long verticalAlignment = Middle;

    bool hasSamePrimaryAxisAs(const HZXArrowAttachmentPoint& other) const { return primaryAxis == other.primaryAxis; }
    bool hasSameHorizontalAlignmentAs(const HZXArrowAttachmentPoint& other) const {
        return horizontalAlignment == other.horizontalAlignment;
    }
    bool hasSameVerticalAlignmentAs(const HZXArrowAttachmentPoint& other) const {
        return verticalAlignment == other.verticalAlignment;
    }
    // Both vertical at the same horizontal alignment, or both horizontal at the same vertical alignment.
    bool isStraightLineTo(const HZXArrowAttachmentPoint& other) const {
        if (!hasSamePrimaryAxisAs(other)) {
            return false;
        }
        return primaryAxis == Vertical ? hasSameHorizontalAlignmentAs(other) : hasSameVerticalAlignmentAs(other);
    }
    friend bool operator==(const HZXArrowAttachmentPoint&, const HZXArrowAttachmentPoint&) = default;
};
