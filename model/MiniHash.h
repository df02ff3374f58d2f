#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The 8 bytes of an identifier code: row i of the printed square is byte i, column j bit j.
using THashArray = std::array<uint8_t, 8>;

// Codes of identifier texts and new sheet identifiers. The codes are short fingerprints that tell
// pages and printed copies apart on a scanned sheet, not a protection.
class TMiniHash {
public:
    // The code of a text; only the low byte of each character counts.
    static THashArray GetHashArray(const QString& Value);
    // The code as one number, byte 0 the most significant.
    static uint64_t GetHash(const QString& Value);
    static QString GetHashHex(const QString& Value);
    // Sixteen upper-case hexadecimal digits, byte 0 first.
    static QString HashArrayToHex(const THashArray& Value);
    // A new sheet identifier: the host's hardware address, "|", and the current time as the 16
    // hexadecimal digits of its stored bits. Identifiers made in one run are all different.
    static QString GetExample();
    // Whether Value may be the code of an identifier that GetExample makes. The code of every
    // such identifier, whatever the hardware address and the time, has at least three black cells
    // and three white ones; a code read with fewer shows no print that tells one sheet from
    // another (a wiped or covered code reads all white).
    static bool MayBeExampleCode(const THashArray& Value);
};
