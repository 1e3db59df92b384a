// Identifiers of the resources that ilvea.rc embeds (C preprocessor only: the
// resource compiler reads this file too).
#pragma once

#define IDI_ILVEA 1
// ImageList1's seven pictures, in their order.
#define IDI_EYE 11
#define IDI_TICK 12
#define IDI_FLOPPY 13
#define IDI_WRENCH 14
#define IDI_SMILE 15
#define IDI_NOENTRY 16
#define IDI_MINIPORTRAIT 17
// Image1's portrait.
#define IDB_PORTRAIT 20
