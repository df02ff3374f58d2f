#pragma once

class QApplication;

// Widgets need an application object, and the test programs run gtest's own main: the first
// test that builds a widget creates it (offscreen under CTest) and it stays for the whole run.
QApplication& TestApplication();
