// Writes the sample exam that ships with the program: its project files and the folder of
// filled-in scans.
//
//   zentavio_sample_exam FOLDER

#include "tools/sample/SampleExam.h"

#include <QGuiApplication>
#include <QLocale>
#include <clocale>
#include <exception>
#include <iostream>

int main(int argc, char* argv[])
{
    // The sheets are drawn into pictures only; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Numbers are written as the program writes them, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    if (argc != 2) {
        std::cerr << "usage: zentavio_sample_exam FOLDER\n";
        return 2;
    }
    try {
        TSampleExam::Write(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "zentavio_sample_exam: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
