#include "levelobjects/path_node.h"
