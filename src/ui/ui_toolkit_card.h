#pragma once
// The toolkit card the front end shows before it goes on: button faces
// stepping through the six states, an image drawn with point sampling and
// with bilinear filtering, a wrapped paragraph, a line cut with the
// ellipsis, a pulsing highlighted line and a colour byte, all drawn with the
// toolkit's own fonts ("uifont") and images ("uiatlas").

struct RwCamera;

// Draws and shows the card for that many frames; false (nothing drawn) when
// its font or atlas does not load.
bool UiToolkitCardRun(RwCamera* camera, int frames);
