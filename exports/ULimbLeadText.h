#pragma once
// The six limb leads as the lead text the window opens with "Текстовые
// данные (*.txt)" and the animation plays: one line per row over the longest
// run of rows in which leads I and II are both printed, the fields I, II,
// III, aVR, aVL, aVF separated by tabs, in number text with the decimal
// symbol given, CR LF line ends. The last four come from I and II, as the
// limb leads are bound to: III = II − I, aVR = −(I + II)/2, aVL = I − II/2,
// aVF = II − I/2; millivolts rounded to 4 decimals.

#include "UByteSink.h"
#include "USignalTable.h"

// Raises Msg::NoLimbLeads when no row has both I and II.
void WriteLimbLeadText(TSignalTable& table, char decimalSeparator, const TByteSink& out);
