#pragma once

// Creates the process's QApplication on first use (fonts, widgets and painting need one); later
// calls, and calls after another test created one, do nothing.
void EnsureQtApplication();
