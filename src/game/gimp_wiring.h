#pragma once
// The scripted puppet characters: puppet triggers make puppet entities, and
// the script's puppet natives (blown away, go-to points, paths and their go
// flags, weapon drawing, faces) reach them.

void InstallGimpWiring();
