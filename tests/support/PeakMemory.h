#pragma once

// The resident memory of this process (Linux): now, and its peak since the last ResetPeakMemory
// (or since the start), in MB.
double ResidentMB();
double PeakResidentMB();
// The heap memory this process's allocations hold now, in MB: what the program keeps, without
// the freed memory the allocator's per-thread arenas keep for later (which depends on which
// thread freed what).
double HeapInUseMB();
// The address space this process holds now, in MB.
double VirtualMB();
void ResetPeakMemory();
