#include "framework/loader_thread.h"

void LoaderPoll(bool) {}
