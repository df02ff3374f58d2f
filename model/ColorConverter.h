#pragma once

#include <QString>
#include <cstdint>

// Colours of the model are 32-bit ARGB words: alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7. These take such a word apart and write it as text.
class TNV_LLP_ColorConverter {
public:
    static uint8_t GetAlpha(uint32_t ARGB) { return uint8_t(ARGB >> 24); }
    static uint8_t GetRed(uint32_t ARGB) { return uint8_t(ARGB >> 16); }
    static uint8_t GetGreen(uint32_t ARGB) { return uint8_t(ARGB >> 8); }
    static uint8_t GetBlue(uint32_t ARGB) { return uint8_t(ARGB); }

    // The byte order of a system colour value: red in bits 0-7, green 8-15, blue 16-23; the
    // alpha byte is dropped.
    static uint32_t ARGBtoBGRA(uint32_t ARGB)
    {
        return uint32_t(GetRed(ARGB)) | uint32_t(GetGreen(ARGB)) << 8 | uint32_t(GetBlue(ARGB)) << 16;
    }
    // The colour picker already hands out ARGB words, so the value comes back as it is.
    static uint32_t BGRAtoARGB(uint32_t RGBA) { return RGBA; }

    // "alpha.red.green.blue" in decimal, and back. StringToARGB raises EConvertError for a
    // character that is not a digit or a point, a component above 255 or more than four
    // components, rather than wrapping such text into some other colour.
    static QString ARGBtoString(uint32_t ARGB);
    static uint32_t StringToARGB(const QString& str);
};
