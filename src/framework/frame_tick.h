#pragma once
// One frame of the running game. (Placeholder order: clock, controllers,
// network front end, fades, renderer; the full module order joins later.)

void GameFrameTick();
