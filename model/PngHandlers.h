#pragma once

#include <png.h>

// The error and warning handlers that the program's PNG reader and writer give libpng: an error
// ends the call that met it through the jump set for it (only plain data lives across it); the
// warnings, and the faults libpng forgives, are not the user's business and go nowhere.
extern "C" void PngFail(png_structp Png, png_const_charp Message);
extern "C" void PngQuiet(png_structp Png, png_const_charp Message);
