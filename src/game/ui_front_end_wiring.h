#pragma once
// The front end's frame loop in the running program: its frames begin and
// end as the run loop's do, so the pad script moves on with them; and the
// session's overlays and error screen, opened through the menus' interface.

void InstallUiFrontEndWiring();
