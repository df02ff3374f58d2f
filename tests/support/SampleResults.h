#pragma once

#include <QString>
#include <vector>

// What the sample exam's results table holds once its scans are read: one row per sheet.
struct TSampleResult {
    QString Sheet; // the sheet's code: the sheet identifier's hash
    QString Number;
    QString Name;
    QString Answers;
    int Correct = 0;
};

std::vector<TSampleResult> SampleResults();
