#pragma once
// What the in-game pages ask of the areas above them: the game's pause
// request and the shell's no-controller notice. Installed by the game; a
// field left empty does nothing.

struct IngamePageServices {
    // The pause-request word the game flow compares with the pause each
    // frame (0 asks to leave the pause).
    void (*setPauseRequest)(int value) = nullptr;
    // The shell's notice page 4: opened while no controller is connected
    // (unless open), closed with its sound once one is (when open).
    void (*controllerNotice)(bool connected) = nullptr;
};

IngamePageServices& GetIngamePageServices();
