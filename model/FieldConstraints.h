#pragma once

#include <QString>
#include <cstdint>

class TValueReader;
class TValueWriter;

// How a table column may be filled and edited, its bounds as typed by the designer, and the
// state of its value generators. A plain value: copies are whole copies.
struct TFieldConstraints {
    bool Primary = false;
    bool Unique = false;
    bool Auto = false;
    bool Nullable = false;
    bool Checkable = false;
    bool Editable = false;
    QString Min;
    QString Max;
    QString Start;
    QString Step;
    int32_t IntGenerator = 0;
    int64_t LongGenerator = 0;
    double NumberGenerator = 0;
    bool IntGeneratorStart = false;
    bool LongGeneratorStart = false;
    bool NumberGeneratorStart = false;

    // Each getter first stores its text trimmed, then reads it; an empty text, and for the
    // integer getters a text holding ".", gives the default. Other text that is not a number
    // raises EConvertError.
    int32_t GetMaxInt();
    int64_t GetMaxLong();
    double GetMaxNumber();
    int32_t GetMinInt();
    int64_t GetMinLong();
    double GetMinNumber();
    int32_t GetStartInt();
    int64_t GetStartLong();
    double GetStartNumber();
    int32_t GetStepInt();
    int64_t GetStepLong();
    double GetSteptNumber();

    // Restarts the three generators (a truncated table counts from Start again).
    void ResetGenerators();

    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

    // The stored members in record order (model/RecordFields.h); a copy is a whole copy.
    template <class V, class... S>
    static void Fields(V& v, S&... s);
};
