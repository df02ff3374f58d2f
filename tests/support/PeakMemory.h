#pragma once

// The resident memory of this process (Linux): now, and its peak since the last ResetPeakMemory
// (or since the start), in MB.
double ResidentMB();
double PeakResidentMB();
// The address space this process holds now, in MB.
double VirtualMB();
void ResetPeakMemory();
