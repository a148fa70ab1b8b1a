#pragma once
// The pads and the controller input as a program finds them: the pad
// stand-in without a script, the controller input stopped with every value 0.
// A stopped controller input keeps the values of its last read, so a test
// that ends with a button down would otherwise press it for the next.

#include "input/controller_input.h"
#include "platform/pad/pad_device.h"

inline void ResetControllerState() {
    g_controllerInput.Shutdown();
    PadStandInReset();
    g_controllerInput.Reset();  // every value back to 0
    g_controllerInput.Shutdown();
    PadStandInReset();
}
