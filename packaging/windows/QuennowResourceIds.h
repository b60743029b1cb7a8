// Numbers of the resources that every Quennow program for Windows carries
// (packaging/windows/quennow.rc.in). Shared by the resource script and the
// code that loads them, so the two cannot drift apart.
#pragma once

// The program's icon (16, 32, 48 and 256 px). The lowest-numbered icon group
// is the one Explorer shows for the file, so it must stay the first one.
#define QUENNOW_ICON_ID 1
