#pragma once
// The mission's seams: the objective and help-message natives reach the
// objective manager and the help-message queue, the custom trigger's
// natives its trigger, the end-of-level native its trigger; the help
// messages are drawn with the shell's font and the pause menu moves down
// for a shown objective list.

void InstallMissionWiring();
