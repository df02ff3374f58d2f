#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every fuzz target defines these two: the libFuzzer entry and valid inputs built in code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
std::vector<QByteArray> FuzzSeeds();
