#pragma once
// The menus, the movie front end and the front-end start in the running
// game: the menus drawn over the frame, the quit page's level quit, and the
// movie loops' memory window and frame ends.

void InstallMenuWiring();
