#pragma once
// The signal table as CSV, for programs: the header
// "time,I,II,III,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6", then one line per row: the
// time in seconds, each lead in millivolts with at most 4 decimals, an empty
// cell where the lead is not printed. "." as decimal point, LF line ends.

#include "UByteSink.h"
#include "USignalTable.h"

void WriteSignalCsv(TSignalTable& table, const TByteSink& out);
