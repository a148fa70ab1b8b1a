#pragma once
// The world objects' seams: a dog asks its trigger for its creation
// messages, and a character's firing reaches its AI controller's fire word.

void InstallWorldObjectWiring();
