#pragma once
// The animated background triggers' seams: the mounted weapon an animated
// object carries takes its settings and script from the object's trigger
// and makes the player who takes it the gunner; the object posts its
// trigger's collision list to what runs into it.

void InstallAnimationObjectWiring();
