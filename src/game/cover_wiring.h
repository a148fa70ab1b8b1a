#pragma once
// The AI controllers' cover points as the game wires them: whether an AI
// is in cover or on its way to a cover point and whether a point covers,
// for the AI's own actions, maneuvers and target choice and for the
// performance player; the turn onto a cover point when an animation
// starts; and the path, cover-point and defend-area natives.

void InstallCoverWiring();
