#include "actors/vehicle_entity.h"
