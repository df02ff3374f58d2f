/*
 * Walks the spiral leg by leg, recording each pixel stepped onto after the centre.
 */
#include "reading/Spiral.h"

std::vector<QPoint> SquareSpiral(int LastLeg)
{
    static const QPoint kDirections[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    std::vector<QPoint> positions{QPoint(0, 0)};
    QPoint at(0, 0);
    int direction = 0;
    // Each length makes two legs with a quarter turn after each, so LastLeg 1 gives (0, 0), (-1,
    // 0), (-1, 1).
    for (int length = 1; length <= LastLeg; ++length)
        for (int leg = 0; leg < 2; ++leg, direction = (direction + 1) % 4)
            for (int step = 0; step < length; ++step) {
                at += kDirections[direction];
                positions.push_back(at);
            }
    return positions;
}
