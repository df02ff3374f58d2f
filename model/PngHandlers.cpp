/*
 * Errors jump back to the failing call's setjmp; warnings vanish.
 */
#include "model/PngHandlers.h"

extern "C" void PngFail(png_structp Png, png_const_charp)
{
    png_longjmp(Png, 1);
}

extern "C" void PngQuiet(png_structp, png_const_charp) {}
