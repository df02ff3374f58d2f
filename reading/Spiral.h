#pragma once

#include <QPoint>
#include <vector>

// The positions of a square spiral around (0, 0): first no move, then legs of 1, 1, 2, 2, 3, 3 ...
// pixels to the left, down, right, up, left ..., ending with the leg of LastLeg pixels downwards
// (LastLeg odd). LastLeg 15 gives 241 positions ending at (-8, 8); 9 gives 91 ending at (-5, 5).
std::vector<QPoint> SquareSpiral(int LastLeg);
