// Resource identifiers of the program.
#pragma once

// The string the system's screen-saver list shows as the saver's name.
#define IDS_DESCRIPTION 1
// The program's icon (the green saucer).
#define IDI_MIRUKIWA 100
