#include "levelobjects/paths/path_node.h"
