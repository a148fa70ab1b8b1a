#pragma once
// Placeholder for the animation system's scheme registry until key frame
// interpolation exists: the engine start's pre-attach reset.

// Empties the registry of interpolation schemes; true on success.
bool AnimSchemesReset();
