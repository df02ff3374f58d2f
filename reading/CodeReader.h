#pragma once

#include "model/MiniHash.h"
#include "reading/Homography.h"

class TQuickPixel;
class TVisual2DCODE;

// Reads the 8 x 8 code of an identifier element from a scanned page through the page transform:
// each cell is the mean luma of 16 samples, black below 127.5. Points beyond the image read white.
// With Debug the sampled pixels are painted in their binarised colour.
THashArray ScanCode(const TVisual2DCODE& Code, TQuickPixel& QuickPixel, const TQuorimaMatris3D& Homogen, bool Debug);

// Whether a read code is acceptable for the element: all eight bytes equal to its own code, or,
// for sheets with personal identifiers (OwnIdentifier), any code with a black cell.
bool IsIDEqualence(const TVisual2DCODE& Code, const THashArray& _IdValue, bool OwnIdentifier);
