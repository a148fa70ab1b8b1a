#include "levelobjects/vehicle_enter_exit_trigger.h"
