#pragma once

class TQuorima;

// Fills the open project of Quorima with something of every kind the model knows, so that
// round-trip tests and fuzz seeds cover every record.
void FillSampleProject(TQuorima& Quorima);
