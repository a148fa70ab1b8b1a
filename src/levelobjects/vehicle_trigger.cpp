#include "levelobjects/vehicle_trigger.h"
