#include "levelobjects/help_message_queue.h"

void HelpMessageQueue::LevelStart() {}
void HelpMessageQueue::LevelClear() {}
void HelpMessageQueue::LevelStop() {}
